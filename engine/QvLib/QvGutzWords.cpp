// Substrings, padding and word operations of the string body, in the manner of a text-processing
// language: a word is a maximal run of characters other than the blank (U+0020), words count from 0,
// and substrings pad with a given character when the text is too short.
#include <cwchar>
#include <vector>

#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

// Cuts, pads and rearranges text, treating it either as a row of characters or as a list of words.
// The word methods call WordsOf to split the text anew on each call, so no word positions outlive
// a change to the body. Methods that build padded or joined text size a new body with Init and
// then fill it completely. DelWord, Space, BeforeAfter and Reverse change the body itself, while
// the others return their result.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";
inline unsigned long Cap(unsigned long n) { return n > QvGutz::kMaxCount ? QvGutz::kMaxCount : n; }

struct WordSpan {
  size_t start, end;  // end exclusive
};

// Returns the words in order as index pairs: " ab  c" gives {1, 3} and {5, 6}. Only L' '
// separates, so a tab belongs to a word. Blank or empty text gives an empty list.
std::vector<WordSpan> WordsOf(const wchar_t* s, size_t n) {
  std::vector<WordSpan> words;
  size_t i = 0;
  while (i < n) {
    while (i < n && s[i] == L' ') ++i;
    // Trailing blanks end here, so they do not add an empty word.
    if (i == n) break;
    size_t b = i;
    while (i < n && s[i] != L' ') ++i;
    words.push_back({b, i});
  }
  return words;
}

}  // namespace

QvGutz QvGutz::Substr(unsigned long start, unsigned long count, wchar_t pad) const {
  start = Cap(start);
  count = Cap(count);
  unsigned long len = Length();
  if (start == 0 && count == len) return *this;
  // The sum is formed in size_t; a range that lies inside the text needs no padding.
  if (size_t(start) + count <= len) return chars_ ? QvGutz(chars_ + start, count) : QvGutz();
  if (start < len) {
    QvGutz t(NullQvGutz{});
    wchar_t* p = t.Init(count);
    // The range runs past the end: "abc" from 1 with count 4 and pad L'.' has 2 characters
    // available and becomes "bc..".
    size_t have = len - start;
    std::wmemcpy(p, chars_ + start, have);
    std::wmemset(p + have, pad, count - have);
    return t;
  }
  // Starting at or behind the end leaves nothing to copy, so the result is padding alone.
  return QvGutz(pad, count);
}

// Takes the rest of the text without padding; a start at or beyond the end gives a default body.
QvGutz QvGutz::Substr(unsigned long start) const {
  start = Cap(start);
  if (start == 0) return *this;
  if (start < Length()) return QvGutz(chars_ + start, Length() - start);
  return QvGutz();
}

QvGutz QvGutz::SubstrLess(unsigned long start, unsigned long count, wchar_t pad) const {
  QvGutz t = Substr(start, count, pad);
  // A cut may separate the two halves of a surrogate pair, so both ends are treated. HasValue is
  // asked again because the first step works on t in place.
  if (t.HasValue()) t.StripTrailingHighSurrogate();
  if (t.HasValue()) t.StripLeadingLowSurrogate();
  return t;
}

QvGutz QvGutz::SubstrLess(unsigned long start) const {
  QvGutz t = Substr(start);
  if (t.HasValue()) t.StripTrailingHighSurrogate();
  if (t.HasValue()) t.StripLeadingLowSurrogate();
  return t;
}

QvGutz QvGutz::Left(unsigned long n, wchar_t pad) const { return Substr(0, n, pad); }

// Pads in front, so the text stays right-aligned: "42" with n = 5 and pad L'0' becomes "00042". A
// smaller n keeps the last n characters.
QvGutz QvGutz::Right(unsigned long n, wchar_t pad) const {
  n = Cap(n);
  unsigned long len = Length();
  if (n == len) return *this;
  if (n > len) {
    QvGutz t(NullQvGutz{});
    wchar_t* p = t.Init(n);
    std::wmemset(p, pad, n - len);
    if (len) std::wmemcpy(p + (n - len), chars_, len);
    return t;
  }
  if (n == 0) return QvGutz();
  return QvGutz(chars_ + (len - n), n);
}

QvGutz QvGutz::Center(unsigned long n, wchar_t pad) const {
  n = Cap(n);
  unsigned long len = Length();
  if (n == len) return *this;
  if (n < len) {
    if (n == 0) return QvGutz();
    // Trims both sides, the odd character going from the right: "abcde" to 2 starts at (5 - 2) / 2
    // = 1 and gives "bc".
    return QvGutz(chars_ + (len - n) / 2, n);
  }
  size_t left = n == len + 1 ? 0 : (n - len) / 2;
  QvGutz t(NullQvGutz{});
  wchar_t* p = t.Init(n);
  // Fills everything with padding before the text is laid over it. "abc" to 6 has left = 1, so one
  // pad precedes it and two follow.
  std::wmemset(p, pad, n);
  if (len) std::wmemcpy(p + left, chars_, len);
  return t;
}

QvGutz QvGutz::Copies(unsigned long n) const {
  n = Cap(n);
  if (n == 1) return *this;
  if (n == 0) return QvGutz();
  size_t len = Length();
  if (len == 0) return QvGutz();
  // The product is checked before Init, so an oversized request asserts and returns a default
  // body.
  if (len * n > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    return QvGutz();
  }
  QvGutz t(NullQvGutz{});
  wchar_t* p = t.Init(len * n);
  for (size_t k = 0; k < n; ++k) std::wmemcpy(p + k * len, chars_, len);
  return t;
}

unsigned long QvGutz::Words() const { return static_cast<unsigned long>(WordsOf(chars_, Length()).size()); }

QvGutz QvGutz::Word(unsigned long n) const {
  if (Length() == 0) return *this;
  auto w = WordsOf(chars_, Length());
  if (n >= w.size()) return QvGutz();
  return QvGutz(chars_ + w[n].start, static_cast<unsigned long>(w[n].end - w[n].start));
}

// Returns k words from word n as one stretch of the original, with the blanks between them kept:
// two words of "a  b c" from 0 give "a  b". A k that is too large stops at the last word.
QvGutz QvGutz::SubWord(unsigned long n, unsigned long k) const {
  auto w = WordsOf(chars_, Length());
  if (n >= w.size() || k == 0) return QvGutz();
  size_t last = size_t(n) + k - 1;
  if (last >= w.size()) last = w.size() - 1;
  return QvGutz(chars_ + w[n].start, static_cast<unsigned long>(w[last].end - w[n].start));
}

// A word number past the end yields the text length, an index just behind the last character.
unsigned long QvGutz::WordIndex(unsigned long n) const {
  auto w = WordsOf(chars_, Length());
  return n < w.size() ? static_cast<unsigned long>(w[n].start) : Length();
}

unsigned long QvGutz::WordLength(unsigned long n) const {
  auto w = WordsOf(chars_, Length());
  return n < w.size() ? static_cast<unsigned long>(w[n].end - w[n].start) : 0;
}

// Gives a word number, not a character index. Words are compared one by one, so runs of blanks do
// not matter: "to be" is found at 0 in "to  be or".
int QvGutz::WordPos(const QvGutz& phrase, unsigned long start) const {
  auto words = WordsOf(chars_, Length());
  auto pw = WordsOf(phrase.chars_, phrase.Length());
  // An empty phrase or a start past the last word returns the number of words; -1 is kept for a
  // search that ran and failed.
  if (pw.empty() || start >= words.size()) return int(words.size());
  for (size_t i = start; i + pw.size() <= words.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < pw.size() && match; ++k) {
      size_t a = words[i + k].end - words[i + k].start, b = pw[k].end - pw[k].start;
      match = a == b && std::wmemcmp(chars_ + words[i + k].start, phrase.chars_ + pw[k].start, a) == 0;
    }
    if (match) return int(i);
  }
  return -1;
}

QvGutz& QvGutz::DelWord(unsigned long n, unsigned long k) {
  auto w = WordsOf(chars_, Length());
  if (n >= w.size() || k == 0) return *this;
  // Testing k against kMaxCount first means the sum is not formed for huge counts. Either way the
  // range is clipped to the last word.
  size_t last = (k >= kMaxCount || size_t(n) + k > w.size()) ? w.size() - 1 : size_t(n) + k - 1;
  size_t from = w[n].start;
  size_t to = w[last].end;
  while (to < length_ && chars_[to] == L' ') ++to;  // with the blanks that follow
  if (to >= length_) return Erase(static_cast<unsigned long>(from));
  // Removing word 1 of "a b  c" cuts indices 2 to 4, leaving "a c"; the blank before the word
  // stays.
  Splice(from, to - from, nullptr, 0);
  return *this;
}

QvGutz& QvGutz::Space(unsigned long n, wchar_t pad) {
  n = Cap(n);
  auto w = WordsOf(chars_, Length());
  // Must come before w.size() - 1 below, which would wrap for an empty list.
  if (w.empty()) {
    MakeEmpty();
    return *this;
  }
  size_t total = 0;
  for (auto& s : w) total += s.end - s.start;
  // Gaps exist only between words, so outer blanks vanish: "a  bc" with n = 1 needs 3 + 1 = 4
  // characters.
  total += (w.size() - 1) * n;
  if (total > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    return *this;
  }
  QvGutz t(NullQvGutz{});
  wchar_t* p = t.Init(total);
  size_t o = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    if (i) {
      std::wmemset(p + o, pad, n);
      o += n;
    }
    std::wmemcpy(p + o, chars_ + w[i].start, w[i].end - w[i].start);
    o += w[i].end - w[i].start;
  }
  // Text that is already spaced this way keeps its present body.
  if (*this == t) return *this;
  TakeText(t);
  return *this;
}

bool QvGutz::BeforeAfter(QvGutz& after, wchar_t delim, DelimStatus status) {
  // Cleared first, so a false result leaves after empty.
  after.MakeEmpty();
  if (Length() == 0) return false;
  const wchar_t* hit = std::wmemchr(chars_, delim, length_);
  if (hit == nullptr) return false;
  size_t p = size_t(hit - chars_);
  switch (status) {
    case kDelimStartsSecond:
      // The second part must be copied before Erase shortens the body. Splitting "key=val" at L'='
      // (p = 3) gives "key" and "=val" here, "key=" and "val" for kDelimEndsFirst, and "key" and
      // "val" for kDelimDropped.
      after = QvGutz(chars_ + p, static_cast<unsigned long>(length_ - p));
      Erase(static_cast<unsigned long>(p));
      break;
    case kDelimEndsFirst:
      after = QvGutz(chars_ + p + 1, static_cast<unsigned long>(length_ - p - 1));
      Erase(static_cast<unsigned long>(p + 1));
      break;
    case kDelimDropped:
      after = QvGutz(chars_ + p + 1, static_cast<unsigned long>(length_ - p - 1));
      Erase(static_cast<unsigned long>(p));
      break;
    default:
      _qvlib_assert(kUnit, 3827);
      break;
  }
  return true;
}

QvGutz& QvGutz::Reverse() {
  if (chars_ == nullptr) {
    _qvlib_assert(kUnit, 5943);
    return *this;
  }
  if (length_ < 2) return *this;
  // The swaps write straight through chars_, so the body must have a buffer of its own first. With
  // an odd length the middle character stays in place.
  MakeUnique();
  for (size_t i = 0, j = length_ - 1; i < j; ++i, --j) std::swap(chars_[i], chars_[j]);
  return *this;
}

}  // namespace QvLib
