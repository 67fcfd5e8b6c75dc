// QvZipNameIndex: the member-name lookup of a loaded archive. An open-addressing table of (hash of the
// folded name, member index); names compare as file names do (letter case ignored, "\" equal to "/"),
// and when two members share a name the first index stays. The table holds no names: a probe that
// meets an equal hash asks the caller to compare the two members' names.
#pragma once

#include <cstdint>
#include <cwctype>
#include <vector>

#include "QvLib/FidString.h"

namespace QvArcLib {

class QvZipNameIndex {
 public:
  static wchar_t Fold(wchar_t c) {
    if (c == L'\\') return L'/';
    if (c < 128) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }

  static uint64_t Hash(const QvLib::FidString& name) {
    const wchar_t* s = name.c_str();
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (unsigned long i = 0, n = name.Length(); i < n; ++i) h = (h ^ static_cast<uint32_t>(Fold(s[i]))) * 0x100000001B3ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h | 1;  // 0 marks a free slot
  }

  static bool Same(const QvLib::FidString& a, const QvLib::FidString& b) {
    unsigned long n = a.Length();
    if (n != b.Length()) return false;
    const wchar_t* x = a.c_str();
    const wchar_t* y = b.c_str();
    for (unsigned long i = 0; i < n; ++i)
      if (x[i] != y[i] && Fold(x[i]) != Fold(y[i])) return false;
    return true;
  }

  void Clear() {
    slots_.clear();
    used_ = 0;
  }
  void Reserve(size_t members) {
    if (members * 2 > slots_.size()) Grow(members * 2);
  }
  size_t Size() const { return used_; }

  // nameOf(index) gives a member's name. False when an equal name was already there.
  template <class NameOf>
  bool Insert(const QvLib::FidString& name, uint32_t index, NameOf&& nameOf) {
    if ((used_ + 1) * 2 > slots_.size()) Grow((used_ + 1) * 2);
    const uint64_t h = Hash(name);
    size_t mask = slots_.size() - 1;
    for (size_t i = (h >> 16) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.hash == 0) {
        s.hash = h;
        s.index = index;
        ++used_;
        return true;
      }
      if (s.hash == h && Same(nameOf(s.index), name)) return false;
    }
  }

  template <class NameOf>
  long long Find(const QvLib::FidString& name, NameOf&& nameOf) const {
    if (slots_.empty()) return -1;
    const uint64_t h = Hash(name);
    size_t mask = slots_.size() - 1;
    for (size_t i = (h >> 16) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.hash == 0) return -1;
      if (s.hash == h && Same(nameOf(s.index), name)) return s.index;
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t index = 0;
  };
  void Grow(size_t atLeast) {
    size_t cap = 16;
    while (cap < atLeast) cap <<= 1;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(cap, Slot{});
    for (const Slot& s : old) {
      if (s.hash == 0) continue;
      for (size_t i = (s.hash >> 16) & (cap - 1);; i = (i + 1) & (cap - 1))
        if (slots_[i].hash == 0) {
          slots_[i] = s;
          break;
        }
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace QvArcLib
