// The range takes both of its ends: a Shift-step must reach the item it found.
#include "core/viewrules/ItemStepping.h"

#include <algorithm>

namespace quova::views {

// An empty `allowed` lets every index through, and the result ascends whichever end comes first: 5
// and 2 give 2, 3, 4, 5.
QList<int> indexSetFromIndex(int from, int to, const Allowed& allowed) {
  QList<int> out;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i)
    if (!allowed || allowed(i)) out << i;
  return out;
}

int indexOfItemAfterIndex(int index, int count, int itemCount, const Allowed& allowed) {
  // A step of 0 would test the same refused index for ever.
  if (itemCount <= 0 || count == 0) return kNotFound;
  auto ok = [&](int i) { return !allowed || allowed(i); };
  int candidate = index + count;
  bool turned = false;
  while (true) {
    if (candidate >= 0 && candidate < itemCount) {
      if (ok(candidate)) return candidate;
      candidate += count;
      continue;
    }
    // The second edge ends the search; otherwise it would bounce for ever when nothing on its way
    // is allowed.
    if (turned) return kNotFound;
    turned = true;
    // The way back starts at the edge, so the stride may shift: from 4 by 4 among 7 items, 8 is
    // outside, then 6 and 2 are tried.
    candidate = candidate < 0 ? 0 : itemCount - 1;
    count = -count;
    // The last index inside is examined, then the search goes on away from the edge.
    if (ok(candidate)) return candidate;
    candidate += count;
  }
}

QList<int> stepSelection(const QList<int>& selectedIn, Arrow arrow, bool shift, int perRow, int itemCount,
                         const Allowed& allowed) {
  QList<int> selected = selectedIn;
  std::sort(selected.begin(), selected.end());
  auto ok = [&](int i) { return !allowed || allowed(i); };
  QList<int> result;
  for (int i : selected)
    if (ok(i)) result << i;
  if (selected.isEmpty()) return result;
  // The two ends decide: when both are allowed, refused items between them are dropped and no
  // search runs.
  if (ok(selected.first()) && ok(selected.last())) return result;
  int start = selected.first(), step = -1;
  switch (arrow) {
    case Arrow::Up: start = selected.first(), step = -std::max(1, perRow); break;
    case Arrow::Down: start = selected.last(), step = std::max(1, perRow); break;
    case Arrow::Left: start = selected.first(), step = -1; break;
    case Arrow::Right: start = selected.last(), step = 1; break;
  }
  const int next = indexOfItemAfterIndex(start, step, itemCount, allowed);
  // When nothing is found, the allowed part of the old selection remains, possibly empty.
  if (next != kNotFound) {
    const QList<int> add = shift ? indexSetFromIndex(selected.last(), next, allowed) : QList<int>{next};
    for (int i : add)
      if (!result.contains(i)) result << i;
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace quova::views
