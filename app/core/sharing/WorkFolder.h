// The only way the picture tools change files: inside the folder they were given to work in, never
// through a link. A file may be written or replaced when it is a plain file (or is not there yet) and
// its folder, every link on the way resolved, is the work folder or lies below it. New bytes go into a
// new file made beside the name (O_EXCL and O_NOFOLLOW, relative to the folder opened without
// following a link) that is renamed over the name once complete: a link of that name would be
// replaced, never written through, and a copy that shares its data with another file (a hard link)
// leaves that file as it was. Removing a link removes the link itself.
#pragma once

#include <QByteArray>
#include <QString>

namespace quova {

class WorkFolder {
 public:
  explicit WorkFolder(const QString& root);

  // Whether the root is an existing folder.
  bool isValid() const { return !root_.isEmpty(); }
  // The root with every link resolved ("" when it is no folder).
  QString root() const { return root_; }

  // Whether `path` lies in the work folder (its own name not resolved). `why` says why not.
  bool holds(const QString& path, QString* why) const;
  // Whether `path` may be written or replaced: it lies in the work folder and is no link, folder or
  // other special file.
  bool mayWrite(const QString& path, QString* why) const;
  // Writes the bytes as `path`, keeping the mode of a file replaced. False, with the reason, when the
  // path may not be written or anything failed; the file there is then as it was.
  bool save(const QString& path, const QByteArray& data, QString* error) const;
  // Copies a file, a link (as a link) or a folder to `to`, which must not exist and must lie in the
  // work folder.
  bool copyIn(const QString& from, const QString& to, QString* error) const;
  // Removes a file or a link that lies in the work folder.
  bool remove(const QString& path, QString* error) const;

 private:
  // The resolved folder of `path` and its last name, when the folder lies in the work folder.
  bool place(const QString& path, QString* folder, QString* name, QString* why) const;

  QString root_;
};

}  // namespace quova
