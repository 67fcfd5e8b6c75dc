// Target names, wildcard matching, simple names, parent-reference and link-target checks, masked modes,
// and file times and attributes for the shared extraction helpers.
#include "QvArcLib/Core/ShrNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cwctype>
#include <string>
#include <vector>

#include "QvLib/QvFileInfo.h"

namespace QvArcLib {
namespace {

// An uninitialised FidString reads as empty text, so the helpers below need no separate test for
// it.
std::wstring W(const QvLib::FidString& s) { return s.IsInitialized() ? s.ToWstring() : std::wstring(); }

bool IsSep(wchar_t c) { return c == L'/' || c == L'\\'; }

// Empty components are dropped: "a//b/" gives "a" and "b". A leading separator is lost too, so a
// caller that cares whether the path is absolute has to test that beforehand, as
// ShrLinkTargetEscapes does.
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


// kStop means the text ran out while a "*" was still looking for a place to continue. An earlier
// "*" could only leave less text, so the whole match ends instead of trying its other positions.
enum class Outcome { kMatch, kNoMatch, kStop };

wchar_t Fold(wchar_t c, bool ignoreCase) { return ignoreCase ? static_cast<wchar_t>(std::towlower(c)) : c; }

Outcome Match(const wchar_t* p, const wchar_t* t, bool ignoreCase) {
  while (true) {
    if (*p == 0) return *t == 0 ? Outcome::kMatch : Outcome::kNoMatch;
    if (*p == L'*') {
      // A closing "*" takes whatever is left, even nothing. It must be tested before the loop,
      // which answers kStop as soon as the text is at its end.
      if (p[1] == 0) return Outcome::kMatch;
      for (;; ++t) {
        if (*t == 0) return Outcome::kStop;
        // Tries the rest of the pattern at each position. For "*a*b" against "xay", the second
        // star finds no "b" and returns kStop, and the first star passes that on without trying
        // the "y".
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

// The last target ShrCreateTargetFilename made on this thread and where its member's part starts, so
// the parent-reference check looks at the member's name alone, never at the folder the user chose.
struct LastTarget {
  std::wstring target;
  size_t memberStart = 0;
};
// Kept per thread so that parallel extractions don't replace each other's entry. The check must
// therefore run on the thread that built the target, before that thread builds another.
thread_local LastTarget lastTarget;

// True when a component of the text from start on is "." or "..".
bool HasDotComponent(const std::wstring& path) {
  for (const std::wstring& c : Components(path))
    if (c == L"." || c == L"..") return true;
  return false;
}

// Never climbs above the root: "/a/b" gives "/a", while "/a" and "/" both give "/".
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder as the kernel would reach it: the longest part of it that exists through realpath, the
// rest with "." and ".." taken one by one.
std::string Resolved(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string r = real;
    ::free(real);
    return r;
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/" || trimmed.empty()) return "/";
  const size_t slash = trimmed.find_last_of('/');
  const std::string last = trimmed.substr(slash + 1);
  // Recursion shortens the path until realpath succeeds. If "/a" is a real folder without "new",
  // "/a/new/../x" goes back to "/a/new", whose ".." yields "/a", and the result is "/a/x". The
  // path must be absolute: without a slash this call would get the same text again.
  const std::string parent = Resolved(slash == 0 ? std::string("/") : trimmed.substr(0, slash));
  if (last == ".") return parent;
  if (last == "..") return ParentOf(parent);
  return parent == "/" ? "/" + last : parent + "/" + last;
}

}  // namespace

QvLib::FidString ShrResolvedFolder(const QvLib::FidString& folder) {
  const std::wstring w = W(folder);
  // A folder without dot components is returned as written, so a relative path stays relative and
  // its links stay unresolved.
  if (w.empty() || !HasDotComponent(w)) return folder;
  std::string path = folder.Utf8();
  if (path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return folder;
    path = std::string(cwd) + "/" + path;
    ::free(cwd);
  }
  return QvLib::FidString(Resolved(path).c_str());
}

QvLib::FidString ShrMemberPartOf(const QvLib::FidString& target) {
  if (!target.IsInitialized()) return target;
  const wchar_t* p = target.c_str();
  const size_t length = target.Length();
  const LastTarget& last = lastTarget;
  // The stored offset counts only if the whole text is equal, so a stale entry can't cut a
  // different path. Offset 0 means there was no folder or no member name, and the target is then
  // returned whole.
  if (last.memberStart > 0 && last.memberStart < length && last.target.size() == length &&
      last.target.compare(0, std::wstring::npos, p, length) == 0)
    return QvLib::FidString(std::wstring(p + last.memberStart, length - last.memberStart));
  return target;
}

bool ShrHasParentReferenceInMember(const QvLib::FidString& target) {
  return ShrHasParentReference(ShrMemberPartOf(target));
}

void ShrCreateTargetFilename(QvLib::FidString& memberName, bool noPath, QvLib::FidString& targetFolder,
                             unsigned long strip) {
  std::wstring name = W(memberName);
  std::wstring stored;
  if (noPath) {
    stored = LastComponent(name);
  } else {
    // substr throws when the start lies past the end, so a strip that is too large gives an empty
    // name instead.
    stored = strip < name.size() ? name.substr(strip) : std::wstring();
    size_t first = 0;
    while (first < stored.size() && IsSep(stored[first])) ++first;
    // Dropping the separators after the strip keeps an absolute name below the folder: "/etc/x"
    // becomes "etc/x".
    stored.erase(0, first);
  }
  // The folder the user named is resolved first: its own "." and ".." are no member's doing.
  std::wstring target = W(ShrResolvedFolder(targetFolder));
  size_t memberStart = 0;
  if (!stored.empty()) {
    if (!target.empty() && !IsSep(target.back())) target += L'/';
    // Taken after the separator is added: for "/home/u/out" and "a/../b" it is 12, so the check
    // sees just "a/../b".
    memberStart = target.size();
    target += stored;
  }
  lastTarget.target = target;
  lastTarget.memberStart = memberStart;
  memberName = QvLib::FidString(stored);
  targetFolder = QvLib::FidString(target);
}

bool ShrIsPatternMatch(const QvLib::FidString& name, const QvLib::FidString& pattern, bool ignoreCase) {
  std::wstring p = W(pattern);
  std::wstring n = W(name);
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, L"*.*") == 0) {
    // Leaves the "*" alone, so a closing "*.*" also matches names without a dot: "a*.*" becomes
    // "a*".
    p.erase(p.size() - 2);
  } else if (p.size() >= 2 && p.compare(p.size() - 2, 2, L"*.") == 0) {
    // A closing "*." asks for a last component without a dot. The dot is then removed from the
    // pattern, as the name has none to match it.
    if (LastComponent(n).find(L'.') != std::wstring::npos) return false;
    p.pop_back();
  }
  return Match(p.c_str(), n.c_str(), ignoreCase) == Outcome::kMatch;
}

// Takes the pattern first and the name second, the reverse of ShrIsPatternMatch.
bool ShrIsPatternMatch2(const QvLib::FidString& pattern, const QvLib::FidString& name, bool ignoreCase) {
  std::wstring p = W(pattern);
  std::wstring n = W(name);
  bool wild = p.find_first_of(L"*?") != std::wstring::npos;
  bool dotEnd = (!p.empty() && p.back() == L'.') || (!n.empty() && n.back() == L'.');
  if (!wild && !dotEnd) return pattern == name;
  if (p == L"*.*" || p == L"*") return true;
  // A name without a dot gets one at its end, so that "READ*.*" matches "README" as "README.".
  if (LastComponent(p).find(L'.') != std::wstring::npos && LastComponent(n).find(L'.') == std::wstring::npos) n += L'.';
  return Match(p.c_str(), n.c_str(), ignoreCase) == Outcome::kMatch;
}

bool ShrSetFileTime(const QvLib::FidString& path, const QvLib::QvTimeStamp& stamp) {
  // No stamp counts as success, and the file keeps the time it has.
  if (!stamp.IsSet()) return true;
  return QvLib::QvSetFileTimeStamp(path, stamp, nullptr, nullptr);
}

// Call it after the last write, since a later write moves the modification time again.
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
  // The archive bit doesn't depend on restoreHRS. A hidden, read-only file with setArchive gives
  // 0x23 with restoreHRS and 0x20 without.
  unsigned int value = (setArchive || attributes.Archive()) ? 0x20 : 0;
  if (restoreHRS) {
    if (attributes.Hidden()) value |= 0x02;
    if (attributes.System()) value |= 0x04;
    if (attributes.ReadOnly()) value |= 0x01;
  }
  return QvLib::QvSetFileAttributes(path, value);
}

// A closing separator is put back, so a folder stays recognisable: "a/b/" gives "b/".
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
    // Two dots count anywhere, three or more only when another component follows: "a/.." and
    // "a/.../b" are references, "a/..." is a plain name. Separators at the end don't count as a
    // further component.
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
    // With ".." in the link's own path its depth can't be counted, so the answer is that it
    // escapes.
    if (c == L"..") return true;
    if (c != L".") ++depth;
  }
  for (const std::wstring& c : Components(target)) {
    if (c == L"..") {
      // Tested at each step, so a later name can't make up for a climb. For a link at "a/b/l" the
      // depth starts at 2: "../../x" stays inside, "../../../x" falls to -1.
      if (--depth < 0) return true;
    } else if (c != L".") {
      ++depth;
    }
  }
  return false;
}

mode_t ShrMaskArchiveMode(unsigned long mode, bool folder) {
  mode_t m = static_cast<mode_t>(mode & 0777);
  // A folder stored as 0555 becomes 0755, so members can still be written into it.
  if (folder) m |= 0700;
  return m;
}

bool ShrSetArchiveMode(const QvLib::FidString& path, unsigned long mode, bool folder) {
  if (!path.HasValue()) return false;
  struct stat st;
  std::string p = path.Utf8();
  // chmod follows links, so a link is refused here before the mode of its target could change.
  if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return ::chmod(p.c_str(), ShrMaskArchiveMode(mode, folder)) == 0;
}

}  // namespace QvArcLib
