// Buckets keep the order in which their first file came, so a step's sub-groups come in file order.
// Each file's chunk is released as soon as it is in its bucket. A step whose chunks together would
// pass the step budget (a large group of large files) keeps each chunk's BLAKE2b-256 digest instead of
// its bytes (five times faster here than SHA-256, and as strong), so the step holds one chunk at a time;
// the removal compares the files byte for byte anyway.
#include "core/dff/QXDFFGroupItem.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <atomic>

namespace quova {

// Takes the files over: `parent` is a plain pointer to the newest group made from them, while an
// earlier group still lists them.
DffGroupPtr QXDFFGroupItem::make(const QList<DffItemPtr>& files, qint64 itemSize, qint64 partialIndex) {
  auto g = std::make_shared<QXDFFGroupItem>();
  g->items = files;
  g->originItems = files;
  for (const DffItemPtr& f : files) f->parent = g.get();
  g->itemSize = itemSize;
  g->partialIndex = partialIndex;
  return g;
}

// Each entry of "items" is a string that holds a JSON object of its own, so it is parsed a second
// time; entries that do not parse are skipped. Size and chunk index are not stored and keep their
// defaults.
DffGroupPtr QXDFFGroupItem::fromDictionary(const QJsonObject& dictionary) {
  auto g = std::make_shared<QXDFFGroupItem>();
  for (const QJsonValue& v : dictionary.value("items").toArray()) {
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !d.isObject()) continue;
    DffItemPtr f = QXDFFItem::fromRecord(d.object());
    f->parent = g.get();
    g->originItems << f;
  }
  g->items = g->originItems;
  return g;
}

// A sub-group made from these files may have become their parent already, so only pointers still
// aimed at this group are cleared. The loop uses `originItems` because a filter may have shortened
// `items`.
QXDFFGroupItem::~QXDFFGroupItem() {
  for (const DffItemPtr& f : originItems)
    if (f->parent == this) f->parent = nullptr;
}

// Writes `items`, so files hidden by filterWithType() are not in the text.
QString QXDFFGroupItem::encode() const {
  QJsonArray texts;
  for (const DffItemPtr& f : items) {
    const QString t = f->encode();
    if (!t.isEmpty()) texts.append(t);
  }
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"items", texts}}).toJson(QJsonDocument::Indented));
}

namespace {
std::atomic<qint64> g_stepByteBudget{QXDFFGroupItem::kDefaultStepByteBudget};
}

qint64 QXDFFGroupItem::stepByteBudget() { return g_stepByteBudget.load(); }
void QXDFFGroupItem::setStepByteBudget(qint64 bytes) { g_stepByteBudget.store(bytes); }

// One refinement step: read each file's chunk at `partialIndex`, then split the group by content.
// DuplicateScan::classify() takes the sub-groups as results when `finished` is set and otherwise
// steps them in turn.
void QXDFFGroupItem::classify() {
  // The scan groups files of one size, so the first file's chunk length stands for all of them.
  const qint64 chunk = items.isEmpty() ? 0 : items.first()->chunkRange(partialIndex).length;
  // Decided once for the whole step, so digests and raw bytes never meet as keys in the same
  // split.
  const bool digests = chunk * items.size() > stepByteBudget();
  for (const DffItemPtr& f : items) {
    f->readChunk(partialIndex);
    if (digests && f->partialData) f->partialData = QCryptographicHash::hash(*f->partialData, QCryptographicHash::Blake2b_256);
  }
  groupItemsByData(items);
  // `partialIndex` has already moved on if the split found a sub-group. With a size of 2.5 chunks,
  // the steps that start at index 0 and 1 end at 1 and 2 and go on; the one that starts at 2 ends
  // at 3, and 3 > 2.5 finishes it.
  if (partialIndex * kDffChunkSize > itemSize) finished = true;
}

void QXDFFGroupItem::groupItemsByData(const QList<DffItemPtr>& files) {
  groupedByDataGroupItems.clear();
  abandenItems.clear();
  QHash<QByteArray, int> bucketOf;
  QList<QList<DffItemPtr>> buckets;
  for (const DffItemPtr& f : files) {
    if (!f->partialData) {
      // A file without chunk data cannot be compared, so it drops out like a file whose content is
      // unique.
      abandenItems << f;
      continue;
    }
    auto it = bucketOf.find(*f->partialData);
    if (it == bucketOf.end()) {
      // The hash stores a position in `buckets`, which keeps the first-seen order that a QHash
      // does not.
      it = bucketOf.insert(*f->partialData, int(buckets.size()));
      buckets.append(QList<DffItemPtr>());
    }
    buckets[*it] << f;
    f->partialData.reset();
  }
  for (const QList<DffItemPtr>& b : buckets) {
    if (b.size() >= 2) groupedByDataGroupItems << make(b, itemSize, partialIndex + 1);
    else abandenItems << b;
  }
  // Raised only after the loop, so that every sub-group above gets the same next index. Without a
  // sub-group it stays, and there is nothing left to step.
  if (!groupedByDataGroupItems.isEmpty()) ++partialIndex;
}

namespace {

// The dates are fetched once, before the sort. For files of 10:00, 11:00 and 12:00, newest first
// leaves 12:00 unselected and selects the other two. On equal dates the stable sort leaves the
// file listed first unselected.
void selectAllButFirst(QList<DffItemPtr> files, bool newestFirst) {
  QList<std::pair<QDateTime, DffItemPtr>> dated;
  for (const DffItemPtr& f : files) dated.append({f->modificationDate(), f});
  std::stable_sort(dated.begin(), dated.end(), [newestFirst](const auto& a, const auto& b) {
    return newestFirst ? a.first > b.first : a.first < b.first;
  });
  for (qsizetype i = 0; i < dated.size(); ++i) dated[i].second->selected = i != 0;
}

}  // namespace

// Both work on `items`, so files hidden by a filter keep the selection they had.
void QXDFFGroupItem::selectOlderItems() { selectAllButFirst(items, true); }
void QXDFFGroupItem::selectNewerItems() { selectAllButFirst(items, false); }

// Lower bounds belong to the class and upper bounds do not: 16383 is class 1 and 16384 is class 2.
// Any type outside 1 to 6 accepts every size.
bool QXDFFGroupItem::sizeInClass(qint64 size, int type) {
  constexpr qint64 k16K = 16384, k1M = 1048576, k128M = 134217728, k1G = 1073741824, k4G = 4294967296LL;
  switch (type) {
    case 1: return size < k16K;
    case 2: return size >= k16K && size < k1M;
    case 3: return size >= k1M && size < k128M;
    case 4: return size >= k128M && size < k1G;
    case 5: return size >= k1G && size < k4G;
    case 6: return size >= k4G;
    default: return true;
  }
}

// Starts from `originItems` each time, so changing the class brings back files hidden before, and
// type 0 shows them all.
void QXDFFGroupItem::filterWithType(int type) {
  items.clear();
  for (const DffItemPtr& f : originItems)
    if (sizeInClass(f->fileSize, type)) items << f;
}

// Taken out of both lists, or the next filterWithType() would bring the file back.
void QXDFFGroupItem::remove(const DffItemPtr& item) {
  items.removeAll(item);
  originItems.removeAll(item);
}

// The file joins `items` whatever filter was applied last; the next filterWithType() sorts that
// out.
void QXDFFGroupItem::append(const DffItemPtr& item) {
  if (!originItems.contains(item)) originItems << item;
  if (!items.contains(item)) items << item;
  item->parent = this;
}

}  // namespace quova
