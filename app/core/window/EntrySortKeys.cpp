// The tag table and the comparisons behind the archive pane's sort.
#include "core/window/EntrySortKeys.h"

#include <QHash>

#include "core/documents/QXZipEntry.h"

namespace quova {

// Maps menu tags to key names, compares two entries under such a name, and holds the descriptor
// that says which key and direction apply. Kinds and icon names sit in two static hashes that gain
// one item per distinct kindKey and are not emptied here; they have no lock, so callers must stay
// on one thread.
QString entryKeyNameForMenuItemTag(qint64 tag) {
  switch (tag) {
    case 0: return "isEncrypted";
    case 2: return "dateModified";
    case 4: return "uncompressedBytes";
    case 5: return "kind";
    case 7: return "compressedBytes";
    default: return "filename";
  }
}

namespace {
// The leading letter separates entries sharing an extension: a folder and a file of type "app"
// give "dapp" and "fapp".
QString kindKey(const QXZipEntry& e) {
  // Folders answer by their own rules (plain folder, bundle kinds), so their key is their extension too.
  return QString(e.isFolder() ? "d" : e.isSymlink() ? "l" : "f") + e.fileType();
}
}  // namespace

QString cachedEntryKind(const QXZipEntry& entry) {
  static QHash<QString, QString> kinds;
  const QString key = kindKey(entry);
  auto it = kinds.constFind(key);
  if (it != kinds.constEnd()) return *it;
  return *kinds.insert(key, entry.kind());
}

QString cachedEntryIconName(const QXZipEntry& entry) {
  static QHash<QString, QString> icons;
  const QString key = kindKey(entry);
  auto it = icons.constFind(key);
  if (it != icons.constEnd()) return *it;
  return *icons.insert(key, entry.fileTypeIconName());
}

bool entryKeyIsCaseInsensitive(const QString& key) { return key == "filename" || key == "kind"; }

namespace {
template <typename T>
int threeWay(const T& a, const T& b) {
  // Needs only operator< of T; false < true, so unencrypted entries come before encrypted ones.
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int compareEntriesByKey(const QXZipEntry& a, const QXZipEntry& b, const QString& key) {
  if (key == "filename") return a.filename().compare(b.filename(), Qt::CaseInsensitive);
  if (key == "kind") return cachedEntryKind(a).compare(cachedEntryKind(b), Qt::CaseInsensitive);
  if (key == "uncompressedBytes") return threeWay(a.uncompressedBytes(), b.uncompressedBytes());
  if (key == "compressedBytes") return threeWay(a.compressedBytes(), b.compressedBytes());
  if (key == "isEncrypted") return threeWay(a.isEncrypted(), b.isEncrypted());
  if (key == "dateModified") {
    // An entry without a date (a made-up folder) sorts before every dated one.
    const auto da = a.dateModified(), db = b.dateModified();
    // Two undated entries tie at 0, and the dereference below is reached only when both dates
    // exist.
    if (!da || !db) return threeWay(bool(da), bool(db));
    return threeWay(*da, *db);
  }
  // An unknown key makes all entries tie.
  return 0;
}

void EntrySortDescriptor::set(const QString& key, bool ascending) {
  set_ = true;
  key_ = key;
  ascending_ = ascending;
  emit changed();
}

void EntrySortDescriptor::sortByMenuItemTag(qint64 tag) {
  // Tag 4 chosen first sorts descending, chosen again ascending; tag 7 after that starts
  // descending.
  const QString key = entryKeyNameForMenuItemTag(tag);
  set(key, set_ && key_ == key ? !ascending_ : false);
}

}  // namespace quova
