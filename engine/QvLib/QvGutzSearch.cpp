// Read-only operations of the string body: forward and backward searches (exact and ignoring case),
// whole words, character sets, counting, containment, the exact comparisons, the file-name comparison
// every file-name operation rests on (case ignored, "/" and "\" equal), and the character tests.
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <set>

#include "QvLib/QvCrt.h"
#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

// Answers questions about a string body held as chars_ and length_ without changing it. The public
// overloads reduce a wide, narrow or QvGutz argument to a pointer and a length, cap the start
// position with Cap, and hand over to a few helpers in unnamed namespaces. Searches give a
// character index, or -1 when nothing is found. The file-name functions all rest on
// FileCharsMatch, while the searches that ignore case use get_other_case, whose one-entry cache is
// the only state shared between calls and is guarded by a mutex. Comparison members treat a null
// body as distinct from an empty one, whereas the free functions taking two QvGutz objects read
// null as empty text.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";

inline bool IsSep(wchar_t c) { return c == L'/' || c == L'\\'; }
inline unsigned long Cap(unsigned long n) { return n > QvGutz::kMaxCount ? QvGutz::kMaxCount : n; }
inline wchar_t Lower(wchar_t c) { return wchar_t(std::towlower(wint_t(c))); }
inline size_t Len(const wchar_t* s) { return s ? std::wcslen(s) : 0; }

inline wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

// Decides whether two characters are equal in a file name. Identical characters and ASCII pairs
// are settled without a locale call; if either character is 128 or above, the last line falls back
// to towlower. The casts to uint32_t keep a negative value of a signed wchar_t out of the ASCII
// branch.
inline bool FileCharsMatch(wchar_t a, wchar_t b) {
  if (a == b) return true;
  if (uint32_t(a) < 128 && uint32_t(b) < 128) {
    // ASCII letters fold by the ASCII rule (the mapping of the C and en_US locales the engine runs in).
    return AsciiLower(a) == AsciiLower(b) || (IsSep(a) && IsSep(b));
  }
  return (IsSep(a) && IsSep(b)) || Lower(a) == Lower(b);
}

// A narrow pattern decoded (a null one decodes to empty).
std::wstring Decode(const char* s) { return QvToWstring(s); }

// Membership test built once per search. A set of one character is held in one_ and compared
// directly, so the tree is filled only for other sizes; duplicates in the set collapse there.
// Because the size is passed in, a zero character can be a member like any other.
class CharSetLookup {
 public:
  CharSetLookup(const wchar_t* set, size_t n) : one_(n == 1 ? set[0] : 0), single_(n == 1) {
    if (!single_) chars_.insert(set, set + n);
  }
  bool Has(wchar_t c) const { return single_ ? c == one_ : chars_.count(c) != 0; }

 private:
  wchar_t one_;
  bool single_;
  std::set<wchar_t> chars_;
};

// Holds the last character looked up and its counterpart. The three values belong together and
// must be read and written under the mutex, otherwise a thread could pair one character with the
// counterpart of another.
struct CaseCache {
  std::mutex mutex;
  bool available = false;
  wchar_t last = 0;
  wchar_t other = 0;
};
// The cache is allocated once and not deleted, so it can still be used by code that runs while
// static objects are being destroyed. The language makes the first initialisation of the local
// static thread-safe.
CaseCache& TheCaseCache() {
  static CaseCache* cache = new CaseCache;
  return *cache;
}

}  // namespace

// Gives the upper case form of a lower case letter and the reverse. For L'a' iswupper is false, so
// towupper yields L'A'; a character without case, such as L'5', comes back unchanged. Callers can
// therefore test a text character against both c and the result without a special case.
wchar_t get_other_case(wchar_t c) {
  CaseCache& cache = TheCaseCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.available && cache.last == c) return cache.other;
  wchar_t other = std::iswupper(wint_t(c)) ? wchar_t(std::towlower(wint_t(c))) : wchar_t(std::towupper(wint_t(c)));
  cache.last = c;
  cache.other = other;
  cache.available = true;
  return other;
}

// Finds the first of n characters that equals c in either case. Non-letters use c itself as the
// counterpart, which saves taking the cache lock.
const wchar_t* wmemichr(const wchar_t* s, wchar_t c, unsigned long n) {
  if (n > QvGutz::kMaxCount) {
    _qvlib_assert(kUnit, 6919);
    n = QvGutz::kMaxCount;
  }
  if (s == nullptr) return nullptr;
  wchar_t other = std::iswalpha(wint_t(c)) ? get_other_case(c) : c;
  for (unsigned long i = 0; i < n; ++i)
    if (s[i] == c || s[i] == other) return s + i;
  return nullptr;
}

// ---- file-name comparison ----

int fstr_wcscmp(const wchar_t* a, const wchar_t* b) {
  // Null sorts before any text and two nulls are equal, but a null argument still raises the
  // assertion.
  if (a == nullptr || b == nullptr) {
    _qvlib_assert(kUnit, a == nullptr ? 6747 : 6748);
    return a == b ? 0 : a == nullptr ? -1 : 1;
  }
  for (;; ++a, ++b) {
    // The sign comes from the lower-cased characters at the first mismatch. "A/b" against "a\c"
    // passes two matching pairs and then gives 98 - 99 = -1. A shorter text meets its terminator
    // here, so a prefix sorts first.
    if (!FileCharsMatch(*a, *b)) return int(Lower(*a)) - int(Lower(*b));
    // Testing one side is enough: the pair has just matched, so both texts end here.
    if (*a == 0) return 0;
  }
}

int fstr_wcsncmp(const wchar_t* a, const wchar_t* b, unsigned long n) {
  // A count of zero is equal before the pointers are looked at, so nulls raise no assertion in
  // that case.
  if (n == 0) return 0;
  if (a == nullptr || b == nullptr) {
    _qvlib_assert(kUnit, a == nullptr ? 6780 : 6781);
    return a == b ? 0 : a == nullptr ? -1 : 1;
  }
  if (n > QvGutz::kMaxCount) {
    _qvlib_assert(kUnit, 6782);
    n = QvGutz::kMaxCount;
  }
  for (unsigned long i = 0; i < n; ++i) {
    if (!FileCharsMatch(a[i], b[i])) return int(Lower(a[i])) - int(Lower(b[i]));
    // Stops at a common terminator, so n may exceed the length of both texts.
    if (a[i] == 0) return 0;
  }
  return 0;
}

// Tries the pattern at each position of the text and returns a pointer to the first match. In
// "dir\File" the pattern "/f" matches at index 3, since the separators are equal and case is
// ignored.
const wchar_t* fstr_wcsstr(const wchar_t* text, const wchar_t* pattern) {
  if (text == nullptr || pattern == nullptr) {
    _qvlib_assert(kUnit, text == nullptr ? 1716 : 1717);
    return nullptr;
  }
  for (const wchar_t* t = text;; ++t) {
    size_t k = 0;
    while (pattern[k] != 0 && t[k] != 0 && FileCharsMatch(t[k], pattern[k])) ++k;
    // This test must precede the end-of-text test: a match that finishes exactly at the terminator
    // counts, and an empty pattern matches even in an empty text.
    if (pattern[k] == 0) return t;
    if (*t == 0) return nullptr;
  }
}

// A null body is replaced by L"", so null and empty compare equal here and the null assertion of
// the pointer overload is not reached.
int fstr_wcscmp(const QvGutz& a, const QvGutz& b) {
  return fstr_wcscmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"");
}

// The count is cut before the pointer overload is called, so an oversized n is reported once,
// under this function's number.
int fstr_wcsncmp(const QvGutz& a, const QvGutz& b, unsigned long n) {
  if (n > QvGutz::kMaxCount) {
    _qvlib_assert(kUnit, 6813);
    n = QvGutz::kMaxCount;
  }
  return fstr_wcsncmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"", n);
}

// Null equals null but not empty text. The loop runs over length_ rather than to a terminator, so
// characters behind an embedded zero are compared too; equal lengths, checked first, keep it
// within both buffers.
bool QvGutz::FidStringEqual(const QvGutz& other) const {
  if (Length() != other.Length()) return false;
  if (chars_ == nullptr || other.chars_ == nullptr) return chars_ == other.chars_;
  if (chars_ == other.chars_) return true;
  for (size_t i = 0; i < length_; ++i)
    if (!FileCharsMatch(chars_[i], other.chars_[i])) return false;
  return true;
}

bool QvGutz::FidStringEqual(const wchar_t* text) const {
  if (chars_ == nullptr || text == nullptr) return chars_ == nullptr && text == nullptr;
  // The length test rejects a body with an embedded zero, at which fstr_wcscmp would stop: three
  // characters "a", zero, "b" do not equal "a".
  return std::wcslen(text) == length_ && fstr_wcscmp(chars_, text) == 0;
}

// Null comes before every non-null body, the empty one included, and is not less than another
// null. The three other file-name order tests keep the same rule.
bool QvGutz::FidStringLessThan(const QvGutz& other) const {
  if (chars_ == nullptr) return other.chars_ != nullptr;
  if (other.chars_ == nullptr) return false;
  return fstr_wcscmp(chars_, other.chars_) < 0;
}

bool QvGutz::FidStringLessThan(const wchar_t* text) const {
  if (chars_ == nullptr) return text != nullptr;
  if (text == nullptr) return false;
  return fstr_wcscmp(chars_, text) < 0;
}

bool QvGutz::FidStringGreaterThan(const QvGutz& other) const {
  if (chars_ == nullptr) return false;
  if (other.chars_ == nullptr) return true;
  return fstr_wcscmp(chars_, other.chars_) > 0;
}

bool QvGutz::FidStringGreaterThan(const wchar_t* text) const {
  if (chars_ == nullptr) return false;
  if (text == nullptr) return true;
  return fstr_wcscmp(chars_, text) > 0;
}

// ---- exact comparison ----

bool QvGutz::operator==(const QvGutz& other) const {
  // With either side null, only two nulls are equal. This must come first, as the comparison of
  // lengths cannot tell null from empty.
  if (chars_ == nullptr || other.chars_ == nullptr) return chars_ == other.chars_;
  if (length_ != other.length_) return false;
  // Bodies that point to the same buffer are equal without reading it.
  return chars_ == other.chars_ || std::wmemcmp(chars_, other.chars_, length_) == 0;
}

bool QvGutz::operator==(const wchar_t* text) const {
  if (chars_ == nullptr || text == nullptr) return chars_ == nullptr && text == nullptr;
  return std::wcslen(text) == length_ && std::wmemcmp(chars_, text, length_) == 0;
}

// A null narrow text decodes to empty, so it equals an empty body and not a null one, unlike the
// wide overload, where null matches null.
bool QvGutz::operator==(const char* text) const {
  std::wstring w = Decode(text);
  return chars_ != nullptr && w.size() == length_ && std::wmemcmp(chars_, w.data(), length_) == 0;
}

namespace {
// Code point order; a is a prefix of b sorts first.
int ExactOrder(const wchar_t* a, size_t na, const wchar_t* b, size_t nb) {
  // Both lengths are explicit, so embedded zeros are compared as ordinary characters. "ab" against
  // "abc" agrees over n = 2 and is then decided by 2 < 3, giving -1.
  size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return na < nb ? -1 : na > nb ? 1 : 0;
}
}  // namespace

bool QvGutz::operator<(const QvGutz& other) const {
  if (chars_ == nullptr) return other.chars_ != nullptr;
  if (other.chars_ == nullptr) return false;
  return ExactOrder(chars_, length_, other.chars_, other.length_) < 0;
}

bool QvGutz::operator<(const wchar_t* text) const {
  if (chars_ == nullptr) return text != nullptr;
  if (text == nullptr) return false;
  return ExactOrder(chars_, length_, text, std::wcslen(text)) < 0;
}

bool QvGutz::operator<(const char* text) const {
  std::wstring w = Decode(text);
  // A null body is less than any narrow text, even a null one, because that has become an empty
  // string and no longer counts as null.
  if (chars_ == nullptr) return true;
  return ExactOrder(chars_, length_, w.data(), w.size()) < 0;
}

bool QvGutz::operator>(const QvGutz& other) const {
  if (chars_ == nullptr) return false;
  if (other.chars_ == nullptr) return true;
  return ExactOrder(chars_, length_, other.chars_, other.length_) > 0;
}

bool QvGutz::operator>(const wchar_t* text) const {
  if (chars_ == nullptr) return false;
  // A non-null body, even an empty one, is greater than a null wide text. The narrow overload
  // differs: there null turns into empty text, and an empty body is not greater than that.
  if (text == nullptr) return true;
  return ExactOrder(chars_, length_, text, std::wcslen(text)) > 0;
}

bool QvGutz::operator>(const char* text) const {
  if (chars_ == nullptr) return false;
  std::wstring w = Decode(text);
  return ExactOrder(chars_, length_, w.data(), w.size()) > 0;
}

// Works up to the first zero character, since only pointers reach wcscmp; operator== and operator<
// use the stored lengths instead.
int gutzcmp(const QvGutz& a, const QvGutz& b) {
  return std::wcscmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"");
}

int gutzncmp(const QvGutz& a, const QvGutz& b, unsigned long n) {
  return std::wcsncmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"", n);
}

int gutzicmp(const QvGutz& a, const QvGutz& b) {
  return _wcsicmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"");
}

// Compares at most n characters without regard to case, using the runtime's rule; unlike the
// file-name comparison it does not equate the two separators.
int gutznicmp(const QvGutz& a, const QvGutz& b, unsigned long n) {
  if (n > QvGutz::kMaxCount) {
    _qvlib_assert(kUnit, 6906);
    n = QvGutz::kMaxCount;
  }
  return _wcsnicmp(a.Ucode() ? a.Ucode() : L"", b.Ucode() ? b.Ucode() : L"", n);
}

// ---- forward search ----

namespace {

// Returns the first index at or after start where the whole pattern fits and matches. An empty
// pattern matches at start, provided start lies inside the text.
int FindIn(const wchar_t* s, size_t len, const wchar_t* p, size_t np, size_t start) {
  if (np == 0) return start < len ? int(start) : -1;
  // The order matters: start >= len is ruled out first so that the unsigned len - start cannot
  // wrap.
  if (start >= len || np > len - start) return -1;
  // One past the last position at which the pattern still fits. With "abcab" and "ab" it is index
  // 4, so a search from 1 scans indices 1 to 3 for the first character and returns 3. It also
  // keeps wmemcmp within the text.
  const wchar_t* end = s + len - np + 1;
  for (const wchar_t* t = s + start; t < end;) {
    t = std::wmemchr(t, p[0], size_t(end - t));
    if (t == nullptr) return -1;
    if (std::wmemcmp(t, p, np) == 0) return int(t - s);
    ++t;
  }
  return -1;
}

// The same scan as FindIn, with wmemichr locating either case of the first character and _wcsnicmp
// checking the full pattern.
int FindNoCaseIn(const wchar_t* s, size_t len, const wchar_t* p, size_t np, size_t start) {
  if (np == 0) return start < len ? int(start) : -1;
  if (start >= len || np > len - start) return -1;
  const wchar_t* end = s + len - np + 1;
  for (const wchar_t* t = s + start; t < end;) {
    t = wmemichr(t, p[0], static_cast<unsigned long>(end - t));
    if (t == nullptr) return -1;
    if (_wcsnicmp(t, p, static_cast<unsigned long>(np)) == 0) return int(t - s);
    ++t;
  }
  return -1;
}

// Here start is the highest index at which a match may begin, and the search moves towards 0. In
// "abab" the pattern "ab" is found at 2 from start 3, and at 0 from start 1.
int FindLastIn(const wchar_t* s, size_t len, const wchar_t* p, size_t np, size_t start, bool noCase) {
  // An empty pattern matches at start or, if that is too large, at the end of the text, where the
  // forward search would give -1.
  if (np == 0) return int(start < len ? start : len);
  if (np > len) return -1;
  size_t from = start < len - np ? start : len - np;
  wchar_t first = p[0];
  // In an exact search other equals first, so the same quick test in the loop serves both modes.
  wchar_t other = noCase && std::iswalpha(wint_t(first)) ? get_other_case(first) : first;
  // The decrement inside the condition visits from down to 0 without the unsigned index wrapping.
  for (size_t i = from + 1; i-- > 0;) {
    if (s[i] != first && s[i] != other) continue;
    if (noCase ? _wcsnicmp(s + i, p, static_cast<unsigned long>(np)) == 0 : std::wmemcmp(s + i, p, np) == 0)
      return int(i);
  }
  return -1;
}

}  // namespace

int QvGutz::Find(const wchar_t* pattern, unsigned long start) const {
  return FindIn(chars_, Length(), pattern, Len(pattern), Cap(start));
}
// Uses the stored length of the pattern, so an embedded zero is part of what is searched for; the
// pointer overload ends its pattern at the first zero.
int QvGutz::Find(const QvGutz& pattern, unsigned long start) const {
  return FindIn(chars_, Length(), pattern.chars_, pattern.Length(), Cap(start));
}
int QvGutz::Find(const char* pattern, unsigned long start, CharSet) const {
  std::wstring w = Decode(pattern);
  return FindIn(chars_, Length(), w.data(), w.size(), Cap(start));
}
int QvGutz::Find(wchar_t c, unsigned long start) const {
  start = Cap(start);
  if (start >= Length()) return -1;
  const wchar_t* hit = std::wmemchr(chars_ + start, c, length_ - start);
  return hit ? int(hit - chars_) : -1;
}
int QvGutz::Find(char c, unsigned long start, CharSet cs) const { return Find(Unicode(c, cs), start); }

int QvGutz::FindNoCase(const wchar_t* pattern, unsigned long start) const {
  return FindNoCaseIn(chars_, Length(), pattern, Len(pattern), Cap(start));
}
int QvGutz::FindNoCase(const QvGutz& pattern, unsigned long start) const {
  return FindNoCaseIn(chars_, Length(), pattern.chars_, pattern.Length(), Cap(start));
}
int QvGutz::FindNoCase(const char* pattern, unsigned long start, CharSet) const {
  std::wstring w = Decode(pattern);
  return FindNoCaseIn(chars_, Length(), w.data(), w.size(), Cap(start));
}
int QvGutz::FindNoCase(wchar_t c, unsigned long start) const {
  start = Cap(start);
  if (start >= Length()) return -1;
  wchar_t other = get_other_case(c);
  for (size_t i = start; i < length_; ++i)
    if (chars_[i] == c || chars_[i] == other) return int(i);
  return -1;
}
int QvGutz::FindNoCase(char c, unsigned long start, CharSet cs) const { return FindNoCase(Unicode(c, cs), start); }

// ---- backward search ----

int QvGutz::FindLast(const wchar_t* pattern, unsigned long start) const {
  return FindLastIn(chars_, Length(), pattern, Len(pattern), Cap(start), false);
}
int QvGutz::FindLast(const QvGutz& pattern, unsigned long start) const {
  return FindLastIn(chars_, Length(), pattern.chars_, pattern.Length(), Cap(start), false);
}
int QvGutz::FindLast(const char* pattern, unsigned long start, CharSet) const {
  std::wstring w = Decode(pattern);
  return FindLastIn(chars_, Length(), w.data(), w.size(), Cap(start), false);
}
int QvGutz::FindLast(wchar_t c, unsigned long start) const {
  // Empty bodies leave here because length_ - 1 below would wrap.
  if (!HasValue()) return -1;
  size_t from = Cap(start) < length_ - 1 ? Cap(start) : length_ - 1;
  for (size_t i = from + 1; i-- > 0;)
    if (chars_[i] == c) return int(i);
  return -1;
}
int QvGutz::FindLast(char c, unsigned long start, CharSet cs) const { return FindLast(Unicode(c, cs), start); }

int QvGutz::FindLastNoCase(const wchar_t* pattern, unsigned long start) const {
  return FindLastIn(chars_, Length(), pattern, Len(pattern), Cap(start), true);
}
int QvGutz::FindLastNoCase(const QvGutz& pattern, unsigned long start) const {
  return FindLastIn(chars_, Length(), pattern.chars_, pattern.Length(), Cap(start), true);
}
int QvGutz::FindLastNoCase(const char* pattern, unsigned long start, CharSet) const {
  std::wstring w = Decode(pattern);
  return FindLastIn(chars_, Length(), w.data(), w.size(), Cap(start), true);
}
int QvGutz::FindLastNoCase(wchar_t c, unsigned long start) const {
  if (!HasValue()) return -1;
  wchar_t other = std::iswalpha(wint_t(c)) ? get_other_case(c) : c;
  size_t from = Cap(start) < length_ - 1 ? Cap(start) : length_ - 1;
  for (size_t i = from + 1; i-- > 0;)
    if (chars_[i] == c || chars_[i] == other) return int(i);
  return -1;
}
int QvGutz::FindLastNoCase(char c, unsigned long start, CharSet cs) const {
  return FindLastNoCase(Unicode(c, cs), start);
}

// ---- words and sets ----

namespace {

// Finds an occurrence with a blank or a text boundary on both sides. In "cat concat cat" a search
// for "cat" from 1 rejects index 7, which follows "n", and returns 11.
int FindWordIn(const wchar_t* s, size_t len, const wchar_t* p, size_t np, size_t start) {
  if (start >= len) return -1;
  // An empty pattern looks for an empty word: a blank at start, or a blank directly after another.
  // In "a  b" from 0 that is index 2. Testing i == start first avoids reading s[-1].
  if (np == 0) {
    for (size_t i = start; i < len; ++i)
      if (s[i] == L' ' && (i == start || s[i - 1] == L' ')) return int(i);
    return -1;
  }
  size_t from = start;
  for (;;) {
    int hit = FindIn(s, len, p, np, from);
    if (hit < 0) return -1;
    size_t h = size_t(hit);
    // The start position counts as the beginning of a word whatever precedes it. That test also
    // covers h == 0, so s[h - 1] stays in range.
    bool begins = h == start || s[h - 1] == L' ';
    bool ends = h + np == len || s[h + np] == L' ';
    if (begins && ends) return hit;
    from = h + np;  // the search goes on behind the occurrence
    if (from >= len) return -1;
  }
}

// With in true this finds a member of the set, with in false a character outside it. Nothing
// belongs to an empty set, so the first mode fails and the second succeeds at start.
int FirstOf(const wchar_t* s, size_t len, const wchar_t* set, size_t nset, size_t start, bool in) {
  if (start >= len) return -1;
  if (nset == 0) return in ? -1 : int(start);
  CharSetLookup lookup(set, nset);
  for (size_t i = start; i < len; ++i)
    if (lookup.Has(s[i]) == in) return int(i);
  return -1;
}

// The backward counterpart of FirstOf. Length zero must be handled before len - 1 is formed, and a
// start beyond the text is moved to its last character.
int LastOf(const wchar_t* s, size_t len, const wchar_t* set, size_t nset, size_t start, bool in) {
  if (len == 0) return -1;
  size_t from = start < len - 1 ? start : len - 1;
  if (nset == 0) return in ? -1 : int(from);
  CharSetLookup lookup(set, nset);
  for (size_t i = from + 1; i-- > 0;)
    if (lookup.Has(s[i]) == in) return int(i);
  return -1;
}

}  // namespace

int QvGutz::FindWord(const QvGutz& p, unsigned long start) const {
  return FindWordIn(chars_, Length(), p.chars_, p.Length(), Cap(start));
}
int QvGutz::FindWord(const wchar_t* p, unsigned long start) const {
  return FindWordIn(chars_, Length(), p, Len(p), Cap(start));
}
int QvGutz::FindWord(const char* p, unsigned long start, CharSet) const {
  std::wstring w = Decode(p);
  return FindWordIn(chars_, Length(), w.data(), w.size(), Cap(start));
}

// Generates the QvGutz, wide and narrow overloads of one search. Fn selects the direction and In
// whether members or non-members of the set are wanted, so a change here reaches all four
// searches.
#define QV_SET_SEARCH(Name, Fn, In)                                                   \
  int QvGutz::Name(const QvGutz& set, unsigned long start) const {                    \
    return Fn(chars_, Length(), set.chars_, set.Length(), Cap(start), In);            \
  }                                                                                   \
  int QvGutz::Name(const wchar_t* set, unsigned long start) const {                   \
    return Fn(chars_, Length(), set, Len(set), Cap(start), In);                       \
  }                                                                                   \
  int QvGutz::Name(const char* set, unsigned long start, CharSet) const {             \
    std::wstring w = Decode(set);                                                     \
    return Fn(chars_, Length(), w.data(), w.size(), Cap(start), In);                  \
  }
QV_SET_SEARCH(FindFirstOf, FirstOf, true)
QV_SET_SEARCH(FindFirstNotOf, FirstOf, false)
QV_SET_SEARCH(FindLastOf, LastOf, true)
QV_SET_SEARCH(FindLastNotOf, LastOf, false)
#undef QV_SET_SEARCH

// ---- counting and containment ----

int QvGutz::Count(const wchar_t* text, unsigned long n) const {
  n = Cap(n);
  if (n == 0) return 0;
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4111);
    return 0;
  }
  // Also covers an empty text, so the loops below run only when at least one occurrence could fit.
  if (n > Length()) return 0;
  int count = 0;
  if (n == 1) {
    for (size_t i = 0; i < length_; ++i) count += chars_[i] == text[0];
    return count;
  }
  size_t i = 0;
  while (i + n <= length_) {
    if (std::wmemcmp(chars_ + i, text, n) == 0) {
      ++count;
      // Skipping the whole match makes the count non-overlapping: "aa" occurs twice in "aaaa" and
      // once in "aaa".
      i += n;
    } else {
      ++i;
    }
  }
  return count;
}

int QvGutz::Count(const QvGutz& other) const {
  QvGutz keep(other);
  return keep.chars_ ? Count(keep.chars_, keep.Length()) : 0;
}
int QvGutz::Count(const wchar_t* text) const { return text ? Count(text, static_cast<unsigned long>(std::wcslen(text))) : 0; }
int QvGutz::Count(wchar_t c) const { return Count(&c, 1); }

// A null pattern is contained in everything, even a null body, while a null body does not contain
// an empty non-null pattern. The length check up front keeps chars_ + length_ - np inside the
// buffer.
bool QvGutz::Contains(const QvGutz& pattern, Location where) const {
  if (pattern.Length() > Length()) return false;
  if (pattern.chars_ == nullptr) return true;
  if (chars_ == nullptr) return false;
  size_t np = pattern.length_;
  switch (where) {
    case kLocationStart: return std::wmemcmp(chars_, pattern.chars_, np) == 0;
    case kLocationEnd: return std::wmemcmp(chars_ + length_ - np, pattern.chars_, np) == 0;
    // The extra np == 0 is needed for an empty body, where FindIn returns -1 for an empty pattern.
    case kLocationAnywhere: return FindIn(chars_, length_, pattern.chars_, np, 0) >= 0 || np == 0;
    default: _qvlib_assert(kUnit, 1824); return false;
  }
}

bool QvGutz::FidStringContains(const QvGutz& pattern, Location where) const {
  if (pattern.Length() > Length()) return false;
  if (pattern.chars_ == nullptr) return true;
  if (chars_ == nullptr) return false;
  unsigned long np = pattern.Length();
  switch (where) {
    case kLocationStart: return fstr_wcsncmp(chars_, pattern.chars_, np) == 0;
    // For "C:\Dir\a.TXT" and ".txt" the comparison starts at 12 - 4 = 8, the dot, and matches
    // regardless of case.
    case kLocationEnd: return fstr_wcsncmp(chars_ + length_ - np, pattern.chars_, np) == 0;
    case kLocationAnywhere: return fstr_wcsstr(chars_, pattern.chars_) != nullptr;
    default: _qvlib_assert(kUnit, 1784); return false;
  }
}

// ---- character tests ----

namespace {
// An empty or null text fails every test built on this, instead of passing because no character
// breaks the rule.
template <class Pred>
bool Every(const wchar_t* s, size_t n, Pred pred) {
  if (s == nullptr || n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (!pred(s[i])) return false;
  return true;
}
inline bool Alpha(wchar_t c) { return std::iswalpha(wint_t(c)) != 0; }
inline bool Digit(wchar_t c) { return std::iswdigit(wint_t(c)) != 0; }
}  // namespace

bool QvGutz::IsSpecialFileidChar(wchar_t c) { return c == L'.' || c == L':' || c == L'/' || c == L'\\'; }
bool QvGutz::IsAlphabetic() const { return Every(chars_, Length(), Alpha); }
bool QvGutz::IsAlphaNumeric() const {
  return Every(chars_, Length(), [](wchar_t c) { return Alpha(c) || Digit(c); });
}
bool QvGutz::IsFidStringAlphabetic() const {
  return Every(chars_, Length(), [](wchar_t c) { return Alpha(c) || IsSpecialFileidChar(c); });
}
bool QvGutz::IsFidStringAlphaNumeric() const {
  return Every(chars_, Length(), [](wchar_t c) { return Alpha(c) || Digit(c) || IsSpecialFileidChar(c); });
}
// Asks that no character be upper case, not that all be lower case letters: "abc1" passes, and
// "123" passes this test as well as IsUppercase.
bool QvGutz::IsLowercase() const {
  return Every(chars_, Length(), [](wchar_t c) { return !std::iswupper(wint_t(c)); });
}
bool QvGutz::IsUppercase() const {
  return Every(chars_, Length(), [](wchar_t c) { return !std::iswlower(wint_t(c)); });
}
bool QvGutz::IsInternational() const {
  for (size_t i = 0; i < Length(); ++i)
    if (uint32_t(chars_[i]) > 127) return true;
  return false;
}
bool QvGutz::HasBlanks() const { return HasChar(L' '); }
bool QvGutz::HasChar(wchar_t c) const { return HasValue() && std::wmemchr(chars_, c, length_) != nullptr; }
bool QvGutz::HasChar(char c, CharSet cs) const { return HasChar(Unicode(c, cs)); }
// True as soon as one character of the list occurs in the text; an empty list gives false.
bool QvGutz::HasChar(const wchar_t* list) const {
  if (list == nullptr) return false;
  for (; *list != 0; ++list)
    if (HasChar(*list)) return true;
  return false;
}
bool QvGutz::HasChar(const char* list, CharSet) const {
  std::wstring w = Decode(list);
  return HasChar(w.c_str());
}
bool QvGutz::IsDotOrDotDot() const {
  return chars_ != nullptr && ((length_ == 1 && chars_[0] == L'.') || (length_ == 2 && chars_[0] == L'.' && chars_[1] == L'.'));
}
bool QvGutz::IsRootDir() const { return Length() == 1 && IsSep(chars_[0]); }
// Accepts two leading separators, more than four characters, no trailing separator and exactly one
// further separator. "//a/b" passes with length 5, "//abc" has no further separator and "//a/b/c"
// has two, so both fail.
bool QvGutz::IsUncName() const {
  if (Length() <= 4 || !IsSep(chars_[0]) || !IsSep(chars_[1]) || IsSep(chars_[length_ - 1])) return false;
  int seps = 0;
  for (size_t i = 2; i < length_; ++i) seps += IsSep(chars_[i]);
  return seps == 1;
}
// Exactly two characters, an ASCII letter and a colon; "C:\" is too long. The ranges are spelled
// out so that the locale has no influence.
bool QvGutz::IsDriveLetter() const {
  if (Length() != 2 || chars_[1] != L':') return false;
  wchar_t c = chars_[0];
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
wchar_t QvGutz::FirstWChar() const { return HasValue() ? chars_[0] : 0; }
wchar_t QvGutz::LastWChar() const { return HasValue() ? chars_[length_ - 1] : 0; }

}  // namespace QvLib
