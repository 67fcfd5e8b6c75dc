// Arbitrary names through the 7z volume-name logic: a recognised name counts on a few times, each next
// name keeps the unchanged part and a changing part at least as long as before.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QvArcLib/7z/CSeqName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring name;
  for (size_t i = 0; i < size && i < 512; ++i) name += static_cast<wchar_t>(data[i]);
  QvArcLib::Qv7zVolumeNumber(name);
  QvArcLib::CSeqName seq;
  if (!seq.InitName(name)) return 0;
  size_t len = seq.ChangedPart().size();
  for (int i = 0; i < 64; ++i) {
    const std::wstring next = seq.GetNextName();
    if (seq.ChangedPart().size() < len || next.size() < seq.ChangedPart().size()) std::abort();
    len = seq.ChangedPart().size();
    QvArcLib::Qv7zVolumeNumber(next);
  }
  return 0;
}
