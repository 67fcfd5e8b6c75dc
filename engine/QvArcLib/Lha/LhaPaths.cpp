// The LHA path and wildcard helpers (see LhaPaths.h).
#include "QvArcLib/Lha/LhaPaths.h"

#include <cctype>
#include <cstring>

namespace QvArcLib {

namespace {
// The parameter is unsigned char because toupper is undefined for negative values, and UTF-8 bytes
// from 0x80 up are negative where char is signed.
int Up(unsigned char c) { return std::toupper(c); }
}  // namespace

size_t skip_drive_unc(const std::string& p) {
  size_t i = 0;
  if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
    int seps = 0;
    size_t k = 0;
    for (; k < p.size(); ++k) {
      if (is_separator(p[k]) && ++seps == 4) break;
    }
    if (seps == 4) {
      // The root ends after the fourth separator: "//server/share/x" gives 15. An empty share, as
      // in "//server//x", or fewer than four separators leaves only the two leading ones, so the
      // result is 2.
      i = is_separator(p[k - 1]) ? 2 : k + 1;
    }
  }
  if (i + 1 < p.size() + 0 && std::isalpha(static_cast<unsigned char>(p[i])) && p[i + 1] == ':') i += 2;
  while (i < p.size() && is_separator(p[i])) ++i;
  return i;
}

std::string normalize_path(const std::string& src) {
  std::string out;
  size_t i = 0;
  const size_t n = src.size();
  while (i < n) {
    while (i < n && is_separator(src[i])) ++i;
    if (i >= n) break;
    size_t j = i;
    while (j < n && !is_separator(src[j])) ++j;
    std::string comp = src.substr(i, j - i);
    const bool sep_follows = j < n;
    i = j;
    if (comp == ".") continue;
    // With nothing written yet the component is just dropped, so "../a" becomes "a" and the result
    // cannot climb above its start.
    if (comp.find_first_not_of('.') == std::string::npos) {  // "..", "...": up one
      if (!out.empty()) {
        // Drop the last component written and the separator that ends it.
        size_t end = out.size();
        if (out[end - 1] == '/') --end;
        // The search starts before the separator just skipped: "a/b/" is cut to "a/", and "a/" to
        // nothing.
        size_t cut = out.rfind('/', end == 0 ? 0 : end - 1);
        out.resize(cut == std::string::npos || end == 0 ? 0 : cut + 1);
      }
      continue;
    }
    const bool wild = comp.find_first_of("*?") != std::string::npos;
    size_t keep = comp.size();
    while (keep > 0 && comp[keep - 1] == '.') --keep;
    if (keep < comp.size() && wild && !sep_follows) ++keep;
    out.append(comp, 0, keep);
    if (sep_follows) out.push_back('/');
  }
  return out;
}

bool strip_trail_slash(std::string& p) {
  size_t root = skip_drive_unc(p);
  // Separators inside the root stay: "C:/" is unchanged, while "C:/a/" becomes "C:/a".
  if (p.size() > root && is_separator(p.back())) {
    p.pop_back();
    return true;
  }
  return false;
}

bool add_trail_slash(std::string& p) {
  size_t root = skip_drive_unc(p);
  if (p.size() > root && !is_separator(p.back())) {
    p.push_back('/');
    return true;
  }
  return false;
}

int recmatch(const char* p, const char* s) {
  for (;;) {
    char c = *p++;
    if (c == 0) return *s == 0 ? 1 : 0;
    if (c == '?') {
      if (*s++ == 0) return 0;
      continue;
    }
    if (c == '*') {
      if (*p == 0) return 1;
      for (; *s; ++s) {
        int r = recmatch(p, s);
        // A 2 is passed up as well as a 1. For "*a*b" against "aac" the second star runs out of
        // name, and moving the first star on would only leave it less to search.
        if (r != 0) return r;
      }
      return 2;
    }
    // At the end of the name this compares a nonzero pattern byte with 0 and returns, so s is not
    // read past its terminator.
    if (Up(static_cast<unsigned char>(c)) != Up(static_cast<unsigned char>(*s++))) return 0;
  }
}

bool w32patmatch(const std::string& pattern, const std::string& name, bool dot_flag) {
  std::string copy = name;
  if (dot_flag) {
    size_t last = copy.find_last_of("/\\:");
    std::string tail = last == std::string::npos ? copy : copy.substr(last + 1);
    if (tail.find('.') == std::string::npos) copy.push_back('.');
  }
  // The test is for 1 exactly, because 2 is also a mismatch.
  return recmatch(pattern.c_str(), copy.c_str()) == 1;
}

int string_compare_n(const std::string& a, const std::string& b, long n) {
  size_t lim = n < 0 ? std::string::npos : static_cast<size_t>(n);
  for (size_t i = 0; i < lim; ++i) {
    // An ended string reads as 0, so a prefix sorts first: "ab" against "abc" gives 0 - 'C', which
    // is -67.
    int ca = i < a.size() ? Up(static_cast<unsigned char>(a[i])) : 0;
    int cb = i < b.size() ? Up(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

int name_order(const std::string& a, const std::string& b) {
  int d = string_compare(a, b);
  if (d != 0) return d;
  return a.compare(b);
}

bool altpath_compare(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const bool ea = i == a.size(), eb = i == b.size();
  if (ea && eb) return true;
  if (ea && is_separator(b[i])) return true;
  if (eb && is_separator(a[i])) return true;
  // This covers a folder written with its trailing separator: "a/" contains "a/b", but "ab" does
  // not contain "abc".
  return i > 0 && is_separator(a[i - 1]) && (ea || eb);
}

}  // namespace QvArcLib
