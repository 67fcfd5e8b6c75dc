// Target names, wildcard matching, simple names, parent-reference and link-target checks, masked modes,
// and file times and attributes for the shared extraction helpers.
#include "QvArcLib/Core/ShrNames.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cwctype>
#include <string>
#include <vector>

#include "QvLib/QvFileInfo.h"

namespace QvArcLib {
namespace {

std::wstring W(const QvLib::FidString& s) { return s.IsInitialized() ? s.ToWstring() : std::wstring(); }

bool IsSep(wchar_t c) { return c == L'/' || c == L'\\'; }

std::vector<std::wstring> Components(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::wstring cur;
  for (wchar_t c : path) {
    if (IsSep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}


enum class Outcome { kMatch, kNoMatch, kStop };

wchar_t Fold(wchar_t c, bool ignoreCase) { return ignoreCase ? static_cast<wchar_t>(std::towlower(c)) : c; }

Outcome Match(const wchar_t* p, const wchar_t* t, bool ignoreCase) {
  while (true) {
    if (*p == 0) return *t == 0 ? Outcome::kMatch : Outcome::kNoMatch;
    if (*p == L'*') {
      if (p[1] == 0) return Outcome::kMatch;
      for (;; ++t) {
        if (*t == 0) return Outcome::kStop;
        Outcome o = Match(p + 1, t, ignoreCase);
        if (o != Outcome::kNoMatch) return o;
      }
    }
    if (*t == 0) return Outcome::kNoMatch;
    if (*p != L'?' && Fold(*p, ignoreCase) != Fold(*t, ignoreCase)) return Outcome::kNoMatch;
    ++p;
    ++t;
  }
}

std::wstring LastComponent(const std::wstring& s) {
  size_t slash = s.find_last_of(L'/');
  return slash == std::wstring::npos ? s : s.substr(slash + 1);
}

}  // namespace

void ShrCreateTargetFilename(QvLib::FidString& memberName, bool noPath, QvLib::FidString& targetFolder,
                             unsigned long strip) {
  std::wstring name = W(memberName);
  std::wstring stored;
  if (noPath) {
    stored = LastComponent(name);
  } else {
    stored = strip < name.size() ? name.substr(strip) : std::wstring();
    size_t first = 0;
    while (first < stored.size() && IsSep(stored[first])) ++first;
    stored.erase(0, first);
  }
  std::wstring target = W(targetFolder);
  if (!stored.empty()) {
    if (!target.empty() && !IsSep(target.back())) target += L'/';
    target += stored;
  }
  memberName = QvLib::FidString(stored);
  targetFolder = QvLib::FidString(target);
}

bool ShrIsPatternMatch(const QvLib::FidString& name, const QvLib::FidString& pattern, bool ignoreCase) {
  std::wstring p = W(pattern);
  std::wstring n = W(name);
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, L"*.*") == 0) {
    p.erase(p.size() - 2);
  } else if (p.size() >= 2 && p.compare(p.size() - 2, 2, L"*.") == 0) {
    if (LastComponent(n).find(L'.') != std::wstring::npos) return false;
    p.pop_back();
  }
  return Match(p.c_str(), n.c_str(), ignoreCase) == Outcome::kMatch;
}

bool ShrIsPatternMatch2(const QvLib::FidString& pattern, const QvLib::FidString& name, bool ignoreCase) {
  std::wstring p = W(pattern);
  std::wstring n = W(name);
  bool wild = p.find_first_of(L"*?") != std::wstring::npos;
  bool dotEnd = (!p.empty() && p.back() == L'.') || (!n.empty() && n.back() == L'.');
  if (!wild && !dotEnd) return pattern == name;
  if (p == L"*.*" || p == L"*") return true;
  if (LastComponent(p).find(L'.') != std::wstring::npos && LastComponent(n).find(L'.') == std::wstring::npos) n += L'.';
  return Match(p.c_str(), n.c_str(), ignoreCase) == Outcome::kMatch;
}

bool ShrSetFileTime(const QvLib::FidString& path, const QvLib::QvTimeStamp& stamp) {
  if (!stamp.IsSet()) return true;
  return QvLib::QvSetFileTimeStamp(path, stamp, nullptr, nullptr);
}

bool ShrSetOpenFileTime(int fd, long long utcSeconds) {
  struct timespec times[2] = {{static_cast<time_t>(utcSeconds), 0}, {static_cast<time_t>(utcSeconds), 0}};
  return ::futimens(fd, times) == 0;
}

bool ShrSetPathTime(const QvLib::FidString& path, long long utcSeconds) {
  if (!path.HasValue()) return false;
  struct timespec times[2] = {{static_cast<time_t>(utcSeconds), 0}, {static_cast<time_t>(utcSeconds), 0}};
  return ::utimensat(AT_FDCWD, path.Utf8(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ShrSetFileAttributes(const QvLib::FidString& path, const QvLib::QvFileAttributes& attributes, bool restoreHRS,
                          bool setArchive) {
  unsigned int value = (setArchive || attributes.Archive()) ? 0x20 : 0;
  if (restoreHRS) {
    if (attributes.Hidden()) value |= 0x02;
    if (attributes.System()) value |= 0x04;
    if (attributes.ReadOnly()) value |= 0x01;
  }
  return QvLib::QvSetFileAttributes(path, value);
}

QvLib::FidString ShrGetSimpleName(const QvLib::FidString& name) {
  std::wstring s = W(name);
  std::wstring trail;
  if (!s.empty() && IsSep(s.back())) {
    trail = s.substr(s.size() - 1);
    s.pop_back();
  }
  size_t slash = s.find_last_of(L"/\\");
  std::wstring last = slash == std::wstring::npos ? s : s.substr(slash + 1);
  return QvLib::FidString(last + trail);
}

bool ShrGetPolicySetting(const QvLib::QvString&, QvLib::QvString&) { return false; }

bool ShrHasParentReference(const QvLib::FidString& path) {
  // Component by component in place: extraction asks this of every member, often twice.
  const wchar_t* p = path.IsInitialized() ? path.c_str() : nullptr;
  if (p == nullptr) return false;
  size_t i = 0;
  for (;;) {
    while (IsSep(p[i])) ++i;
    if (p[i] == 0) return false;
    const size_t start = i;
    bool dots = true;
    for (; p[i] != 0 && !IsSep(p[i]); ++i) dots = dots && p[i] == L'.';
    const size_t len = i - start;
    size_t next = i;
    while (IsSep(p[next])) ++next;
    const bool last = p[next] == 0;
    if (dots && len >= 2 && (!last || len == 2)) return true;
  }
}

bool ShrLinkTargetEscapes(const QvLib::FidString& linkPath, const QvLib::FidString& linkTarget) {
  std::wstring target = W(linkTarget);
  if (target.empty() || IsSep(target[0])) return true;
  if (target.size() >= 2 && target[1] == L':') return true;  // a drive prefix
  std::vector<std::wstring> where = Components(W(linkPath));
  if (!where.empty()) where.pop_back();  // the link's own name
  long depth = 0;
  for (const std::wstring& c : where) {
    if (c == L"..") return true;
    if (c != L".") ++depth;
  }
  for (const std::wstring& c : Components(target)) {
    if (c == L"..") {
      if (--depth < 0) return true;
    } else if (c != L".") {
      ++depth;
    }
  }
  return false;
}

mode_t ShrMaskArchiveMode(unsigned long mode, bool folder) {
  mode_t m = static_cast<mode_t>(mode & 0777);
  if (folder) m |= 0700;
  return m;
}

bool ShrSetArchiveMode(const QvLib::FidString& path, unsigned long mode, bool folder) {
  if (!path.HasValue()) return false;
  struct stat st;
  std::string p = path.Utf8();
  if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return ::chmod(p.c_str(), ShrMaskArchiveMode(mode, folder)) == 0;
}

}  // namespace QvArcLib
