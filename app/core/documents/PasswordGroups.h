// The members of an archive that were opened with a password, grouped by (password, method code), so
// that a conversion adds each of them back with the password and the kind of encryption it had. The
// method code is the value of the encryption preference that reproduces a member's encryption:
// 1 AES-128, 2 traditional Zip 2.0, 0 any other. Groups come out in the order of their first member's
// path; a group's members are added in batches of one folder each, the folders in the order of their
// first member. QtCore only; not thread-safe (one owner).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quova {

class PasswordGroups {
 public:
  struct Batch {
    QString password;
    int method = 0;
    QString folder;       // the members' parent folder path in the archive, "" for the root, else ending in "/"
    QStringList members;  // member paths, in the order they were recorded
  };

  // The code for the engine's encryption method of a member (3 AES-128, 6 traditional, ...).
  static int methodCode(int engineMethod);

  // Records that the member was opened with the password; a member is kept once.
  void record(const QString& member, const QString& password, int method);
  // A file made from a member (a converted picture) joins that member's group; false when the member
  // is not encrypted.
  bool join(const QString& derived, const QString& member);
  bool isEmpty() const { return members_.isEmpty(); }
  bool contains(const QString& member) const;
  // Every recorded member, each once.
  QStringList encryptedFiles() const;
  QList<Batch> batches() const;

 private:
  struct Member {
    QString path, password;
    int method = 0;
  };
  QList<Member> members_;
};

// The parent folder path of a member path ("" for a top-level member, else ending in "/").
QString memberParentFolder(QString path);

}  // namespace quova
