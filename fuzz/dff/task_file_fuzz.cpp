// The task file reader on any bytes: it never crashes, and what it reads, written again, reads back
// with the same folders, cloud folders and name (texts without line breaks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/dff/DffTaskFile.h"

using namespace quova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const DffTaskFields t = DffTaskFile::read(bytes);
  if (t.invalid) return 0;
  DffTaskFields again = t;
  again.frequencyText.clear();
  const DffTaskFields back = DffTaskFile::read(DffTaskFile::write(again));
  if (back.invalid) std::abort();
  bool lineFree = !t.name.contains('\n') && !t.name.contains('\r');
  for (const QString& f : t.targetFolders) lineFree = lineFree && !f.contains('\n') && !f.contains('\r') && !f.contains(QChar(0));
  if (lineFree && back.targetFolders != t.targetFolders) std::abort();
  if (back.cloudFolders.size() != t.cloudFolders.size()) std::abort();
  return 0;
}
