// CAsciiz: an owned narrow copy of a file name or string in a character set (all UTF-8 here), for
// header fields. There is no null state: a null text gives an empty copy.
#pragma once

#include <string>

#include "QvLib/FidString.h"

namespace QvLib {

class CAsciiz {
 public:
  CAsciiz() = default;
  CAsciiz(const char* text) { Set(text); }  // NOLINT
  CAsciiz(const char* text, unsigned long n) { Set(text, n); }
  CAsciiz(const FidString& text, CharSet cs) { Set(text, cs); }
  CAsciiz(const QvString& text, CharSet cs) { Set(text, cs); }

  void Set(const char* text);
  void Set(const char* text, unsigned long n);
  void Set(const FidString& text, CharSet cs);
  void Set(const QvString& text, CharSet cs);
  void Swap(CAsciiz& other) { bytes_.swap(other.bytes_); }

  bool IsNull() const { return false; }
  bool HasValue() const { return !bytes_.empty(); }
  const char* c_str() const { return bytes_.c_str(); }
  size_t Length() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace QvLib
