// Fuzzes member-name safety, file-spec parsing and building, and both wildcard matchers. Each input
// byte becomes one wide character (so separators, dots, colons, quotes and NUL are all reachable); an
// input starting with 0xFF is read as 16-bit units instead. The checks: a name made safe holds no
// dot-dot component and does not start with a separator; a parsed spec builds again; matching ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "QvLib/FidString.h"
#include "QvLib/Fileid.h"
#include "QvLib/FindDir.h"
#include "QvLib/QvDirSearch.h"
#include "QvLib/QvBufferText.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvTrash.h"
#include "QvLib/QvFileSpecCore.h"

using namespace QvLib;

namespace {

// A component of dots only, at least two, between any separators (no drive skipped).
bool ClimbsOut(const std::wstring& name) {
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || QvIsSeparator(name[i])) {
      if (QvSpecIsDotDots(std::wstring_view(name).substr(start, i - start))) return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  if (size > 0 && data[0] == 0xFF) {
    for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  } else {
    for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(data[i]);
  }

  std::wstring name = text;
  bool had_dotdot = QvSpecHasDotDotPath(name);
  if (QvSpecMakeSecure(name)) {
    if (had_dotdot) std::abort();
    if (ClimbsOut(name)) std::abort();
    if (!name.empty() && QvIsSeparator(name[0])) std::abort();
    if (name.find(L'\0') != std::wstring::npos) std::abort();
  } else if (name != text) {
    std::abort();  // a refused name stays as it was
  }

  for (int policy : {0, 1}) {
    QvSpecParts parts;
    if (QvSpecParse(text, policy, parts)) {
      std::wstring full;
      if (!QvSpecBuild(parts, policy, full) && policy == 0) std::abort();
    }
  }

  // The same rules through the file-name string types.
  FidString fid(text);
  FidString safe = fid;
  if (QvMakeFileidSecure(safe) && ClimbsOut(std::wstring(safe.Ucode(), safe.Length()))) std::abort();
  Fileid spec(fid, kVLPathsNoLimit);
  if (spec.IsInitialized()) {
    spec.FilespecMatches(FidString(L"*.*"));
    spec.SetNameExt(FidString(L"x.y"));
  }
  FindDir walk(fid);
  FidString comp;
  for (int guard = 0; walk.FindNextDirectory(comp); ++guard) {
    if (!comp.HasValue() || guard > static_cast<int>(text.size())) std::abort();
  }

  size_t cut = text.find(L'|');
  std::wstring_view pattern = std::wstring_view(text).substr(0, cut);
  std::wstring_view subject = cut == std::wstring::npos ? std::wstring_view() : std::wstring_view(text).substr(cut + 1);
  QvSpecMatchPart(pattern, subject);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The recorded path of a trash info file, which anyone may have written.
  std::string decoded;
  if (QvTrashDecodePath(bytes, decoded)) {
    std::string again;
    if (!QvTrashDecodePath(QvTrashEncodePath(decoded), again) || again != decoded) std::abort();
  }
  // Stored strings and lists read back from an arbitrary block.
  QvBuffer block;
  if (size && block.Resize(static_cast<unsigned long>(size), kQvDataDontCare)) {
    std::memcpy(block.Data(), data, size);
    std::wstring w;
    std::string n;
    std::vector<QvString> list;
    QvBufferGetStdWString(block, w);
    QvBufferGetStdString(block, n);
    QvBufferGetQvStringVector(block, list);
  }
  size_t bcut = bytes.find('|');
  if (bcut != std::string::npos) QvWildcardMatch(std::string_view(bytes).substr(0, bcut), std::string_view(bytes).substr(bcut + 1));
  return 0;
}
