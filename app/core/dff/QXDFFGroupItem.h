// A group of found files of one size whose content is, as far as compared, the same. One step reads
// the next chunk of every file and splits the group into sub-groups of files with equal chunks; files
// whose chunk is unique or could not be read drop out. A group whose step covered the end of its files
// is finished and its sub-groups are duplicate groups. A group read back from a results file is a plain
// container for the results window (its selection and size filter).
#pragma once

#include <QJsonObject>
#include <QList>
#include <memory>

#include "core/dff/QXDFFItem.h"

namespace quova {

class QXDFFGroupItem;
using DffGroupPtr = std::shared_ptr<QXDFFGroupItem>;

class QXDFFGroupItem {
 public:
  // The files in order (each file's parent becomes the group).
  static DffGroupPtr make(const QList<DffItemPtr>& items, qint64 itemSize, qint64 partialIndex);
  // A group's JSON object of the results file; file texts that are not JSON are skipped.
  static DffGroupPtr fromDictionary(const QJsonObject& dictionary);
  ~QXDFFGroupItem();

  bool finished = false;
  qint64 itemSize = 0;
  qint64 partialIndex = 0;
  QList<DffItemPtr> items;        // the files shown (after the size filter)
  QList<DffItemPtr> originItems;  // all files
  QList<DffGroupPtr> groupedByDataGroupItems;
  QList<DffItemPtr> abandenItems;

  // The group's JSON text ("" when it cannot be made).
  QString encode() const;
  // One classification step: reads chunk partialIndex of every file in turn, splits, and marks the
  // group finished when the sub-groups reach the end of the files. Blocks; run it off the main thread.
  void classify();
  void groupItemsByData(const QList<DffItemPtr>& files);
  // The most chunk bytes one step holds; a larger step compares the chunks' BLAKE2b-256 digests instead.
  static constexpr qint64 kDefaultStepByteBudget = 32 << 20;
  static qint64 stepByteBudget();
  static void setStepByteBudget(qint64 bytes);

  // The results window's choices: every file but the newest (selectOlderItems) or the oldest
  // (selectNewerItems) selected; exactly one stays unselected.
  void selectOlderItems();
  void selectNewerItems();
  // Size classes 0 to 6: items becomes the files of originItems in that class.
  void filterWithType(int type);
  static bool sizeInClass(qint64 size, int type);

  // Takes a file out of items and originItems.
  void remove(const DffItemPtr& item);
  void append(const DffItemPtr& item);
};

}  // namespace quova
