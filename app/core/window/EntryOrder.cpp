// Names and kinds are read once per entry while a sort lasts; sizes are compared in place.
#include "core/window/EntryOrder.h"

#include <QAbstractItemModel>
#include <QThreadPool>
#include <utility>

#include "core/documents/QXZipEntry.h"
#include "core/window/EntrySortKeys.h"

namespace quova {

// Decides which of two archive entries comes first by the cheapest route open: ranks set
// beforehand, then a comparison picked once in setKey, then the general one by key name. Names and
// kinds are kept in a hash addressed by entry pointer, which comparisons fill as they go. The hash
// does not record the key its texts were taken for, so a changed key has to empty it.
EntryOrder::~EntryOrder() { forgetTexts(); }

void EntryOrder::setKey(const QString& key) {
  if (key != key_) forgetTexts();
  key_ = key;
  fastKey_ = key == "filename"            ? FastKey::Name
             : key == "kind"              ? FastKey::Kind
             : key == "uncompressedBytes" ? FastKey::Uncompressed
             : key == "compressedBytes"   ? FastKey::Compressed
                                          : FastKey::Other;
}

void EntryOrder::forgetTexts() {
  if (texts_.isEmpty()) return;
  // A hundred thousand texts take milliseconds to free: a pool thread frees them.
  QThreadPool::globalInstance()->start([old = std::exchange(texts_, {})]() mutable { old.clear(); });
}

bool EntryOrder::setFilter(std::function<bool(const QXZipEntry&)> filter) {
  // Two std::function objects cannot be compared, so replacing one filter with another counts as a
  // change; clearing an absent filter does not.
  if (!filter && !filter_) return false;
  filter_ = std::move(filter);
  return true;
}

void EntryOrder::addRowKeys(const QAbstractItemModel& model, RowKeys& keys, int from, int to) const {
  const bool text = fastKey_ == FastKey::Name || fastKey_ == FastKey::Kind;
  for (int i = from; i < to; ++i) {
    const auto* e = static_cast<const QXZipEntry*>(model.index(i, 0).internalPointer());
    // Each row adds a value even when its entry is null, which keeps position i - from in line
    // with the row. Sizes other than Uncompressed are read as compressed, so FastKey::Other must
    // not get here.
    if (text)
      keys.texts << (!e ? QString() : fastKey_ == FastKey::Kind ? cachedEntryKind(*e) : e->filename());
    else
      keys.numbers.push_back(!e ? 0 : fastKey_ == FastKey::Uncompressed ? e->uncompressedBytes() : e->compressedBytes());
  }
}

QString EntryOrder::textOf(const QXZipEntry* entry) const {
  auto it = texts_.find(entry);
  if (it == texts_.end()) it = texts_.insert(entry, fastKey_ == FastKey::Kind ? cachedEntryKind(*entry) : entry->filename());
  return *it;
}

bool EntryOrder::less(const QXZipEntry* a, const QXZipEntry* b, int rowA, int rowB) const {
  if (!a || !b) return false;
  if (!ranks_.empty() && rowA >= 0 && rowB >= 0) {
    const auto l = std::size_t(rowA), r = std::size_t(rowB);
    // With 100 ranks, row 100 has none, and the pair falls through to the entries.
    if (l < ranks_.size() && r < ranks_.size()) return ranks_[l] < ranks_[r];
  }
  switch (fastKey_) {
    case FastKey::Name:
    case FastKey::Kind: return textOf(a).compare(textOf(b), Qt::CaseInsensitive) < 0;
    case FastKey::Uncompressed: return a->uncompressedBytes() < b->uncompressedBytes();
    case FastKey::Compressed: return a->compressedBytes() < b->compressedBytes();
    case FastKey::Other: break;
  }
  return compareEntriesByKey(*a, *b, key_) < 0;
}

}  // namespace quova
