// The tag table and the comparisons behind the archive pane's sort.
#include "window/EntrySortKeys.h"

#include "documents/QXZipEntry.h"

namespace quova {

// Turns a menu tag into a key name, orders two entries by such a name, and holds the chosen key
// and direction, announcing each choice through changed().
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

bool entryKeyIsCaseInsensitive(const QString& key) { return key == "filename" || key == "kind"; }

namespace {
template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// An unknown key gives 0, so all entries tie, as do names differing only in case.
int compareEntriesByKey(const QXZipEntry& a, const QXZipEntry& b, const QString& key) {
  if (key == "filename") return a.filename().compare(b.filename(), Qt::CaseInsensitive);
  if (key == "kind") return a.kind().compare(b.kind(), Qt::CaseInsensitive);
  if (key == "uncompressedBytes") return threeWay(a.uncompressedBytes(), b.uncompressedBytes());
  if (key == "compressedBytes") return threeWay(a.compressedBytes(), b.compressedBytes());
  if (key == "isEncrypted") return threeWay(a.isEncrypted(), b.isEncrypted());
  if (key == "dateModified") {
    // An entry without a date (a made-up folder) sorts before every dated one.
    const auto da = a.dateModified(), db = b.dateModified();
    // Two undated entries tie, and no empty date reaches the dereference below.
    if (!da || !db) return threeWay(bool(da), bool(db));
    return threeWay(*da, *db);
  }
  return 0;
}

// The fields are written before the signal, so a directly connected slot reads the new sort.
void EntrySortDescriptor::set(const QString& key, bool ascending) {
  set_ = true;
  key_ = key;
  ascending_ = ascending;
  emit changed();
}

// A newly picked key starts descending and picking it again flips it: tag 4 twice gives
// descending, then ascending. Until set_ is true, the held key does not count as picked.
void EntrySortDescriptor::sortByMenuItemTag(qint64 tag) {
  const QString key = entryKeyNameForMenuItemTag(tag);
  set(key, set_ && key_ == key ? !ascending_ : false);
}

}  // namespace quova
