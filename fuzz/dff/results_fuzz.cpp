// The results and ignore readers on any bytes (UTF-8, or UTF-16 after a byte-order mark): they never
// crash, and groups read back, written again, read back with as many files each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/dff/DffJsonFiles.h"

using namespace quova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  DffJsonFiles::parseIgnoreList(bytes);
  const QList<DffGroupPtr> groups = DffJsonFiles::parseResults(bytes);
  QList<DffGroupPtr> kept;
  for (const DffGroupPtr& g : groups)
    if (!g->items.isEmpty()) kept << g;
  const QList<DffGroupPtr> back = DffJsonFiles::parseResults(DffJsonFiles::encodeResults(kept));
  if (back.size() != kept.size()) std::abort();
  for (qsizetype i = 0; i < back.size(); ++i)
    if (back[i]->items.size() != kept[i]->items.size()) std::abort();
  for (const DffGroupPtr& g : kept)
    for (const DffItemPtr& f : g->items) {
      (void)f->chunkRange(0);
      (void)f->displayName();
    }
  return 0;
}
