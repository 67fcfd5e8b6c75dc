// Target path helpers: splitting, checked folder creation, link judgement and mode masking.
#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "QvLib/FidString.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

namespace {
// Turns stored names into path components, makes or checks the folders they need, judges link
// texts and derives file modes. ZipSplitStoredName yields the component list that the folder and
// link functions take in that form. Splitting and link judgement work on text alone, while
// ZipCheckFolders looks at the disk. The functions keep no state of their own; what carries over
// between calls is the optional list of checked folders the caller passes in.
bool AllDots(const std::wstring& c) {
  if (c.size() < 2) return false;
  for (wchar_t ch : c)
    if (ch != L'.') return false;
  return true;
}
std::string Utf8(const std::wstring& w) {
  QvLib::FidString f(w);
  return std::string(f.Utf8());
}
}  // namespace

// A component of dots such as ".." stays in the list and is only flagged, so the caller has to
// look at hasDotDot before joining the components to a folder.
QvTargetPath ZipSplitStoredName(const std::wstring& stored, bool noPath) {
  QvTargetPath out;
  std::wstring name = stored;
  for (wchar_t& ch : name) {
    if (ch == L'\\') ch = L'/';
    else if (ch < L' ') ch = L'_';
  }
  out.isFolder = !name.empty() && name.back() == L'/';
  // A drive prefix "X:" is dropped like a leading root.
  if (name.size() >= 2 && name[1] == L':' && ((name[0] | 0x20) >= L'a' && (name[0] | 0x20) <= L'z'))
    name.erase(0, 2);
  std::vector<std::wstring> parts;
  size_t i = 0;
  // "C:\docs\.\a.txt" arrives here as "/docs/./a.txt" and leaves "docs" and "a.txt". The bound
  // includes name.size() so that the piece after the last slash is handled; i then moves past the
  // end and the loop stops.
  while (i <= name.size()) {
    size_t j = name.find(L'/', i);
    if (j == std::wstring::npos) j = name.size();
    std::wstring c = name.substr(i, j - i);
    if (!c.empty() && c != L".") parts.push_back(c);
    i = j + 1;
  }
  // This runs before the dot check, so with noPath "../a.txt" becomes "a.txt" and hasDotDot stays
  // false.
  if (noPath && !parts.empty()) parts.erase(parts.begin(), parts.end() - 1);
  for (const auto& c : parts) {
    if (AllDots(c)) out.hasDotDot = true;
    out.components.push_back(Utf8(c));
  }
  return out;
}

std::string ZipCheckFolders(const std::string& base, const std::vector<std::string>& components, size_t count,
                            QvCheckedDirList* checked) {
  std::string path = base;
  count = std::min(count, components.size());
  size_t k = 0;
  if (checked != nullptr && count > 0) {
    // Skip the longest prefix already checked in this run.
    std::string full = base;
    // Holds the length of the joined path after each component: base "/out" with "a" and "b" gives
    // 6 and 8, so a prefix can be cut without joining again.
    std::vector<size_t> ends;
    for (size_t i = 0; i < count; ++i) {
      full += "/" + components[i];
      ends.push_back(full.size());
    }
    for (size_t i = count; i > 0; --i) {
      if (checked->Contains(full.substr(0, ends[i - 1]))) {
        k = i;
        path = full.substr(0, ends[i - 1]);
        break;
      }
    }
  }
  for (; k < count; ++k) {
    path += "/";
    path += components[k];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) throw QvLib::QvSevereError(213);  // a link or a file is no folder
      if (checked != nullptr) checked->Add(path);
      continue;
    }
    if (errno != ENOENT) throw QvLib::QvSevereError(213);
    // EEXIST is accepted because another thread may make the same folder after the lstat above;
    // the second lstat then confirms that a real folder, not a link or file, is there.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw QvLib::QvSevereError(213);  // less the umask
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw QvLib::QvSevereError(213);
    if (checked != nullptr) checked->Add(path);
  }
  return path;
}

bool ZipLinkLeavesTarget(const std::vector<std::string>& linkComponents, const std::string& text) {
  if (text.empty() || text[0] == '/' || text[0] == '\\') return true;
  if (text.size() >= 2 && text[1] == ':') return true;
  // A link at a/l starts at depth 1: "../x" goes to 0 and back to 1 and stays inside, while
  // "../../x" reaches -1 and leaves.
  long depth = static_cast<long>(linkComponents.size()) - 1;  // folders above the link
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find_first_of("/\\", i);
    if (j == std::string::npos) j = text.size();
    std::string c = text.substr(i, j - i);
    if (c == "..") {
      // Answers as soon as the path rises above base, even if later components would lead back in.
      if (--depth < 0) return true;
    } else if (!c.empty() && c != ".") {
      ++depth;
    }
    i = j + 1;
  }
  return false;
}

mode_t ZipMaskedMode(unsigned int externalAttributes, int host, bool folder) {
  // The mask keeps the nine permission bits, so set-user-ID, set-group-ID and sticky bits from the
  // archive are dropped.
  mode_t mode = static_cast<mode_t>((externalAttributes >> 16) & 0777);
  if (externalAttributes >> 16 == 0 || host == 0 || host == 11 || host == 14) {
    mode = folder ? 0755 : 0644;
    if (!folder && (externalAttributes & 0x01)) mode = 0444;
  }
  // Comes last so that it also covers modes taken from the archive: a folder stored as 0555
  // becomes 0755, and files can still be made in it.
  if (folder) mode |= 0700;
  return mode;
}

}  // namespace QvArcLib
