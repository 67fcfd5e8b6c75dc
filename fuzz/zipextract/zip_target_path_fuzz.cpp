// Target-path rules over arbitrary names: the input's first half is a stored name, the second a link
// text. No split may yield an empty, "." or dot-only component that is not flagged, or a separator.
#include <cstdlib>
#include <string>

#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"
#include "QvLib/FidString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t half = size / 2;
  std::string name(reinterpret_cast<const char*>(data), half);
  std::string link(reinterpret_cast<const char*>(data) + half, size - half);
  std::wstring wide = QvLib::FidString(name.c_str(), static_cast<unsigned long>(name.size()), QvLib::kCharSetUtf8).ToWstring();
  QvArcLib::QvTargetPath tp = QvArcLib::ZipSplitStoredName(wide, false);
  for (const std::string& c : tp.components) {
    if (c.empty() || c == "." || c.find('/') != std::string::npos) abort();
    if (c.find_first_not_of('.') == std::string::npos && !tp.hasDotDot) abort();
  }
  QvArcLib::ZipLinkLeavesTarget(tp.components, link);
  QvArcLib::ZipMaskedMode(static_cast<unsigned>(size * 2654435761u), static_cast<int>(size % 20), size & 1);
  return 0;
}
