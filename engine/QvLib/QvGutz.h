// QvGutz: the body behind every engine string (QvString, FidString).
//
// A body holds the length of its text, a narrow scratch buffer for UTF-8 renditions, and the wide
// characters: up to 12 inline, longer texts in a heap block that bodies share through an atomic 64-bit
// reference count placed just before the characters. Writers copy a shared block first (MakeUnique);
// a block serves at most 32,767 bodies, after which copies duplicate. A null body (no text) is distinct
// from an empty one. Heap blocks have no spare capacity: every edit allocates the result's exact size
// once, and operations that find nothing to do allocate nothing.
//
// Positions are 0-based; counts above 2,147,483,647 are treated as 2,147,483,647; searches answer a
// signed 32-bit index, -1 for none. Caller errors are reported through _qvlib_assert and the operation
// then leaves the body unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdarg>
#include <string>

#include "QvLib/QvUTF.h"

namespace QvLib {

class QvBuffer;
class QvLocale;

enum Location : int { kLocationStart = 0, kLocationEnd = 1, kLocationAnywhere = 2 };
enum DelimStatus : int { kDelimStartsSecond = 0, kDelimEndsFirst = 1, kDelimDropped = 2 };

class QvGutz {
 public:
  struct NullQvGutz {};
  static constexpr unsigned long kMaxCount = 2147483647UL;
  static constexpr unsigned long kMaxChars = 536870909UL;
  static constexpr size_t kInlineChars = 12;

  // Construction (Part of the wide text forms; narrow, UTF-16 and UTF-32 forms below).
  QvGutz();
  explicit QvGutz(NullQvGutz);
  QvGutz(const QvGutz& other);
  // Takes the other's text (a heap block without touching its count); the other becomes null.
  QvGutz(QvGutz&& other) noexcept;
  explicit QvGutz(const wchar_t* text);
  QvGutz(const wchar_t* text, unsigned long n);
  QvGutz(wchar_t c, unsigned long n);
  QvGutz(const char* text, CharSet cs);
  QvGutz(const char* text, unsigned long n, CharSet cs);
  QvGutz(char c, unsigned long n, CharSet cs);
  explicit QvGutz(const char16_t* text);
  QvGutz(const char16_t* text, unsigned long n);
  explicit QvGutz(const char32_t* text);
  QvGutz(const char32_t* text, unsigned long n);
  QvGutz(char16_t c, unsigned long n);
  QvGutz(char32_t c, unsigned long n);
  // Numbers written in a radix.
  QvGutz(int value, int radix);
  QvGutz(unsigned int value, int radix);
  QvGutz(long value, int radix);
  QvGutz(unsigned long value, int radix);
  QvGutz(long long value, int radix);
  QvGutz(unsigned long long value, int radix);
  // Resource strings (none exist on this platform: the failed load is reported).
  QvGutz(void* module, int id);
  QvGutz(void* module, unsigned int id);
  ~QvGutz();

  QvGutz& operator=(const QvGutz& other);
  QvGutz& operator=(QvGutz&& other) noexcept;
  QvGutz& operator=(NullQvGutz);
  QvGutz& operator=(const wchar_t* text);
  QvGutz& operator=(const char* text);
  QvGutz& Assign(const wchar_t* text, unsigned long n);
  void Swap(QvGutz& other);

  // States.
  void MakeUninitialized();
  void MakeEmpty();
  QvGutz& Erase();
  void Cleanup();
  bool IsInitialized() const { return chars_ != nullptr; }
  bool HasValue() const { return chars_ != nullptr && length_ > 0; }
  bool IsEmpty() const { return chars_ != nullptr && length_ == 0; }
  unsigned long Length() const { return static_cast<unsigned long>(length_); }
  unsigned long Size() const { return static_cast<unsigned long>(length_ * 4); }
  wchar_t operator[](unsigned long i) const;
  operator const wchar_t*() const { return chars_; }  // NOLINT: the engine reads text this way
  const wchar_t* Ucode() const { return chars_; }
  bool IsValidQvGutz() const;

  // Storage and sharing.
  QvGutz& MakeUnique();
  QvGutz& SetLength(unsigned long n);
  QvGutz& ResizeFromStrlen();
  wchar_t* AddReference();
  void ReleaseReference();
  long GetReferenceCount() const;
  static wchar_t* AllocateExternalString(unsigned long n);
  void SetExternalStringLength(unsigned long n);
  void CopyWszToGutz(const wchar_t* text);
  // Writable characters of a private text (MakeUnique first); null for a null body.
  wchar_t* Buffer();

  // Class allocator with its optional pool of body objects.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  static void FlushCache();
  static bool turn_cache_on();
  static bool turn_cache_off();

  // Appending and joining.
  QvGutz& Concat(const wchar_t* text, unsigned long n);
  QvGutz& Concat(const wchar_t* text);
  QvGutz& Concat(const QvGutz& other);
  QvGutz& Concat(const char* text, CharSet cs);
  QvGutz& Concat(const char* text, unsigned long n, CharSet cs);
  QvGutz& operator+=(const QvGutz& other) { return Concat(other); }
  QvGutz& operator+=(const wchar_t* text);
  QvGutz& operator+=(wchar_t c) { return Concat(&c, 1); }
  QvGutz& operator+=(const char* text);
  QvGutz& operator+=(char c);
  QvGutz operator+(const wchar_t* text) const;
  QvGutz operator+(wchar_t c) const;
  QvGutz operator+(const char* text) const;
  QvGutz operator+(char c) const;
  static QvGutz ConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb);

  QvGutz& BlankConcat(const wchar_t* text, unsigned long n);
  QvGutz& BlankConcat(const wchar_t* text);
  QvGutz& BlankConcat(const QvGutz& other);
  QvGutz& BlankConcat(const char* text, CharSet cs);
  QvGutz& BlankConcat(const char* text, unsigned long n, CharSet cs);
  QvGutz& operator*=(const QvGutz& other) { return BlankConcat(other); }
  QvGutz& operator*=(const wchar_t* text);
  QvGutz& operator*=(wchar_t c) { return BlankConcat(&c, 1); }
  QvGutz& operator*=(const char* text);
  QvGutz& operator*=(char c);
  static QvGutz BlankConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb);

  QvGutz& PathConcat(const wchar_t* text, unsigned long n);
  QvGutz& PathConcat(const wchar_t* text);
  QvGutz& PathConcat(const QvGutz& other);
  QvGutz& PathConcat(const char* text, CharSet cs);
  QvGutz& PathConcat(const char* text, unsigned long n, CharSet cs);
  QvGutz& operator/=(const QvGutz& other) { return PathConcat(other); }
  QvGutz& operator/=(const wchar_t* text);
  QvGutz& operator/=(wchar_t c) { return PathConcat(&c, 1); }
  QvGutz& operator/=(const char* text);
  QvGutz& operator/=(char c);
  static QvGutz PathConcatNew(const wchar_t* a, unsigned long na, const wchar_t* b, unsigned long nb);

  // Inserting, erasing, replacing, changing.
  QvGutz& Insert(unsigned long pos, const wchar_t* text, unsigned long n);
  QvGutz& Insert(unsigned long pos, const QvGutz& other);
  QvGutz& Insert(unsigned long pos, const wchar_t* text);
  QvGutz& Insert(unsigned long pos, wchar_t c) { return Insert(pos, &c, 1); }
  QvGutz& Insert(unsigned long pos, const char* text, CharSet cs);
  QvGutz& Insert(unsigned long pos, char c, CharSet cs);
  QvGutz& Insert(unsigned long pos, const char* text, unsigned long n, CharSet cs);
  QvGutz& Erase(unsigned long n);
  QvGutz& Erase(unsigned long first, unsigned long end);
  QvGutz& Replace(unsigned long first, unsigned long last, const wchar_t* text, unsigned long n);
  QvGutz& Replace(unsigned long first, unsigned long last, const QvGutz& other);
  QvGutz& Replace(unsigned long first, unsigned long last, const wchar_t* text);
  QvGutz& Replace(unsigned long first, unsigned long last, wchar_t c) { return Replace(first, last, &c, 1); }
  QvGutz& Replace(unsigned long first, unsigned long last, const char* text, CharSet cs);
  QvGutz& Replace(unsigned long first, unsigned long last, char c, CharSet cs);
  QvGutz& Replace(unsigned long first, unsigned long last, const char* text, unsigned long n, CharSet cs);
  QvGutz& SetAt(unsigned long i, wchar_t c);
  QvGutz& SetAt(unsigned long i, char c, CharSet cs);
  QvGutz& Change(const wchar_t* find, unsigned long nf, const wchar_t* repl, unsigned long nr);
  QvGutz& Change(wchar_t find, wchar_t repl);
  QvGutz& Change(const QvGutz& find, const QvGutz& repl);
  QvGutz& Change(const QvGutz& find, const wchar_t* repl);
  QvGutz& Change(const QvGutz& find, wchar_t repl);
  QvGutz& Change(const QvGutz& find, const wchar_t* repl, unsigned long nr);
  QvGutz& Change(const wchar_t* find, const QvGutz& repl);
  QvGutz& Change(const wchar_t* find, const wchar_t* repl);
  QvGutz& Change(const wchar_t* find, wchar_t repl);
  QvGutz& Change(const wchar_t* find, const wchar_t* repl, unsigned long nr);
  QvGutz& Change(wchar_t find, const QvGutz& repl);
  QvGutz& Change(wchar_t find, const wchar_t* repl);
  QvGutz& Change(wchar_t find, const wchar_t* repl, unsigned long nr);
  QvGutz& Change(const wchar_t* find, unsigned long nf, const QvGutz& repl);
  QvGutz& Change(const wchar_t* find, unsigned long nf, const wchar_t* repl);
  QvGutz& Change(const wchar_t* find, unsigned long nf, wchar_t repl);

  // Trimming, quoting, case, translation, separator style.
  QvGutz& StripLeadingBlanks();
  QvGutz& StripTrailingBlanks();
  QvGutz& StripFirstChar();
  QvGutz& StripLastChar();
  QvGutz& StripTrailingHighSurrogate();
  QvGutz& StripLeadingLowSurrogate();
  QvGutz& Shrink(int start, unsigned long count);
  bool IsQuoted() const;
  QvGutz& AddQuotes();
  QvGutz& RemoveQuotes();
  QvGutz& Uppercase();
  QvGutz& Lowercase();
  QvGutz& UpperLowerString(bool enable, bool onlyWithoutLower, bool keepFirst);
  QvGutz& TranslateChar(wchar_t from, wchar_t to);
  QvGutz& TranslateChar(char from, char to, CharSet cs);
  QvGutz& Translate(const wchar_t* from, const wchar_t* to);
  QvGutz& Translate(const char* from, const char* to, CharSet cs);
  QvGutz& ConvertFromUnixStyle();
  QvGutz& ConvertToUnixStyle();

  // Path edits.
  QvGutz& AddTrailingBackslash();
  QvGutz& RemoveTrailingBackslash(const QvGutz& root);
  QvGutz& RemoveLastFolder(const QvGutz& root);
  int FindLastPathSeparator(unsigned long from) const;
  QvGutz& AddTrailingDot();
  QvGutz& RemoveTrailingDot();

  // Searching.
  int Find(const QvGutz& pattern, unsigned long start) const;
  int Find(const wchar_t* pattern, unsigned long start) const;
  int Find(const char* pattern, unsigned long start, CharSet cs) const;
  int Find(wchar_t c, unsigned long start) const;
  int Find(char c, unsigned long start, CharSet cs) const;
  int FindNoCase(const QvGutz& pattern, unsigned long start) const;
  int FindNoCase(const wchar_t* pattern, unsigned long start) const;
  int FindNoCase(const char* pattern, unsigned long start, CharSet cs) const;
  int FindNoCase(wchar_t c, unsigned long start) const;
  int FindNoCase(char c, unsigned long start, CharSet cs) const;
  int FindLast(const QvGutz& pattern, unsigned long start) const;
  int FindLast(const wchar_t* pattern, unsigned long start) const;
  int FindLast(const char* pattern, unsigned long start, CharSet cs) const;
  int FindLast(wchar_t c, unsigned long start) const;
  int FindLast(char c, unsigned long start, CharSet cs) const;
  int FindLastNoCase(const QvGutz& pattern, unsigned long start) const;
  int FindLastNoCase(const wchar_t* pattern, unsigned long start) const;
  int FindLastNoCase(const char* pattern, unsigned long start, CharSet cs) const;
  int FindLastNoCase(wchar_t c, unsigned long start) const;
  int FindLastNoCase(char c, unsigned long start, CharSet cs) const;
  int FindWord(const QvGutz& pattern, unsigned long start) const;
  int FindWord(const wchar_t* pattern, unsigned long start) const;
  int FindWord(const char* pattern, unsigned long start, CharSet cs) const;
  int FindFirstOf(const QvGutz& set, unsigned long start) const;
  int FindFirstOf(const wchar_t* set, unsigned long start) const;
  int FindFirstOf(const char* set, unsigned long start, CharSet cs) const;
  int FindFirstNotOf(const QvGutz& set, unsigned long start) const;
  int FindFirstNotOf(const wchar_t* set, unsigned long start) const;
  int FindFirstNotOf(const char* set, unsigned long start, CharSet cs) const;
  int FindLastOf(const QvGutz& set, unsigned long start) const;
  int FindLastOf(const wchar_t* set, unsigned long start) const;
  int FindLastOf(const char* set, unsigned long start, CharSet cs) const;
  int FindLastNotOf(const QvGutz& set, unsigned long start) const;
  int FindLastNotOf(const wchar_t* set, unsigned long start) const;
  int FindLastNotOf(const char* set, unsigned long start, CharSet cs) const;
  int Count(const wchar_t* text, unsigned long n) const;
  int Count(const QvGutz& other) const;
  int Count(const wchar_t* text) const;
  int Count(wchar_t c) const;
  bool Contains(const QvGutz& pattern, Location where) const;
  bool FidStringContains(const QvGutz& pattern, Location where) const;

  // Exact comparison; a null body is equal only to null and sorts first.
  bool operator==(const QvGutz& other) const;
  bool operator==(const wchar_t* text) const;
  bool operator==(const char* text) const;
  bool operator<(const QvGutz& other) const;
  bool operator<(const wchar_t* text) const;
  bool operator<(const char* text) const;
  bool operator>(const QvGutz& other) const;
  bool operator>(const wchar_t* text) const;
  bool operator>(const char* text) const;

  // File-name comparison (case ignored, both separators equal).
  bool FidStringEqual(const QvGutz& other) const;
  bool FidStringEqual(const wchar_t* text) const;
  bool FidStringLessThan(const QvGutz& other) const;
  bool FidStringLessThan(const wchar_t* text) const;
  bool FidStringGreaterThan(const QvGutz& other) const;
  bool FidStringGreaterThan(const wchar_t* text) const;

  // Character tests.
  bool IsAlphabetic() const;
  bool IsAlphaNumeric() const;
  bool IsFidStringAlphabetic() const;
  bool IsFidStringAlphaNumeric() const;
  static bool IsSpecialFileidChar(wchar_t c);
  bool IsLowercase() const;
  bool HasNoUppercase() const { return IsLowercase(); }
  bool IsUppercase() const;
  bool HasNoLowercase() const { return IsUppercase(); }
  bool IsInternational() const;
  bool HasBlanks() const;
  bool HasChar(wchar_t c) const;
  bool HasChar(char c, CharSet cs) const;
  bool HasChar(const wchar_t* list) const;
  bool HasChar(const char* list, CharSet cs) const;
  bool IsDotOrDotDot() const;
  bool IsRootDir() const;
  bool IsUncName() const;
  bool IsDriveLetter() const;
  wchar_t FirstWChar() const;
  wchar_t LastWChar() const;

  // Narrow renditions (UTF-8 in every character set on this platform). Without a buffer the bytes live
  // in the body's scratch buffer until the next rendition, a swap or destruction.
  const char* Utf8(QvBuffer* buffer = nullptr);
  const char* Ansi(QvBuffer* buffer = nullptr) { return Utf8(buffer); }
  const char* Oem(QvBuffer* buffer = nullptr) { return Utf8(buffer); }
  // Writes the text as it stands into the caller's buffer (not resized); "" for a null body.
  const char* FillBuffer(CharSet cs, QvBuffer& buffer);
  int Utf8Length() const;
  int AnsiLength() const { return Utf8Length(); }
  int OemLength() const { return Utf8Length(); }
  int AsciizLength(CharSet cs) const;
  static wchar_t Unicode(char c, CharSet cs);
  static char SingleByteChar(wchar_t c, CharSet cs);
  char FirstChar(CharSet cs) const;
  char LastChar(CharSet cs) const;
  int MultiByteLength(const char* data, int n, CharSet cs) const;
  static void CreateUnicodeChars(wchar_t* out, const char* data, int n, CharSet cs);

  // Numbers.
  bool IsNumber() const;
  bool IsLargeNumber() const;
  int GetNumber() const;
  long long GetLargeNumber() const;

  // Formatting through the engine's printf dialect (see QvFormat.h). Throws std::bad_alloc for a
  // format that cannot be rendered (the body is unchanged).
  QvGutz& Sprintf(const wchar_t* format, va_list args);
  QvGutz& Sprintf(const QvGutz& format, va_list args);
  QvGutz& Sprintf(const char* format, va_list args);
  QvGutz& Sprintf(const QvLocale& locale, const wchar_t* format, va_list args);
  QvGutz& Sprintf(const QvLocale& locale, const QvGutz& format, va_list args);

  // Resource strings.
  QvGutz& LoadResourceString(void* module, unsigned int id);
  bool LoadResourceStringIfExists(void* module, unsigned int id);
  static QvGutz GetResourceString(void* module, unsigned int id, bool& continued, bool allowMissing);

  // Substrings and words.
  QvGutz Substr(unsigned long start, unsigned long count, wchar_t pad) const;
  QvGutz Substr(unsigned long start) const;
  QvGutz SubstrLess(unsigned long start, unsigned long count, wchar_t pad) const;
  QvGutz SubstrLess(unsigned long start) const;
  QvGutz Left(unsigned long n, wchar_t pad) const;
  QvGutz Right(unsigned long n, wchar_t pad) const;
  QvGutz Center(unsigned long n, wchar_t pad) const;
  QvGutz Copies(unsigned long n) const;
  unsigned long Words() const;
  QvGutz Word(unsigned long n) const;
  QvGutz SubWord(unsigned long n, unsigned long k) const;
  unsigned long WordIndex(unsigned long n) const;
  unsigned long WordLength(unsigned long n) const;
  int WordPos(const QvGutz& phrase, unsigned long start) const;
  QvGutz& DelWord(unsigned long n, unsigned long k);
  QvGutz& Space(unsigned long n, wchar_t pad);
  bool BeforeAfter(QvGutz& after, wchar_t delim, DelimStatus status);
  QvGutz& Reverse();

 private:
  // Makes this (fresh or released) body hold n unset characters plus terminator; returns them.
  wchar_t* Init(size_t n);
  void Release();
  static void DropBlock(wchar_t* chars);
  // Takes t's text (not its scratch buffer); t gets this body's old text.
  void TakeText(QvGutz& t);
  // Shortens a text in place to n characters (n <= length), moving 12 or fewer inline.
  void Truncate(size_t n);
  // Replaces del characters at pos by a then b; the pieces may point into this body's own text.
  void Splice(size_t pos, size_t del, const wchar_t* a, size_t na, const wchar_t* b = nullptr, size_t nb = 0);
  bool InlineText() const { return chars_ == inline_; }
  bool HeapText() const { return chars_ != nullptr && chars_ != inline_; }

  uint64_t length_ = 0;
  std::string scratch_;
  wchar_t* chars_ = nullptr;
  wchar_t inline_[kInlineChars + 1];
};

QvGutz operator+(const QvGutz& a, const QvGutz& b);
QvGutz operator+(const wchar_t* a, const QvGutz& b);
QvGutz operator+(wchar_t a, const QvGutz& b);
QvGutz operator+(const char* a, const QvGutz& b);
QvGutz operator+(char a, const QvGutz& b);
QvGutz operator*(const QvGutz& a, const QvGutz& b);
QvGutz operator/(const QvGutz& a, const QvGutz& b);

int gutzcmp(const QvGutz& a, const QvGutz& b);
int gutzncmp(const QvGutz& a, const QvGutz& b, unsigned long n);
int gutzicmp(const QvGutz& a, const QvGutz& b);
int gutznicmp(const QvGutz& a, const QvGutz& b, unsigned long n);

// The file-name order: characters match when equal, both separators, or equal in lower case; the
// result is lower(a) - lower(b) at the first pair that does not match.
int fstr_wcscmp(const wchar_t* a, const wchar_t* b);
int fstr_wcsncmp(const wchar_t* a, const wchar_t* b, unsigned long n);
const wchar_t* fstr_wcsstr(const wchar_t* text, const wchar_t* pattern);
int fstr_wcscmp(const QvGutz& a, const QvGutz& b);
int fstr_wcsncmp(const QvGutz& a, const QvGutz& b, unsigned long n);

// First occurrence of c, or of its other case when it is a letter, within n characters.
const wchar_t* wmemichr(const wchar_t* s, wchar_t c, unsigned long n);
wchar_t get_other_case(wchar_t c);

// Narrow form of the first n characters with a terminator into out.
void convert_wide_char_to_single_byte(char* out, unsigned long outSize, const wchar_t* text, unsigned long n,
                                      CharSet cs);
int code_page_from_charset(CharSet cs);

bool flush_string_cache();
bool turn_cache_on();
bool turn_cache_off();

}  // namespace QvLib
