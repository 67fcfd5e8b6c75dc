// The counting run is kept apart from the rest of the name so that counting on is a carry walk over it.
#include "QvArcLib/7z/CSeqName.h"

#include <climits>
#include <cwctype>

namespace QvArcLib {

// Splits the first volume's name into a fixed part and a counting part, from which GetNextName
// derives the later names one by one. InitName has to succeed first, since it sets both parts and
// the counting style; on false they keep their old values. Qv7zVolumeNumber is independent of that
// state and reads a number off any name.
bool CSeqName::InitName(const std::wstring& name) {
  const size_t slash = name.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
  const std::wstring file = slash == std::wstring::npos ? name : name.substr(slash + 1);
  const size_t dot = file.rfind(L'.');
  const std::wstring prefix = dot == std::wstring::npos ? std::wstring() : file.substr(0, dot + 1);
  const std::wstring ext = dot == std::wstring::npos ? file : file.substr(dot + 1);
  if (ext.size() < 2) return false;
  const size_t n = ext.size();
  size_t run = 2;
  if (std::towupper(ext[n - 1]) == L'A' && std::towupper(ext[n - 2]) == L'A') {
    while (run < n && std::towupper(ext[n - run - 1]) == L'A') ++run;
    letters_ = true;
  } else if (ext[n - 2] == L'0' && ext[n - 1] == L'1') {
    while (run < n && ext[n - run - 1] == L'0') ++run;
    // The digits must fill the whole extension: "001" passes, while "a01" has a run of 2 in 3
    // characters and is refused.
    if (run != n) return false;
    letters_ = false;
  } else {
    return false;
  }
  unchanged_ = folder + prefix + ext.substr(0, n - run);
  changed_ = ext.substr(n - run);
  return true;
}

std::wstring CSeqName::GetNextName() {
  std::wstring next = changed_;
  for (size_t i = next.size(); i-- > 0;) {
    wchar_t& c = next[i];
    if (!letters_) {
      if (c == L'9') {
        c = L'0';
        // A carry out of the first digit widens the run: "999" becomes "000", then "1000".
        if (i == 0) next.insert(next.begin(), L'1');
        continue;
      }
      ++c;
      break;
    }
    if (c == L'Z' || c == L'z') {
      c = c == L'Z' ? L'A' : L'a';
      continue;
    }
    // The first letter never becomes Z within the run; Z moves to the fixed part and the run grows
    // by one: "x.YZ" is followed by "x.ZAAA".
    if (i == 0 && (c == L'Y' || c == L'y')) {
      const bool upper = c == L'Y';
      unchanged_ += upper ? L'Z' : L'z';
      next.assign(changed_.size() + 1, upper ? L'A' : L'a');
      break;
    }
    ++c;
    break;
  }
  changed_ = next;
  return unchanged_ + changed_;
}

int Qv7zVolumeNumber(const std::wstring& name) {
  if (name.empty()) return -1;
  size_t end = name.size();
  if (std::iswdigit(name[end - 1])) {
    size_t start = end;
    while (start > 0 && std::iswdigit(name[start - 1])) --start;
    long long value = 0;
    for (size_t i = start; i < end; ++i) {
      value = value * 10 + (name[i] - L'0');
      if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
  }
  long long value = 0;
  long long weight = 1;
  size_t i = end;
  while (i > 0) {
    const wchar_t c = static_cast<wchar_t>(std::towupper(name[i - 1]));
    if (c < L'A' || c > L'Z') break;
    value += (c - L'A') * weight;
    // Checked at each letter, so neither the sum nor the weight can overflow 64 bits.
    if (value >= INT_MAX || weight > INT_MAX) return INT_MAX;
    weight *= 26;
    --i;
  }
  if (i == end) return -1;
  return static_cast<int>(value + 1);
}

}  // namespace QvArcLib
