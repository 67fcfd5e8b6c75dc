// The sort keys of the archive pane: a menu tag names an entry key ("filename", "kind", sizes, date,
// encryption), and one shared descriptor (key and direction) orders all three object controllers.
// "filename" and "kind" compare ignoring case, the other keys in their natural order. A newly chosen
// key sorts descending first; choosing the key that is in force again reverses it.
#pragma once

#include <QObject>
#include <QString>

namespace quova {

class QXZipEntry;

// The entry key of a sort menu tag; every tag outside 0 to 7 (and 1, 3, 6) is "filename".
QString entryKeyNameForMenuItemTag(qint64 tag);
// Whether key compares ignoring case.
bool entryKeyIsCaseInsensitive(const QString& key);
// The entry's kind, looked up once per kind of entry (folder or file, link, extension): the desktop's
// type database is far too slow to ask for every row of a large archive.
QString cachedEntryKind(const QXZipEntry& entry);
// The entry's icon name, cached the same way.
QString cachedEntryIconName(const QXZipEntry& entry);
// Three-way comparison of two entries by key (negative: a before b in ascending order).
int compareEntriesByKey(const QXZipEntry& a, const QXZipEntry& b, const QString& key);

class EntrySortDescriptor : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool isSet() const { return set_; }
  QString key() const { return key_; }
  bool ascending() const { return ascending_; }
  // Replaces the descriptor; emits changed().
  void set(const QString& key, bool ascending);
  // The sort of a menu tag: the opposite direction for the key in force, else descending.
  void sortByMenuItemTag(qint64 tag);

 signals:
  void changed();

 private:
  bool set_ = false;
  QString key_;
  bool ascending_ = false;
};

}  // namespace quova
