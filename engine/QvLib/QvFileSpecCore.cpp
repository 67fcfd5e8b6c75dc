// File-spec parsing, building, wildcard matching and member-name safety on wide strings.
#include "QvLib/QvFileSpecCore.h"

#include <cwctype>

namespace QvLib {

namespace {

// Specs are split into drive, path, name and extension by QvSpecParse and joined again by
// QvSpecBuild, both applying the same part validators. Parsing works on a local QvSpecParts and
// building on a local string, so a false result leaves the caller's output as it was.
// QvSpecMakeSecure combines the parser with the dot-dot checks to turn a member name into a
// relative one. Matching and comparison stand apart and ignore case.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

bool QvSpecIsQuoted(std::wstring_view t) {
  size_t b = 0, e = t.size();
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
  // The length test keeps a lone quote from serving as both the opening and the closing one.
  return e - b >= 2 && t[b] == L'"' && t[e - 1] == L'"';
}

std::wstring QvSpecUnquoted(std::wstring_view t) {
  if (!QvSpecIsQuoted(t)) return std::wstring(t);
  // These scans need no bounds check because QvSpecIsQuoted has found two quotes. Blanks outside
  // the quotes go, those inside stay; unquoted text is returned with its blanks.
  size_t b = 0, e = t.size();
  while (IsBlank(t[b])) ++b;
  while (IsBlank(t[e - 1])) --e;
  return std::wstring(t.substr(b + 1, e - b - 2));
}

bool QvSpecValidDrive(std::wstring_view d) {
  if (d.empty()) return true;
  if (d.size() == 2) {
    wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(d[0])));
    return d[1] == L':' && c >= L'a' && c <= L'z';
  }
  if (d.size() >= 3 && d[0] == L'\\' && d[1] == L'\\') {
    size_t bs = d.find(L'\\', 2);
    return bs != std::wstring_view::npos && bs + 1 < d.size();
  }
  return false;
}

bool QvSpecValidPath(std::wstring_view p, int policy) {
  return !(policy == 1 && p.size() > kQvMaxLongPath);
}

bool QvSpecValidName(std::wstring_view n) {
  return n.size() <= kQvMaxNamePart && n.find(L'/') == std::wstring_view::npos;
}

// The dot is refused because the parser splits at the last one, so an extension holding a dot
// would not parse back to the same parts.
bool QvSpecValidExt(std::wstring_view e) {
  return e.size() <= kQvMaxNamePart && e.find_first_of(L"/.") == std::wstring_view::npos;
}

// Measures only, leaving judgement to QvSpecValidDrive: "1:" also counts as 2. For \\srv\share\x
// the answer is 11, the end of the share, without the separator after it.
size_t QvSpecDriveLength(std::wstring_view t) {
  if (t.size() >= 2 && t[1] == L':') return 2;
  if (t.size() >= 2 && t[0] == L'\\' && t[1] == L'\\') {
    size_t i = 2;
    while (i < t.size() && t[i] != L'\\') ++i;  // server
    if (i < t.size()) ++i;                      // its backslash
    while (i < t.size() && !QvIsSeparator(t[i])) ++i;  // share
    return i;
  }
  return 0;
}

bool QvSpecParse(std::wstring_view full_in, int policy, QvSpecParts& out) {
  std::wstring full = QvSpecUnquoted(full_in);
  if (policy == 1 && full.size() > kQvMaxLongPath) return false;
  QvSpecParts p;
  if (full.empty()) {
    out = p;
    return true;
  }
  size_t dl = QvSpecDriveLength(full);
  p.drive = full.substr(0, dl);
  std::wstring_view rest = std::wstring_view(full).substr(dl);
  // Scans back to just after the last dot or separator, whichever comes later, so the dot in
  // "a.b/c" does not start an extension. With neither, i ends at 0 and all of rest is the name.
  size_t i = rest.size();
  while (i > 0 && rest[i - 1] != L'.' && !QvIsSeparator(rest[i - 1])) --i;
  std::wstring_view folder;
  bool has_folder = false;
  if (i == 0) {
    p.name = rest;
  } else if (QvIsSeparator(rest[i - 1])) {
    p.name = rest.substr(i);
    folder = rest.substr(0, i);
    has_folder = true;
  } else {
    p.ext = rest.substr(i);
    // Remembered separately so that "a." with its empty extension does not turn into "a" when
    // rebuilt.
    p.dot = true;
    size_t dotpos = i - 1;
    size_t j = dotpos;
    while (j > 0 && !QvIsSeparator(rest[j - 1])) --j;
    // For "c:/dir/a.tar.gz" the extension is "gz", the name "a.tar" and the folder "/dir/",
    // trimmed below to "/dir". A name such as ".profile" has an empty name and the extension
    // "profile".
    p.name = rest.substr(j, dotpos - j);
    if (j > 0) {
      folder = rest.substr(0, j);
      has_folder = true;
    }
  }
  if (has_folder) {
    // One trailing separator is dropped, but a lone root separator stays, since removing it would
    // make the path relative.
    if (folder.size() > 1 && !QvIsSeparator(folder[folder.size() - 2])) folder.remove_suffix(1);
    p.path = folder;
  }
  if (!QvSpecValidDrive(p.drive) || !QvSpecValidPath(p.path, policy) || !QvSpecValidName(p.name) ||
      !QvSpecValidExt(p.ext))
    return false;
  out = std::move(p);
  return true;
}

std::wstring QvSpecNameExt(const QvSpecParts& p) {
  std::wstring s = p.name;
  if (p.dot || !p.ext.empty()) s += L'.';
  return s + p.ext;
}

bool QvSpecBuild(const QvSpecParts& p, int policy, std::wstring& full) {
  if (!QvSpecValidDrive(p.drive) || !QvSpecValidPath(p.path, policy) || !QvSpecValidName(p.name) ||
      !QvSpecValidExt(p.ext))
    return false;
  std::wstring s = p.drive;
  const bool unc = p.drive.size() >= 3 && p.drive[0] == L'\\' && p.drive[1] == L'\\';
  auto add_sep = [&s] {
    if (s.empty() || !QvIsSeparator(s.back())) s += L'/';
  };
  // A server and share need a separator before a bare name; a drive letter does not, so "c:" and
  // "a.txt" join as "c:a.txt", relative to that drive's current folder.
  bool need_sep = unc;
  if (!p.path.empty()) {
    if (unc && p.drive.back() != L'\\' && p.path[0] != L'\\') add_sep();
    s += p.path;
    need_sep = true;
  }
  if (need_sep && (!p.name.empty() || !p.ext.empty())) add_sep();
  s += QvSpecNameExt(p);
  // Parts that each pass can still be too long together.
  if (policy == 1 && s.size() > kQvMaxLongPath) return false;
  full = std::move(s);
  return true;
}

bool QvSpecMatchPart(std::wstring_view p, std::wstring_view s) {
  auto up = [](wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); };
  size_t pi = 0, si = 0;
  size_t star = std::wstring_view::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == L'*') {
      // Only the latest star is remembered. It first matches nothing; resume marks where the text
      // after it is tried.
      star = pi++;
      resume = si;
    } else if (pi < p.size() && (p[pi] == L'?' || up(p[pi]) == up(s[si]))) {
      ++pi;
      ++si;
    } else if (star != std::wstring_view::npos) {
      // On a mismatch the star takes one more character and matching restarts behind it. With
      // "a*c" against "abcac", the first c matches too early, and the retries end on the last one.
      pi = star + 1;
      si = ++resume;
    } else {
      return false;
    }
  }
  // At the end of the text "*" matches nothing and "?" consumes nothing.
  while (pi < p.size() && (p[pi] == L'*' || p[pi] == L'?')) ++pi;
  return pi == p.size();
}

bool QvSpecNamesEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i] || (QvIsSeparator(a[i]) && QvIsSeparator(b[i]))) continue;
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
      return false;
  }
  return true;
}

bool QvSpecIsDotDots(std::wstring_view c) {
  // Longer runs such as "..." count too; a single "." does not.
  return c.size() >= 2 && c.find_first_not_of(L'.') == std::wstring_view::npos;
}

namespace {

bool AnyDotDotComponent(std::wstring_view rest) {
  size_t start = 0;
  // Running one step past the end closes the last component, so "a/.." is caught without a
  // trailing separator.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || QvIsSeparator(rest[i])) {
      if (QvSpecIsDotDots(rest.substr(start, i - start))) return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

bool QvSpecHasDotDotPath(std::wstring_view name_in) {
  std::wstring name = QvSpecUnquoted(name_in);
  // The drive is cut off first; otherwise "c:../x" would begin with the component "c:.." and pass.
  std::wstring_view rest = std::wstring_view(name).substr(QvSpecDriveLength(name));
  return AnyDotDotComponent(rest);
}

bool QvSpecMakeSecure(std::wstring& name) {
  if (QvSpecHasDotDotPath(name)) return false;
  if (name.find(L'\0') != std::wstring::npos) return false;  // the system would cut the name there
  std::wstring copy;
  QvSpecParts parts;
  // Policy 0 applies no overall length limit. The parsed drive is left out of the copy:
  // "c:/dir/a.txt" gives "/dir/a.txt", and the strip below makes it "dir/a.txt".
  if (QvSpecParse(name, 0, parts)) {
    copy = parts.path;
    if (!copy.empty() && !QvIsSeparator(copy.back())) copy += L'/';
    copy += QvSpecNameExt(parts);
  } else {
    copy = name;
    if (copy.size() >= 3 && QvIsSeparator(copy[0]) && QvIsSeparator(copy[1]) && copy[2] == L'.') {
      copy.erase(0, 2);
      size_t end = 0;
      while (end < copy.size() && !QvIsSeparator(copy[end])) ++end;
      // Drops the first component only when it is all dots: \\. becomes empty, while \\.x keeps
      // ".x".
      if (end > 0 && copy.find_first_not_of(L'.') >= end) copy.erase(0, end);
    } else {
      for (wchar_t& c : copy)
        if (c == L':') c = L'_';
    }
  }
  // Leading separators go last, because dropping the drive can expose them. The result may be
  // empty and still succeed.
  size_t lead = 0;
  while (lead < copy.size() && QvIsSeparator(copy[lead])) ++lead;
  copy.erase(0, lead);
  // What comes out never climbs: a drive kept inside the text cannot hide a dot-dot component.
  if (AnyDotDotComponent(copy)) return false;
  name = std::move(copy);
  return true;
}

}  // namespace QvLib
