// Fuzz target of the archive framework's input handling: the content classifier (its head pre-check,
// the disk-image signatures and a full classification of a file with a chosen extension) and the shared
// name helpers (target names, wildcard matching, simple names, parent-reference and link-target
// checks). The first byte picks the part; a target name whose member has no parent reference must stay
// inside its folder, also when the folder is named with dots of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvLib/Fileid.h"
#include "../support/FuzzScratch.h"

namespace {

void Classify(const uint8_t* data, size_t size, uint8_t selector) {
  QvArcLib::QvArchiveClassifier::IsSkippedByHead(data, size);
  QvArcLib::QvVDiskArchiveType::IsVmdkHead(data, size < 512 ? size : 512);
  if (size >= 512) QvArcLib::QvVDiskArchiveType::IsVhdFooter(data + size - 512, 512);
  static const char* const kExt[] = {"", ".vhd", ".vmdk", ".taz", ".doc", ".Z"};
  const std::string path = qvfuzz::WriteInput(data, size, std::string("input") + kExt[selector % 6]);
  static QvArcLib::QvArchiveFactory factory;
  QvArcLib::QvArcType t = factory.DetermineArchiveType(QvLib::FidString(path.c_str()), true);
  if (t < 0 || t > 14) __builtin_trap();
  ::unlink(path.c_str());
}

void Names(const uint8_t* data, size_t size, uint8_t selector) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\0');
  std::string first = text.substr(0, cut);
  std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  QvLib::FidString member(first.c_str()), pattern(second.c_str());
  member.ConvertToUnixStyle();
  // Bit 2 names the folder with dots of its own, which are resolved before the member's part is added.
  QvLib::FidString name = member, folder(selector & 4 ? L"/out/x/.." : L"/out");
  QvArcLib::ShrCreateTargetFilename(name, selector & 1, folder, selector >> 4);
  std::wstring target = folder.ToWstring();
  if (target.compare(0, 4, L"/out") != 0) __builtin_trap();
  if (target.size() > 4 && target[4] != L'/') __builtin_trap();
  if (!QvArcLib::ShrHasParentReferenceInMember(folder)) {
    // Lexically, no component may climb above /out.
    long depth = 0;
    size_t i = 5;
    while (i <= target.size()) {
      size_t j = target.find(L'/', i);
      if (j == std::wstring::npos) j = target.size();
      std::wstring c = target.substr(i, j - i);
      if (c == L"..") --depth;
      else if (!c.empty() && c != L".") ++depth;
      if (depth < 0) __builtin_trap();
      i = j + 1;
    }
  }
  QvArcLib::ShrIsPatternMatch(member, pattern, selector & 2);
  QvArcLib::ShrIsPatternMatch2(pattern, member, selector & 2);
  QvArcLib::ShrGetSimpleName(member);
  QvArcLib::ShrLinkTargetEscapes(member, pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  uint8_t selector = data[0];
  if (selector & 0x80) Names(data + 1, size - 1, selector);
  else Classify(data + 1, size - 1, selector);
  return 0;
}
