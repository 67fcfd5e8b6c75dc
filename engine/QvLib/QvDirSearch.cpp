// Two-pass folder enumeration with a linear-time wildcard matcher (greedy "*" with one backtrack point).
#include "QvLib/QvDirSearch.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace QvLib {

namespace {

// Length of the UTF-8 character starting at s[i] (1 for a stray byte), never past the end.
size_t CharLen(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the nominal length, which the loop below cuts short when continuation
  // bytes are missing.
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  size_t k = 1;
  while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
  return k;
}

}  // namespace

bool QvHasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// On a mismatch only the latest star is retried, taking one character more. With "a*c" and "abcc"
// the star first takes nothing, then "b", then "bc" because a "c" was left over, and the match
// succeeds.
bool QvWildcardMatch(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = si;
    } else if (pi < p.size() && p[pi] == '?') {
      ++pi;
      si += CharLen(s, si);
    } else if (pi < p.size() && p[pi] == s[si]) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      // Moving by whole characters keeps a later "?" from starting in the middle of one.
      resume += CharLen(s, resume);
      si = resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here, so the pattern matches only if nothing but stars was left.
  return pi == p.size();
}

bool QvCollectMatches(const std::string& pattern, std::vector<std::string>& out) {
  size_t slash = pattern.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // Cuts a final "*.*" to "*", so that names without a dot match too: "a*.*" becomes "a*".
  if (last.size() >= 3 && last.compare(last.size() - 3, 3, "*.*") == 0) last.resize(last.size() - 2);
  struct stat st;
  if (last.empty()) {
    // "folder/": the folder itself.
    if (!prefix.empty() && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      out.push_back(prefix);
      return true;
    }
    return false;
  }
  if (!QvHasWildcards(last)) {
    std::string path = prefix + last;
    // A missing entry is a successful search with no result; other errors are failures. Since
    // lstat does not follow links, a dangling link is still found.
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!prefix.empty() || (last != "." && last != "..")) out.push_back(path);
    return true;
  }
  std::string folder = prefix.empty() ? "." : prefix;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return false;
  std::vector<std::string> plain, dotted;
  // For "*.txt" this is ".*.txt", which finds ".a.txt".
  const std::string dot_pattern = "." + last;
  const bool pattern_has_dot = last[0] == '.';
  while (dirent* e = readdir(dir.get())) {
    std::string_view name(e->d_name);
    if (prefix.empty() && (name == "." || name == "..")) continue;
    if (name[0] != '.' || pattern_has_dot) {
      if (QvWildcardMatch(last, name)) plain.emplace_back(name);
    } else if (QvWildcardMatch(dot_pattern, name)) {
      dotted.emplace_back(name);
    }
  }
  // The order of readdir is unspecified; sorting the two lists apart keeps dotted names behind the
  // plain ones.
  std::sort(plain.begin(), plain.end());
  std::sort(dotted.begin(), dotted.end());
  for (auto& n : plain) out.push_back(prefix + n);
  for (auto& n : dotted) out.push_back(prefix + n);
  return true;
}

}  // namespace QvLib
