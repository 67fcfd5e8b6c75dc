// The operations QvString and FidString share. Each handle owns exactly one QvGutz body object of its
// own (made with the body's pooled allocator); copies share the character block inside the bodies
// (copy on write, atomic counts), so handles may be copied and destroyed on different threads while a
// single handle stays with one thread. A moved-from handle has no body and may only be destroyed or
// assigned to. Almost every operation forwards to the body operation of the same name (QvGutz.h);
// editing operations return the handle, operations that make a new text return a new handle.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

namespace QvLib {

// Owns the body and knows nothing of the concrete string class, so operations can take a QvString
// or a FidString through the same parameter type. Constructors and destructor are protected:
// handles are made and destroyed only as part of a derived class.
class QvStringHandle {
 public:
  // Dereferences without a test, so the handle must still have its body.
  const QvGutz& Gutz() const { return *g_; }
  QvGutz& Gutz() { return *g_; }

 protected:
  // Even a default string allocates a body, which is why the forwarding operations can use g_
  // without checking it.
  QvStringHandle() : g_(new QvGutz()) {}
  // Takes ownership: g must come from new and belong to no other handle, because the destructor
  // deletes it.
  explicit QvStringHandle(QvGutz* g) : g_(g) {}
  // Makes a second body object instead of sharing the pointer; with a shared pointer both
  // destructors would delete the same body.
  QvStringHandle(const QvStringHandle& o) : g_(new QvGutz(*o.g_)) {}
  // Only the pointer moves, so nothing is allocated. The source is left with null, which its
  // destructor can delete harmlessly.
  QvStringHandle(QvStringHandle&& o) noexcept : g_(std::exchange(o.g_, nullptr)) {}
  ~QvStringHandle() { delete g_; }
  // Assigns into the body this handle already has, so g_ keeps its value and only the content
  // changes.
  void AssignFrom(const QvStringHandle& o) {
    if (this != &o) *g_ = *o.g_;
  }
  void MoveFrom(QvStringHandle&& o) noexcept {
    // Without this test a self-move would delete the body and then store the dangling pointer
    // again.
    if (this != &o) {
      delete g_;
      g_ = std::exchange(o.g_, nullptr);
    }
  }

  // Null only after the handle has been moved from.
  QvGutz* g_;
};

// D is the concrete string class deriving from this template, so editing calls can return D& and
// be chained without losing the type. D needs a default constructor, for Mid and Format, and a
// constructor that takes ownership of a QvGutz pointer, for the operations that make new strings.
template <class D>
class QvStringBase : public QvStringHandle {
 public:
  // ---- state ----
  bool IsInitialized() const { return g_->IsInitialized(); }
  bool IsEmpty() const { return g_->IsEmpty(); }
  bool HasValue() const { return g_->HasValue(); }
  unsigned long Length() const { return g_->Length(); }
  unsigned long Size() const { return g_->Size(); }
  D& MakeEmpty() { g_->MakeEmpty(); return Self(); }
  // Uninitialized is not the same as empty: afterwards Ucode gives null, while c_str still gives
  // an empty text.
  D& MakeUninitialized() { g_->MakeUninitialized(); return Self(); }
  // The bodies exchange their content; each handle keeps its own body object.
  void Swap(D& other) { g_->Swap(*other.g_); }
  const wchar_t* Ucode() const { return g_->Ucode(); }  // null for a null string
  const wchar_t* c_str() const { return g_->Ucode() ? g_->Ucode() : L""; }  // never null
  // Copies by length and not up to the first NUL, so embedded NUL characters survive. For a null
  // string it relies on Length being 0, since c_str then points at an empty literal.
  std::wstring ToWstring() const { return std::wstring(c_str(), Length()); }
  // Gives null for a null string, so a receiver that needs text should be passed c_str() instead.
  // The conversion is not applied to arguments matched by an ellipsis: Sprintf arguments need an
  // explicit Ucode() or c_str().
  operator const wchar_t*() const { return g_->Ucode(); }  // NOLINT: the engine passes strings this way
  // Any negative index becomes the largest unsigned long, which lies past the end of the text, and
  // the body decides what that gives. The int overload also keeps s[0] unambiguous; with the
  // unsigned one alone, it would compete with subscripting the pointer from the wchar_t
  // conversion.
  wchar_t operator[](int i) const { return i < 0 ? (*g_)[~0UL] : (*g_)[static_cast<unsigned long>(i)]; }
  wchar_t operator[](unsigned long i) const { return (*g_)[i]; }
  D& ResizeFromStrlen() { g_->ResizeFromStrlen(); return Self(); }

  // ---- character tests ----
  bool IsAlphabetic() const { return g_->IsAlphabetic(); }
  bool IsAlphaNumeric() const { return g_->IsAlphaNumeric(); }
  bool IsLowercase() const { return g_->IsLowercase(); }
  bool IsUppercase() const { return g_->IsUppercase(); }
  bool HasNoUppercase() const { return g_->HasNoUppercase(); }
  bool HasNoLowercase() const { return g_->HasNoLowercase(); }
  bool HasBlanks() const { return g_->HasBlanks(); }
  bool IsQuoted() const { return g_->IsQuoted(); }
  bool IsInternational() const { return g_->IsInternational(); }
  bool HasChar(wchar_t c) const { return g_->HasChar(c); }
  bool HasChar(char c, CharSet cs = kCharSetUtf8) const { return g_->HasChar(c, cs); }
  bool HasChar(const wchar_t* list) const { return g_->HasChar(list); }
  bool HasChar(const char* list, CharSet cs = kCharSetUtf8) const { return g_->HasChar(list, cs); }
  char FirstChar(CharSet cs = kCharSetUtf8) const { return g_->FirstChar(cs); }
  char LastChar(CharSet cs = kCharSetUtf8) const { return g_->LastChar(cs); }
  wchar_t FirstWChar() const { return g_->FirstWChar(); }
  wchar_t LastWChar() const { return g_->LastWChar(); }

  // ---- narrow renditions (UTF-8; valid until the next rendition of this string) ----
  const char* Utf8(QvBuffer* buffer = nullptr) const { return g_->Utf8(buffer); }
  // Ansi and Oem return the same UTF-8 rendition as Utf8, whatever their names suggest. Without a
  // buffer of its own, a call to one therefore ends the validity of a pointer obtained from
  // another.
  const char* Ansi(QvBuffer* buffer = nullptr) const { return g_->Utf8(buffer); }
  const char* Oem(QvBuffer* buffer = nullptr) const { return g_->Utf8(buffer); }
  int Utf8Length() const { return g_->Utf8Length(); }
  // Both return the UTF-8 length, so they agree with the text that Ansi and Oem hand out.
  int AnsiLength() const { return g_->Utf8Length(); }
  int OemLength() const { return g_->Utf8Length(); }

  // ---- editing ----
  D& Uppercase() { g_->Uppercase(); return Self(); }
  D& Lowercase() { g_->Lowercase(); return Self(); }
  D& UpperLowerString(bool enable, bool onlyWithoutLower, bool keepFirst) {
    g_->UpperLowerString(enable, onlyWithoutLower, keepFirst);
    return Self();
  }
  D& AddQuotes() { g_->AddQuotes(); return Self(); }
  D& RemoveQuotes() { g_->RemoveQuotes(); return Self(); }
  D& StripFirstChar() { g_->StripFirstChar(); return Self(); }
  D& StripLastChar() { g_->StripLastChar(); return Self(); }
  D& StripLeadingBlanks() { g_->StripLeadingBlanks(); return Self(); }
  D& StripTrailingBlanks() { g_->StripTrailingBlanks(); return Self(); }
  D& StripTrailingHighSurrogate() { g_->StripTrailingHighSurrogate(); return Self(); }
  D& StripLeadingLowSurrogate() { g_->StripLeadingLowSurrogate(); return Self(); }
  D& TranslateChar(wchar_t from, wchar_t to) { g_->TranslateChar(from, to); return Self(); }
  D& TranslateChar(char from, char to, CharSet cs = kCharSetUtf8) { g_->TranslateChar(from, to, cs); return Self(); }
  D& Translate(const wchar_t* from, const wchar_t* to) { g_->Translate(from, to); return Self(); }
  D& Translate(const char* from, const char* to, CharSet cs = kCharSetUtf8) {
    g_->Translate(from, to, cs);
    return Self();
  }
  // Returns the body's answer instead of the handle, so it cannot be chained; after is written
  // through its own body and needs to have one.
  bool BeforeAfter(D& after, wchar_t delim, DelimStatus status) { return g_->BeforeAfter(*after.g_, delim, status); }
  D& SetAt(unsigned long i, wchar_t c) { g_->SetAt(i, c); return Self(); }
  D& SetAt(unsigned long i, char c, CharSet cs = kCharSetUtf8) { g_->SetAt(i, c, cs); return Self(); }
  // A string argument binds to this overload rather than to the wchar_t one, because conversion to
  // a base class outranks a user-defined conversion. The body thus gets the whole string object
  // and need not look for a terminating NUL.
  D& Insert(unsigned long pos, const QvStringHandle& s) { g_->Insert(pos, s.Gutz()); return Self(); }
  D& Insert(unsigned long pos, const wchar_t* text) { g_->Insert(pos, text); return Self(); }
  D& Insert(unsigned long pos, const wchar_t* text, unsigned long n) { g_->Insert(pos, text, n); return Self(); }
  D& Insert(unsigned long pos, wchar_t c) { g_->Insert(pos, c); return Self(); }
  D& Insert(unsigned long pos, const char* text, CharSet cs = kCharSetUtf8) { g_->Insert(pos, text, cs); return Self(); }
  D& Insert(unsigned long pos, char c, CharSet cs = kCharSetUtf8) { g_->Insert(pos, c, cs); return Self(); }
  D& Erase() { g_->Erase(); return Self(); }
  D& Erase(unsigned long n) { g_->Erase(n); return Self(); }
  D& Erase(unsigned long first, unsigned long end) { g_->Erase(first, end); return Self(); }
  D& Replace(unsigned long first, unsigned long last, const QvStringHandle& s) {
    g_->Replace(first, last, s.Gutz());
    return Self();
  }
  D& Replace(unsigned long first, unsigned long last, const wchar_t* text) { g_->Replace(first, last, text); return Self(); }
  D& Replace(unsigned long first, unsigned long last, const wchar_t* text, unsigned long n) {
    g_->Replace(first, last, text, n);
    return Self();
  }
  D& Replace(unsigned long first, unsigned long last, wchar_t c) { g_->Replace(first, last, c); return Self(); }
  D& Replace(unsigned long first, unsigned long last, const char* text, CharSet cs = kCharSetUtf8) {
    g_->Replace(first, last, text, cs);
    return Self();
  }
  D& Change(const QvStringHandle& find, const QvStringHandle& repl) { g_->Change(find.Gutz(), repl.Gutz()); return Self(); }
  D& Change(const wchar_t* find, const wchar_t* repl) { g_->Change(find, repl); return Self(); }
  D& Change(const wchar_t* find, unsigned long nf, const wchar_t* repl, unsigned long nr) {
    g_->Change(find, nf, repl, nr);
    return Self();
  }
  D& Change(wchar_t find, wchar_t repl) { g_->Change(find, repl); return Self(); }
  D& Change(wchar_t find, const wchar_t* repl) { g_->Change(find, repl); return Self(); }
  D& Change(const wchar_t* find, wchar_t repl) { g_->Change(find, repl); return Self(); }
  D& Reverse() { g_->Reverse(); return Self(); }
  D& Space(unsigned long n = 1, wchar_t pad = L' ') { g_->Space(n, pad); return Self(); }
  // Negative arguments are raised to 0 before the cast; otherwise -1 would turn into the largest
  // unsigned long and act as a huge word number or count.
  D& DelWord(int n, int k) {
    g_->DelWord(static_cast<unsigned long>(n < 0 ? 0 : n), static_cast<unsigned long>(k < 0 ? 0 : k));
    return Self();
  }

  // ---- appending ----
  D& operator+=(const QvStringHandle& s) { g_->Concat(s.Gutz()); return Self(); }
  D& operator+=(const wchar_t* text) { *g_ += text; return Self(); }
  D& operator+=(wchar_t c) { *g_ += c; return Self(); }
  D& operator+=(const char* text) { *g_ += text; return Self(); }
  D& operator+=(char c) { *g_ += c; return Self(); }
  D& Concat(const QvStringHandle& s) { g_->Concat(s.Gutz()); return Self(); }
  D& Concat(const wchar_t* text) { g_->Concat(text); return Self(); }
  D& Concat(const wchar_t* text, unsigned long n) { g_->Concat(text, n); return Self(); }
  D& Concat(const char* text, CharSet cs = kCharSetUtf8) { g_->Concat(text, cs); return Self(); }
  // Has no default for cs: the call with a length has to name its character set, which keeps it
  // apart from the overload above.
  D& Concat(const char* text, unsigned long n, CharSet cs) { g_->Concat(text, n, cs); return Self(); }

  // ---- new strings ----
  D Substr(unsigned long start) const { return D(new QvGutz(g_->Substr(start))); }
  D Substr(unsigned long start, unsigned long count, wchar_t pad = L' ') const {
    return D(new QvGutz(g_->Substr(start, count, pad)));
  }
  // A narrow pad character is widened with its character set first, so the body works with wide
  // characters only.
  D Substr(unsigned long start, unsigned long count, char pad, CharSet cs = kCharSetUtf8) const {
    return D(new QvGutz(g_->Substr(start, count, QvGutz::Unicode(pad, cs))));
  }
  D SubstrLess(unsigned long start) const { return D(new QvGutz(g_->SubstrLess(start))); }
  D SubstrLess(unsigned long start, unsigned long count, wchar_t pad = L' ') const {
    return D(new QvGutz(g_->SubstrLess(start, count, pad)));
  }
  D Left(unsigned long n, wchar_t pad = L' ') const { return D(new QvGutz(g_->Left(n, pad))); }
  D Right(unsigned long n, wchar_t pad = L' ') const { return D(new QvGutz(g_->Right(n, pad))); }
  // Clips where Substr with a count would take a pad character: with length 5, Mid(3, 10) asks
  // Substr for 2 characters.
  D Mid(unsigned long start, unsigned long count) const {
    unsigned long len = Length();
    // This test also keeps len - start below from wrapping round.
    if (start >= len) return D();
    // count is compared with what is left, not start + count with len, because that sum could
    // overflow for a very large count.
    return Substr(start, count < len - start ? count : len - start);
  }
  D Center(unsigned long n, wchar_t pad = L' ') const { return D(new QvGutz(g_->Center(n, pad))); }
  D Copies(unsigned long n) const { return D(new QvGutz(g_->Copies(n))); }
  D Word(unsigned long n) const { return D(new QvGutz(g_->Word(n))); }
  D SubWord(unsigned long n, unsigned long k) const { return D(new QvGutz(g_->SubWord(n, k))); }
  int Words() const { return static_cast<int>(g_->Words()); }
  // The body takes unsigned word numbers; a negative n is passed as 0 and not as a huge number.
  // WordLength and the start of WordPos are treated in the same way.
  int WordIndex(int n) const { return static_cast<int>(g_->WordIndex(static_cast<unsigned long>(n < 0 ? 0 : n))); }
  int WordLength(int n) const { return static_cast<int>(g_->WordLength(static_cast<unsigned long>(n < 0 ? 0 : n))); }
  int WordPos(const QvStringHandle& phrase, int start = 0) const {
    return g_->WordPos(phrase.Gutz(), static_cast<unsigned long>(start < 0 ? 0 : start));
  }

  // ---- searching (exact unless named NoCase) ----
  int Find(const QvStringHandle& p, unsigned long start = 0) const { return g_->Find(p.Gutz(), start); }
  int Find(const wchar_t* p, unsigned long start = 0) const { return g_->Find(p, start); }
  int Find(const char* p, unsigned long start = 0, CharSet cs = kCharSetUtf8) const { return g_->Find(p, start, cs); }
  int Find(wchar_t c, unsigned long start = 0) const { return g_->Find(c, start); }
  int Find(char c, unsigned long start = 0, CharSet cs = kCharSetUtf8) const { return g_->Find(c, start, cs); }
  int FindNoCase(const QvStringHandle& p, unsigned long start = 0) const { return g_->FindNoCase(p.Gutz(), start); }
  int FindNoCase(const wchar_t* p, unsigned long start = 0) const { return g_->FindNoCase(p, start); }
  int FindNoCase(wchar_t c, unsigned long start = 0) const { return g_->FindNoCase(c, start); }
  // Backward searches default to the largest position where forward ones default to 0, so a call
  // without a start is not limited to part of the text.
  int FindLast(const QvStringHandle& p, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLast(p.Gutz(), start);
  }
  int FindLast(const wchar_t* p, unsigned long start = QvGutz::kMaxCount) const { return g_->FindLast(p, start); }
  int FindLast(wchar_t c, unsigned long start = QvGutz::kMaxCount) const { return g_->FindLast(c, start); }
  int FindLast(char c, unsigned long start = QvGutz::kMaxCount, CharSet cs = kCharSetUtf8) const {
    return g_->FindLast(c, start, cs);
  }
  int FindLastNoCase(const QvStringHandle& p, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLastNoCase(p.Gutz(), start);
  }
  int FindLastNoCase(const wchar_t* p, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLastNoCase(p, start);
  }
  int FindWord(const QvStringHandle& p, unsigned long start = 0) const { return g_->FindWord(p.Gutz(), start); }
  int FindWord(const wchar_t* p, unsigned long start = 0) const { return g_->FindWord(p, start); }
  int FindFirstOf(const wchar_t* set, unsigned long start = 0) const { return g_->FindFirstOf(set, start); }
  int FindFirstOf(const QvStringHandle& set, unsigned long start = 0) const { return g_->FindFirstOf(set.Gutz(), start); }
  int FindFirstNotOf(const wchar_t* set, unsigned long start = 0) const { return g_->FindFirstNotOf(set, start); }
  int FindFirstNotOf(const QvStringHandle& set, unsigned long start = 0) const {
    return g_->FindFirstNotOf(set.Gutz(), start);
  }
  int FindLastOf(const wchar_t* set, unsigned long start = QvGutz::kMaxCount) const { return g_->FindLastOf(set, start); }
  int FindLastOf(const QvStringHandle& set, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLastOf(set.Gutz(), start);
  }
  int FindLastNotOf(const wchar_t* set, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLastNotOf(set, start);
  }
  int FindLastNotOf(const QvStringHandle& set, unsigned long start = QvGutz::kMaxCount) const {
    return g_->FindLastNotOf(set.Gutz(), start);
  }
  // Taking a handle lets either string class be counted; the overload with a length serves text
  // that has no terminating NUL.
  int Count(const QvStringHandle& s) const { return g_->Count(s.Gutz()); }
  int Count(const wchar_t* text) const { return g_->Count(text); }
  int Count(const wchar_t* text, unsigned long n) const { return g_->Count(text, n); }
  int Count(wchar_t c) const { return g_->Count(c); }

  // ---- numbers ----
  bool IsNumber() const { return g_->IsNumber(); }
  bool IsLargeNumber() const { return g_->IsLargeNumber(); }
  int GetNumber() const { return g_->GetNumber(); }
  long long GetLargeNumber() const { return g_->GetLargeNumber(); }

  // ---- formatting (the engine's printf dialect, QvFormat.h) ----
  D& Sprintf(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // The body may throw while formatting. va_end must run before the exception leaves, and the
    // bare throw passes on the same exception object.
    try {
      g_->Sprintf(format, args);
    } catch (...) {
      va_end(args);
      throw;
    }
    va_end(args);
    return Self();
  }
  D& Sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
      g_->Sprintf(format, args);
    } catch (...) {
      va_end(args);
      throw;
    }
    va_end(args);
    return Self();
  }
  // A new string of the formatted text.
  static D Format(const wchar_t* format, ...) {
    D out;
    va_list args;
    va_start(args, format);
    try {
      out.g_->Sprintf(format, args);
    } catch (...) {
      va_end(args);
      throw;
    }
    va_end(args);
    return out;
  }
  // The caller starts and ends args here, so there is no va_end. An actual va_list selects this
  // overload because an exact match outranks the ellipsis; after the call args must not be read
  // again without a new va_start.
  D& Sprintf(const wchar_t* format, va_list args) { g_->Sprintf(format, args); return Self(); }
  D& Sprintf(const char* format, va_list args) { g_->Sprintf(format, args); return Self(); }

  // ---- resource strings ----
  D& LoadResourceString(unsigned int id) { g_->LoadResourceString(InstanceHandle(), id); return Self(); }
  D& LoadResourceString(int id);
  D& LoadResourceString(void* module, unsigned int id) { g_->LoadResourceString(module, id); return Self(); }
  bool LoadResourceStringIfExists(unsigned int id) { return g_->LoadResourceStringIfExists(InstanceHandle(), id); }
  // A negative id is answered with false before the cast, which would turn -1 into 4294967295, a
  // different and valid-looking id.
  bool LoadResourceStringIfExists(int id) { return id >= 0 && LoadResourceStringIfExists(static_cast<unsigned int>(id)); }
  bool LoadResourceStringIfExists(void* module, unsigned int id) { return g_->LoadResourceStringIfExists(module, id); }

 protected:
  using QvStringHandle::QvStringHandle;
  // The cast is valid because D derives from this very QvStringBase<D>; instantiating the template
  // with an unrelated class would break it.
  D& Self() { return static_cast<D&>(*this); }
  static void* InstanceHandle();
};

// QvString::GetInstanceHandle(): the module resource strings are looked up in.
void* QvStringInstanceHandle();

// Goes through a free function because QvString.h includes this header, so QvString is not yet
// defined here and its static member cannot be named.
template <class D>
void* QvStringBase<D>::InstanceHandle() {
  return QvStringInstanceHandle();
}

template <class D>
D& QvStringBase<D>::LoadResourceString(int id) {
  // A negative id is reported and leaves the current text as it was, so the caller cannot tell
  // from the result that nothing was loaded.
  if (id < 0) {
    _qvlib_assert(L"src/QvLib/Src/QvString", 976);
    return Self();
  }
  // The cast selects the unsigned overload; without it this method would call itself without end.
  return LoadResourceString(static_cast<unsigned int>(id));
}

}  // namespace QvLib
