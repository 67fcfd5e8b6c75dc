// Editing operations of the string body. Every edit that changes the length builds the result in one
// new block of its exact size (Splice) and swaps it in, so a failure leaves the body unchanged and the
// pieces may point into the body's own text; edits that keep or shorten the length work in place once
// the block is private (MakeUnique).
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

// Turns many editing calls into a few shared steps. Most overloads check for null, decode or
// measure their text, and hand a pointer and count to one core form. Splice adds text or changes
// the middle, Truncate cuts the end, and the counted form of Change rebuilds the whole text. New
// text is assembled in a separate body and taken over by TakeText, while in-place writers call
// MakeUnique before their first write. The functions ending in New build fresh bodies and leave
// their operands alone.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";
constexpr wchar_t kSlash = L'/';
constexpr wchar_t kBackslash = L'\\';
constexpr wchar_t kBlank = L' ';
constexpr wchar_t kQuote = L'"';

// Path code accepts either separator at the end of a text, though the one that joins add is
// kSlash.
inline bool IsSep(wchar_t c) { return c == kSlash || c == kBackslash; }
inline unsigned long Cap(unsigned long n) { return n > QvGutz::kMaxCount ? QvGutz::kMaxCount : n; }

std::wstring Decode(const char* text, CharSet) { return QvToWstring(text); }
std::wstring Decode(const char* text, unsigned long n, CharSet) {
  std::wstring w;
  // n is a limit in bytes: decoding stops at an earlier 0, and a text with n bytes needs no
  // terminator. The result can be shorter than n, as a two-byte UTF-8 character gives one wide
  // character.
  size_t len = strnlen(text, n);
  UTFConvert::Utf8ToWide(text, len, w, UTFConvert::lenientConversion);
  return w;
}

}  // namespace

// Swap exchanges the scratch buffers along with the text, so exchanging them once beforehand
// leaves each with its own body. t must hold text of its own: Swap returns early on equal
// pointers, and the buffers would then stay crossed.
void QvGutz::TakeText(QvGutz& t) {
  scratch_.swap(t.scratch_);
  Swap(t);
}

// A private block is cut where it lies and keeps its size: 40 characters cut to 30 stay in it,
// while 40 cut to 5 move inline, where short texts belong.
void QvGutz::Truncate(size_t n) {
  if (chars_ == nullptr || n >= length_) return;
  MakeUnique();
  if (HeapText() && n <= kInlineChars) {
    wchar_t* old = chars_;
    std::wmemcpy(inline_, old, n);
    chars_ = inline_;
    DropBlock(old);
  }
  chars_[n] = 0;
  length_ = n;
}

// The caller must keep pos + del within the length, or the unsigned arithmetic wraps. The result
// is the first pos characters, then a, b and the tail: "abcdef" with pos 2, del 3 and a = "XY" has
// 6 - 3 + 2 = 5 characters, "abXYf". The old characters stay readable until TakeText, and t gives
// them up on return.
void QvGutz::Splice(size_t pos, size_t del, const wchar_t* a, size_t na, const wchar_t* b, size_t nb) {
  size_t len = chars_ ? length_ : 0;
  size_t n = len - del + na + nb;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    return;
  }
  QvGutz t;
  wchar_t* p = t.Init(n);
  // Each copy is skipped at length zero because its source pointer may then be null.
  if (pos) std::wmemcpy(p, chars_, pos);
  if (na) std::wmemcpy(p + pos, a, na);
  if (nb) std::wmemcpy(p + pos + na, b, nb);
  if (len - pos - del) std::wmemcpy(p + pos + na + nb, chars_ + pos + del, len - pos - del);
  TakeText(t);
}

// ---- appending ----

QvGutz& QvGutz::Concat(const wchar_t* text, unsigned long n) {
  n = Cap(n);
  // This return comes before the null test, so a null pointer with n = 0 is accepted and a null
  // body stays null.
  if (n == 0) return *this;
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4653);
    return *this;
  }
  Splice(Length(), 0, text, n);
  return *this;
}

QvGutz& QvGutz::Concat(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4639);
    return *this;
  }
  return Concat(text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz& QvGutz::operator+=(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4545);
    return *this;
  }
  return Concat(text);
}

QvGutz& QvGutz::Concat(const QvGutz& other) {
  // With nothing to append to, assignment can share the other's block instead of copying it. A
  // null other makes this body null.
  if (Length() == 0) return *this = other;
  if (other.Length() == 0) return *this;
  // Appending a body to itself works, as Splice reads the old characters before it replaces them.
  Splice(Length(), 0, other.chars_, other.Length());
  return *this;
}

QvGutz& QvGutz::Concat(const char* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4590);
    return *this;
  }
  std::wstring w = Decode(text, cs);
  return Concat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::Concat(const char* text, unsigned long n, CharSet cs) {
  if (n == 0) return *this;
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4607);
    return *this;
  }
  std::wstring w = Decode(text, n, cs);
  return Concat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::operator+=(const char* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4508);
    return *this;
  }
  return Concat(text, kCharSetUtf8);
}

QvGutz& QvGutz::operator+=(char c) {
  wchar_t w = Unicode(c, kCharSetUtf8);
  return Concat(&w, 1);
}

QvGutz QvGutz::ConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb) {
  // A null body holds no block, which is the state Init needs.
  QvGutz t(NullQvGutz{});
  size_t n = size_t(na) + nb;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    n = kMaxCount;
  }
  wchar_t* p = t.Init(n);
  if (na) std::wmemcpy(p, a, na);
  if (nb) std::wmemcpy(p + na, b, n - na);
  return t;
}

QvGutz QvGutz::operator+(const wchar_t* text) const {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4406);
    return *this;
  }
  return ConcatNew(chars_, Length(), text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz QvGutz::operator+(wchar_t c) const { return ConcatNew(chars_, Length(), &c, 1); }

QvGutz QvGutz::operator+(const char* text) const {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4381);
    return *this;
  }
  std::wstring w = QvToWstring(text);
  return ConcatNew(chars_, Length(), w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz QvGutz::operator+(char c) const {
  wchar_t w = Unicode(c, kCharSetUtf8);
  return ConcatNew(chars_, Length(), &w, 1);
}

QvGutz operator+(const QvGutz& a, const QvGutz& b) {
  // With one side empty the result is a copy of the other operand, which can share its block.
  if (a.Length() == 0) return b;
  if (b.Length() == 0) return a;
  return QvGutz::ConcatNew(a.Ucode(), a.Length(), b.Ucode(), b.Length());
}

QvGutz operator+(const wchar_t* a, const QvGutz& b) {
  if (a == nullptr) {
    _qvlib_assert(kUnit, 4406);
    return b;
  }
  size_t na = std::wcslen(a);
  if (na == 0) return b;
  return QvGutz::ConcatNew(a, static_cast<unsigned long>(na), b.Ucode(), b.Length());
}

QvGutz operator+(wchar_t a, const QvGutz& b) { return QvGutz::ConcatNew(&a, 1, b.Ucode(), b.Length()); }

QvGutz operator+(const char* a, const QvGutz& b) {
  if (a == nullptr) {
    _qvlib_assert(kUnit, 4381);
    return b;
  }
  std::wstring w = QvToWstring(a);
  if (w.empty()) return b;
  return QvGutz::ConcatNew(w.data(), static_cast<unsigned long>(w.size()), b.Ucode(), b.Length());
}

QvGutz operator+(char a, const QvGutz& b) {
  wchar_t w = QvGutz::Unicode(a, kCharSetUtf8);
  return QvGutz::ConcatNew(&w, 1, b.Ucode(), b.Length());
}

// ---- joining with a blank ----

QvGutz& QvGutz::BlankConcat(const wchar_t* text, unsigned long n) {
  n = Cap(n);
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 4924);
    return *this;
  }
  // The blank goes in even when a side is empty: "ab" joined with nothing becomes "ab ", and a
  // null body becomes a blank followed by the text.
  Splice(Length(), 0, &kBlank, 1, text, n);
  return *this;
}

QvGutz& QvGutz::BlankConcat(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4910);
    return *this;
  }
  return BlankConcat(text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz& QvGutz::operator*=(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4818);
    return *this;
  }
  return BlankConcat(text);
}

QvGutz& QvGutz::BlankConcat(const QvGutz& other) {
  Splice(Length(), 0, &kBlank, 1, other.chars_, other.Length());
  return *this;
}

QvGutz& QvGutz::BlankConcat(const char* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4860);
    return *this;
  }
  std::wstring w = Decode(text, cs);
  return BlankConcat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::BlankConcat(const char* text, unsigned long n, CharSet cs) {
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 4877);
    return *this;
  }
  // A null text gets here only with n = 0 and becomes an empty string, so the blank is still
  // added.
  std::wstring w = text ? Decode(text, n, cs) : std::wstring();
  return BlankConcat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::operator*=(const char* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 4785);
    return *this;
  }
  return BlankConcat(text, kCharSetUtf8);
}

QvGutz& QvGutz::operator*=(char c) {
  wchar_t w = Unicode(c, kCharSetUtf8);
  return BlankConcat(&w, 1);
}

QvGutz QvGutz::BlankConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb) {
  QvGutz t(NullQvGutz{});
  // One place more than both texts: "ab" and "cd" take 5, with the blank at index 2.
  wchar_t* p = t.Init(size_t(na) + nb + 1);
  if (na) std::wmemcpy(p, a, na);
  p[na] = kBlank;
  if (nb) std::wmemcpy(p + na + 1, b, nb);
  return t;
}

QvGutz operator*(const QvGutz& a, const QvGutz& b) {
  return QvGutz::BlankConcatNew(a.Ucode(), a.Length(), b.Ucode(), b.Length());
}

// ---- joining as a path ----

QvGutz& QvGutz::PathConcat(const wchar_t* text, unsigned long n) {
  n = Cap(n);
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 5203);
    return *this;
  }
  // Only the end of this body is looked at: "dir" and "dir/" both join with "x" as "dir/x", and a
  // null or empty body gives "/x". A separator that starts the text is kept, so "dir" and "/x"
  // give "dir//x".
  if (HasValue() && IsSep(chars_[length_ - 1]))
    Splice(Length(), 0, text, n);
  else
    Splice(Length(), 0, &kSlash, 1, text, n);
  return *this;
}

QvGutz& QvGutz::PathConcat(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 5189);
    return *this;
  }
  return PathConcat(text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz& QvGutz::operator/=(const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 5092);
    return *this;
  }
  return PathConcat(text);
}

QvGutz& QvGutz::PathConcat(const QvGutz& other) { return PathConcat(other.chars_, other.Length()); }

QvGutz& QvGutz::PathConcat(const char* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 5134);
    return *this;
  }
  std::wstring w = Decode(text, cs);
  return PathConcat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::PathConcat(const char* text, unsigned long n, CharSet cs) {
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 5151);
    return *this;
  }
  std::wstring w = text ? Decode(text, n, cs) : std::wstring();
  return PathConcat(w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::operator/=(const char* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 5059);
    return *this;
  }
  return PathConcat(text, kCharSetUtf8);
}

QvGutz& QvGutz::operator/=(char c) {
  wchar_t w = Unicode(c, kCharSetUtf8);
  return PathConcat(&w, 1);
}

QvGutz QvGutz::PathConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb) {
  // The same rule as PathConcat, with na tested first so that an empty a is not indexed. The flag
  // sets the size, the separator and the offset of b, which must agree.
  bool sep = !(na > 0 && IsSep(a[na - 1]));
  QvGutz t(NullQvGutz{});
  wchar_t* p = t.Init(size_t(na) + nb + (sep ? 1 : 0));
  if (na) std::wmemcpy(p, a, na);
  if (sep) p[na] = kSlash;
  if (nb) std::wmemcpy(p + na + (sep ? 1 : 0), b, nb);
  return t;
}

QvGutz operator/(const QvGutz& a, const QvGutz& b) {
  return QvGutz::PathConcatNew(a.Ucode(), a.Length(), b.Ucode(), b.Length());
}

// ---- inserting, erasing, replacing ----

QvGutz& QvGutz::Insert(unsigned long pos, const wchar_t* text, unsigned long n) {
  n = Cap(n);
  pos = Cap(pos);
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 3216);
    return *this;
  }
  // A position equal to the length is allowed and appends. The range is tested before the return
  // for n = 0, so a bad position is reported even with nothing to insert.
  if (pos > Length()) {
    _qvlib_assert(kUnit, 3217);
    return *this;
  }
  if (n == 0) return *this;
  Splice(pos, 0, text, n);
  return *this;
}

QvGutz& QvGutz::Insert(unsigned long pos, const QvGutz& other) {
  if (&other == this) {
    // The copy holds the characters on its own account, by a reference or in its own inline array,
    // while this body is rebuilt.
    QvGutz copy(other);
    return Insert(pos, copy.chars_, copy.Length());
  }
  return Insert(pos, other.chars_, other.Length());
}

QvGutz& QvGutz::Insert(unsigned long pos, const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 3186);
    return *this;
  }
  return Insert(pos, text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz& QvGutz::Insert(unsigned long pos, const char* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 3125);
    return *this;
  }
  std::wstring w = Decode(text, cs);
  return Insert(pos, w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::Insert(unsigned long pos, char c, CharSet cs) {
  wchar_t w = Unicode(c, cs);
  return Insert(pos, &w, 1);
}

QvGutz& QvGutz::Insert(unsigned long pos, const char* text, unsigned long n, CharSet cs) {
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 3165);
    return *this;
  }
  std::wstring w = text ? Decode(text, n, cs) : std::wstring();
  return Insert(pos, w.data(), static_cast<unsigned long>(w.size()));
}

// n is the number of characters to keep, not to remove: Erase(3) on "abcdef" leaves "abc". Zero
// makes the body empty, even a null one, and an n at or above the length otherwise does nothing.
QvGutz& QvGutz::Erase(unsigned long n) {
  n = Cap(n);
  if (n == 0) {
    MakeEmpty();
  } else if (n < Length()) {
    Truncate(n);
  }
  return *this;
}

// Removes from first up to but not including end: Erase(1, 3) on "abcdef" leaves "adef".
QvGutz& QvGutz::Erase(unsigned long first, unsigned long end) {
  first = Cap(first);
  end = Cap(end);
  if (end < first) {
    _qvlib_assert(kUnit, 3064);
    return *this;
  }
  if (first == end || first >= Length()) return *this;
  // No tail remains, so this is a plain shortening and needs no Splice.
  if (end >= Length()) return Erase(first);
  Splice(first, end - first, nullptr, 0);
  return *this;
}

// last is inclusive, unlike end in Erase: positions 1 to 3 of "abcdef" replaced by "XY" give
// "aXYef". An n of 0 removes the span. An empty or null body has no valid position and is
// reported.
QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, const wchar_t* text, unsigned long n) {
  first = Cap(first);
  last = Cap(last);
  n = Cap(n);
  if (last < first) {
    _qvlib_assert(kUnit, 3383);
    return *this;
  }
  if (last >= Length()) {
    _qvlib_assert(kUnit, 3384);
    return *this;
  }
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 3385);
    return *this;
  }
  size_t span = size_t(last) - first + 1;
  if (n == span) {
    // Text of the same length can be written in place, but not when it points into this body:
    // MakeUnique may give up the block it lies in, and source and target may overlap. Splice takes
    // that case.
    bool inside = chars_ != nullptr && text >= chars_ && text < chars_ + length_;
    if (!inside) {
      MakeUnique();
      std::wmemcpy(chars_ + first, text, n);
      return *this;
    }
  }
  Splice(first, span, text, n);
  return *this;
}

QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, const QvGutz& other) {
  if (&other == this) {
    QvGutz copy(other);
    return Replace(first, last, copy.chars_, copy.Length());
  }
  return Replace(first, last, other.chars_, other.Length());
}

QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, const wchar_t* text) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 3347);
    return *this;
  }
  return Replace(first, last, text, static_cast<unsigned long>(std::wcslen(text)));
}

QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, const char* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 3279);
    return *this;
  }
  std::wstring w = Decode(text, cs);
  return Replace(first, last, w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, char c, CharSet cs) {
  wchar_t w = Unicode(c, cs);
  return Replace(first, last, &w, 1);
}

QvGutz& QvGutz::Replace(unsigned long first, unsigned long last, const char* text, unsigned long n, CharSet cs) {
  if (text == nullptr && n > 0) {
    _qvlib_assert(kUnit, 3321);
    return *this;
  }
  std::wstring w = text ? Decode(text, n, cs) : std::wstring();
  return Replace(first, last, w.data(), static_cast<unsigned long>(w.size()));
}

QvGutz& QvGutz::SetAt(unsigned long i, wchar_t c) {
  if (i >= Length()) {
    _qvlib_assert(kUnit, 5497);
    return *this;
  }
  // Without this the write would show in other bodies that share the block.
  MakeUnique();
  chars_[i] = c;
  return *this;
}

QvGutz& QvGutz::SetAt(unsigned long i, char c, CharSet cs) { return SetAt(i, Unicode(c, cs)); }

// ---- changing every occurrence ----

QvGutz& QvGutz::Change(wchar_t find, wchar_t repl) {
  if (find == repl || !HasValue()) return *this;
  const wchar_t* hit = std::wmemchr(chars_, find, length_);
  if (hit == nullptr) return *this;
  // Kept as an offset because MakeUnique may move the text to another block. Searching first also
  // leaves a shared block alone when the character does not occur.
  size_t from = size_t(hit - chars_);
  MakeUnique();
  for (size_t i = from; i < length_; ++i)
    if (chars_[i] == find) chars_[i] = repl;
  return *this;
}

QvGutz& QvGutz::Change(const wchar_t* find, unsigned long nf, const wchar_t* repl, unsigned long nr) {
  nf = Cap(nf);
  nr = Cap(nr);
  if (find == nullptr && nf > 0) {
    _qvlib_assert(kUnit, 3696);
    return *this;
  }
  if (repl == nullptr && nr > 0) {
    _qvlib_assert(kUnit, 3697);
    return *this;
  }
  // One character for one keeps the length, so it can be done in place.
  if (nf == 1 && nr == 1) return Change(find[0], repl[0]);
  int count = Count(find, nf);
  if (count <= 0) return *this;
  // Keep the patterns readable even when they point into this body.
  QvGutz keepFind(find, nf), keepRepl(repl, nr);
  find = keepFind.Ucode();
  // repl may be null when nr is 0; the empty literal then gives wmemcpy a valid pointer.
  repl = keepRepl.Ucode() ? keepRepl.Ucode() : L"";
  // Takes away count times nf and adds count times nr: "aXbX" with "X" changed to "YZ" goes 4 - 2
  // + 4 = 6, "aYZbYZ". Count must find the same matches as the loop below, or the loop would not
  // fill the new text exactly.
  size_t n = size_t(length_) - size_t(count) * nf + size_t(count) * nr;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    return *this;
  }
  QvGutz t;
  wchar_t* p = t.Init(n);
  size_t i = 0, o = 0;
  // Matches are taken from the left without overlap, and replacements are not searched again:
  // "aaa" with "aa" changed to "b" gives "ba".
  while (i < length_) {
    if (length_ - i >= nf && std::wmemcmp(chars_ + i, find, nf) == 0) {
      std::wmemcpy(p + o, repl, nr);
      o += nr;
      i += nf;
    } else {
      p[o++] = chars_[i++];
    }
  }
  TakeText(t);
  return *this;
}

namespace {
inline unsigned long Len(const wchar_t* s) { return s ? static_cast<unsigned long>(std::wcslen(s)) : 0; }
}  // namespace

QvGutz& QvGutz::Change(const QvGutz& find, const QvGutz& repl) {
  // The copies keep both patterns alive if either argument is this body. For heap text that mostly
  // costs a reference, not a copy of the characters.
  QvGutz f(find), r(repl);
  return Change(f.chars_, f.Length(), r.chars_, r.Length());
}
QvGutz& QvGutz::Change(const QvGutz& find, const wchar_t* repl) {
  if (repl == nullptr) {
    _qvlib_assert(kUnit, 3469);
    return *this;
  }
  QvGutz f(find);
  return Change(f.chars_, f.Length(), repl, Len(repl));
}
QvGutz& QvGutz::Change(const QvGutz& find, wchar_t repl) {
  QvGutz f(find);
  return Change(f.chars_, f.Length(), &repl, 1);
}
QvGutz& QvGutz::Change(const QvGutz& find, const wchar_t* repl, unsigned long nr) {
  QvGutz f(find);
  // repl is not tested here: the core form accepts null with nr = 0, which deletes the matches,
  // and reports it otherwise.
  return Change(f.chars_, f.Length(), repl, nr);
}
QvGutz& QvGutz::Change(const wchar_t* find, const QvGutz& repl) {
  if (find == nullptr) {
    _qvlib_assert(kUnit, 3513);
    return *this;
  }
  QvGutz r(repl);
  return Change(find, Len(find), r.chars_, r.Length());
}
QvGutz& QvGutz::Change(const wchar_t* find, const wchar_t* repl) {
  if (find == nullptr || repl == nullptr) {
    _qvlib_assert(kUnit, find == nullptr ? 3527 : 3528);
    return *this;
  }
  return Change(find, Len(find), repl, Len(repl));
}
QvGutz& QvGutz::Change(const wchar_t* find, wchar_t repl) {
  if (find == nullptr) {
    _qvlib_assert(kUnit, 3542);
    return *this;
  }
  return Change(find, Len(find), &repl, 1);
}
QvGutz& QvGutz::Change(const wchar_t* find, const wchar_t* repl, unsigned long nr) {
  if (find == nullptr) {
    _qvlib_assert(kUnit, 3557);
    return *this;
  }
  return Change(find, Len(find), repl, nr);
}
QvGutz& QvGutz::Change(wchar_t find, const QvGutz& repl) {
  QvGutz r(repl);
  // The parameter's address serves as a one-character pattern. If r also has one character, the
  // core form changes the text in place.
  return Change(&find, 1, r.chars_, r.Length());
}
QvGutz& QvGutz::Change(wchar_t find, const wchar_t* repl) {
  if (repl == nullptr) {
    _qvlib_assert(kUnit, 3585);
    return *this;
  }
  return Change(&find, 1, repl, Len(repl));
}
QvGutz& QvGutz::Change(wchar_t find, const wchar_t* repl, unsigned long nr) { return Change(&find, 1, repl, nr); }
QvGutz& QvGutz::Change(const wchar_t* find, unsigned long nf, const QvGutz& repl) {
  QvGutz r(repl);
  return Change(find, nf, r.chars_, r.Length());
}
QvGutz& QvGutz::Change(const wchar_t* find, unsigned long nf, const wchar_t* repl) {
  if (repl == nullptr) {
    _qvlib_assert(kUnit, 3664);
    return *this;
  }
  return Change(find, nf, repl, Len(repl));
}
QvGutz& QvGutz::Change(const wchar_t* find, unsigned long nf, wchar_t repl) { return Change(find, nf, &repl, 1); }

// ---- trimming ----

QvGutz& QvGutz::Shrink(int start, unsigned long count) {
  count = Cap(count);
  // Keeping nothing makes the body empty, even a null one.
  if (count == 0) {
    MakeEmpty();
    return *this;
  }
  if (count == Length()) return *this;
  // A negative start must be caught before the cast to an unsigned type.
  if (count > Length() || start < 0 || size_t(start) + count > Length()) {
    _qvlib_assert(kUnit, 2544);
    return *this;
  }
  MakeUnique();
  // The kept part may overlap its new place, hence wmemmove: "  abc" with start 2 and count 3
  // becomes "abcbc", and Truncate then cuts it to "abc".
  if (start > 0) std::wmemmove(chars_, chars_ + start, count);
  Truncate(count);
  return *this;
}

// Only the plain blank counts, not tabs or line ends. Counting comes before any write, so a text
// without leading blanks keeps sharing its block.
QvGutz& QvGutz::StripLeadingBlanks() {
  if (!HasValue()) return *this;
  size_t k = 0;
  while (k < length_ && chars_[k] == kBlank) ++k;
  if (k == 0) return *this;
  if (k == length_) return Erase(0UL);
  return Shrink(int(k), static_cast<unsigned long>(length_ - k));
}

QvGutz& QvGutz::StripTrailingBlanks() {
  if (!HasValue()) return *this;
  size_t n = length_;
  while (n > 0 && chars_[n - 1] == kBlank) --n;
  if (n == length_) return *this;
  // A text of blanks alone gives n = 0 and becomes empty, not null.
  return Erase(static_cast<unsigned long>(n));
}

QvGutz& QvGutz::StripFirstChar() {
  if (!HasValue()) return *this;
  if (length_ == 1) return Erase(0UL);
  return Shrink(1, static_cast<unsigned long>(length_ - 1));
}

QvGutz& QvGutz::StripLastChar() {
  if (!HasValue()) return *this;
  return Erase(static_cast<unsigned long>(length_ - 1));
}

QvGutz& QvGutz::StripTrailingHighSurrogate() {
  // 0xD800 to 0xDBFF are the first halves of UTF-16 pairs, so one at the very end has no partner.
  // At most one character is removed.
  if (HasValue() && chars_[length_ - 1] >= 0xD800 && chars_[length_ - 1] <= 0xDBFF) StripLastChar();
  return *this;
}

QvGutz& QvGutz::StripLeadingLowSurrogate() {
  // 0xDC00 to 0xDFFF are the second halves, which have nothing to pair with at the start.
  if (HasValue() && chars_[0] >= 0xDC00 && chars_[0] <= 0xDFFF) StripFirstChar();
  return *this;
}

// ---- quoting ----

bool QvGutz::IsQuoted() const {
  if (!HasValue()) return false;
  size_t b = 0, e = length_;
  while (b < e && chars_[b] == kBlank) ++b;
  while (e > b && chars_[e - 1] == kBlank) --e;
  // The minimum of 2 keeps a lone quote from serving as both ends. What lies between is not
  // examined, so two quoted words with a blank between them count as quoted.
  return e - b >= 2 && chars_[b] == kQuote && chars_[e - 1] == kQuote;
}

QvGutz& QvGutz::AddQuotes() {
  if (Length() == 0) {
    const wchar_t q[2] = {kQuote, kQuote};
    Assign(q, 2);
    return *this;
  }
  if (IsQuoted()) return *this;
  Splice(0, 0, &kQuote, 1);
  // Length() is read again because the first Splice made the text one longer.
  Splice(Length(), 0, &kQuote, 1);
  return *this;
}

QvGutz& QvGutz::RemoveQuotes() {
  if (!IsQuoted()) return *this;
  // Blanks outside the quotes must go first, or the last two steps would remove blanks instead of
  // quotes.
  StripLeadingBlanks();
  StripTrailingBlanks();
  StripFirstChar();
  StripLastChar();
  return *this;
}

// ---- case and translation ----

QvGutz& QvGutz::Uppercase() {
  if (!HasValue()) return *this;
  // Looks for the first lowercase letter before MakeUnique, so a text without one is not copied.
  // The C library's current locale decides what a letter is.
  size_t i = 0;
  while (i < length_ && !std::iswlower(wint_t(chars_[i]))) ++i;
  if (i == length_) return *this;
  MakeUnique();
  for (; i < length_; ++i) chars_[i] = wchar_t(std::towupper(wint_t(chars_[i])));
  return *this;
}

QvGutz& QvGutz::Lowercase() {
  if (!HasValue()) return *this;
  size_t i = 0;
  while (i < length_ && !std::iswupper(wint_t(chars_[i]))) ++i;
  if (i == length_) return *this;
  MakeUnique();
  for (; i < length_; ++i) chars_[i] = wchar_t(std::towlower(wint_t(chars_[i])));
  return *this;
}

// Lowers the text when enable is set. onlyWithoutLower leaves a text alone that already has a
// lowercase letter, and keepFirst spares the first character: with both set, "HELLO" becomes
// "Hello" and "ReadMe" stays.
QvGutz& QvGutz::UpperLowerString(bool enable, bool onlyWithoutLower, bool keepFirst) {
  if (!HasValue() || !enable) return *this;
  if (onlyWithoutLower) {
    for (size_t i = 0; i < length_; ++i)
      if (std::iswlower(wint_t(chars_[i]))) return *this;
  }
  size_t from = keepFirst ? 1 : 0;
  bool any = false;
  // Asks first whether lowering would change anything, so that a shared block is copied only when
  // needed.
  for (size_t i = from; i < length_ && !any; ++i) any = std::towlower(wint_t(chars_[i])) != wint_t(chars_[i]);
  if (!any) return *this;
  MakeUnique();
  for (size_t i = from; i < length_; ++i) chars_[i] = wchar_t(std::towlower(wint_t(chars_[i])));
  return *this;
}

QvGutz& QvGutz::TranslateChar(wchar_t from, wchar_t to) { return Change(from, to); }

QvGutz& QvGutz::TranslateChar(char from, char to, CharSet cs) {
  return Change(Unicode(from, cs), Unicode(to, cs));
}

QvGutz& QvGutz::Translate(const wchar_t* from, const wchar_t* to) {
  if (from == nullptr || to == nullptr || std::wcslen(from) != std::wcslen(to)) {
    _qvlib_assert(kUnit, 2770);
    return *this;
  }
  if (!HasValue()) return *this;
  // Each pair gets its own pass, so a later pair also sees what an earlier one wrote: from "ab" to
  // "bc" turns "ab" into "bb" and then "cc". The equal lengths checked above keep to[i] in range.
  for (size_t i = 0; from[i] != 0; ++i) TranslateChar(from[i], to[i]);
  return *this;
}

QvGutz& QvGutz::Translate(const char* from, const char* to, CharSet) {
  std::wstring f = QvToWstring(from), t = QvToWstring(to);
  return Translate(f.c_str(), t.c_str());
}

QvGutz& QvGutz::ConvertFromUnixStyle() { return Change(kSlash, kBackslash); }

QvGutz& QvGutz::ConvertToUnixStyle() {
  if (!HasValue() || std::wmemchr(chars_, kBackslash, length_) == nullptr) return *this;
  MakeUnique();
  // Slashes become backslashes first, so the search for server and share names also works on mixed
  // separators.
  for (size_t i = 0; i < length_; ++i)
    if (chars_[i] == kSlash) chars_[i] = kBackslash;
  size_t from = 0;
  if (length_ >= 2 && chars_[0] == kBackslash && chars_[1] == kBackslash) {
    // Keep "\\server\share" with backslashes: convert from the backslash after the share name.
    const wchar_t* first = std::wmemchr(chars_ + 2, kBackslash, length_ - 2);
    const wchar_t* second =
        first ? std::wmemchr(first + 1, kBackslash, length_ - size_t(first + 1 - chars_)) : nullptr;
    if (second == nullptr) return *this;
    // In \\srv\sh\a\b the backslashes after the server and share names are at 5 and 8, so
    // conversion starts at 8 and gives \\srv\sh/a/b. Text that does not start with two separators
    // is converted from 0.
    from = size_t(second - chars_);
  }
  for (size_t i = from; i < length_; ++i)
    if (chars_[i] == kBackslash) chars_[i] = kSlash;
  return *this;
}

// ---- path edits ----

QvGutz& QvGutz::AddTrailingBackslash() {
  // The separator added is a forward slash, and an existing one of either kind is enough. A null
  // or empty body becomes "/".
  if (Length() == 0) {
    Assign(&kSlash, 1);
    return *this;
  }
  if (!IsSep(chars_[length_ - 1])) Splice(Length(), 0, &kSlash, 1);
  return *this;
}

QvGutz& QvGutz::RemoveTrailingBackslash(const QvGutz& root) {
  if (!HasValue() || !IsSep(chars_[length_ - 1])) return *this;
  // The root keeps its separator: with root "/" the text "/" stays, while "/a/" becomes "/a".
  if (FidStringEqual(root)) return *this;
  return Erase(static_cast<unsigned long>(length_ - 1));
}

// Goes up one level but not above root. "/a/b/" with root "/" loses its end separator, is cut
// before the last remaining one to "/a", and gets a separator back as "/a/" because it had one.
// From "/a/" the candidate "/" is no longer than root, so the result is rootSlash.
QvGutz& QvGutz::RemoveLastFolder(const QvGutz& root) {
  QvGutz rootSlash(root);
  rootSlash.AddTrailingBackslash();
  bool trailing = HasValue() && IsSep(chars_[length_ - 1]);
  QvGutz work(*this);
  if (work.FidStringEqual(rootSlash)) {
    work.StripLastChar();
  } else {
    work.RemoveTrailingBackslash(rootSlash);
  }
  // The text was the root itself or a lone separator, so the answer is root as given, without an
  // added separator.
  if (work.Length() == 0) return *this = root;
  int i = work.FindLastPathSeparator(work.Length() - 1);
  if (i < 0) return *this = root;
  QvGutz candidate(work.chars_, static_cast<unsigned long>(i));
  // Puts back the separator that stood there, so a backslash stays a backslash.
  if (trailing) candidate += work.chars_[i];
  if (candidate.Length() > root.Length()) return *this = candidate;
  return *this = rootSlash;
}

int QvGutz::FindLastPathSeparator(unsigned long from) const {
  if (!HasValue()) return -1;
  // The search includes from itself; a value past the end starts at the last character.
  size_t i = from < length_ - 1 ? from : length_ - 1;
  // Lowering k inside the condition lets index 0 be tested without a signed counter.
  for (size_t k = i + 1; k-- > 0;)
    if (IsSep(chars_[k])) return int(k);
  return -1;
}

// Text already ending in a dot is unchanged, and a null or empty body becomes a single dot.
QvGutz& QvGutz::AddTrailingDot() {
  if (Length() == 0) {
    const wchar_t dot = L'.';
    Assign(&dot, 1);
    return *this;
  }
  if (chars_[length_ - 1] != L'.') Splice(Length(), 0, L".", 1);
  return *this;
}

QvGutz& QvGutz::RemoveTrailingDot() {
  // Removes one dot at most: "a.." becomes "a.".
  if (HasValue() && chars_[length_ - 1] == L'.') StripLastChar();
  return *this;
}

}  // namespace QvLib
