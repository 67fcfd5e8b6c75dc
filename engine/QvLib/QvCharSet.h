// Small value types that carry one converted text: UniString (wide, from narrow text), CharString
// (UTF-8, from wide, UTF-16 or UTF-32 text), and the platform path-style copies QvPortWString and
// QvPortString, in which every backslash becomes a slash. Every narrow character set is UTF-8 here.
#pragma once

#include <string>

#include "QvLib/QvUTF.h"

namespace QvLib {

class UniString {
 public:
  UniString() = default;
  UniString(const char* text, CharSet cs);
  int Length() const { return static_cast<int>(text_.size()); }
  operator const wchar_t*() const { return text_.c_str(); }  // NOLINT
  wchar_t operator[](int i) const;

 private:
  std::wstring text_;
};

class CharString {
 public:
  CharString() = default;
  CharString(const wchar_t* text, CharSet cs);
  CharString(const char16_t* text, CharSet cs);
  CharString(const char32_t* text, CharSet cs);
  int Length() const { return static_cast<int>(text_.size()); }
  operator const char*() const { return text_.c_str(); }  // NOLINT
  char operator[](int i) const;

 private:
  std::string text_;
};

class QvPortWString {
 public:
  QvPortWString() = default;
  explicit QvPortWString(const wchar_t* text);
  void ConvertToPreferredStyle();
  int Length() const { return static_cast<int>(text_.size()); }
  operator const wchar_t*() const { return text_.c_str(); }  // NOLINT
  wchar_t operator[](int i) const;

 private:
  std::wstring text_;
};

class QvPortString {
 public:
  QvPortString() = default;
  explicit QvPortString(const char* text);
  void ConvertToPreferredStyle();
  int Length() const { return static_cast<int>(text_.size()); }
  operator const char*() const { return text_.c_str(); }  // NOLINT
  char operator[](int i) const;

 private:
  std::string text_;
};

}  // namespace QvLib
