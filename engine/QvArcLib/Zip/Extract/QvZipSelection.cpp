// Member selection: the include finder, the include and exclude comparisons.
#include "QvArcLib/Zip/Extract/QvZipSelection.h"

#include <string>

#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"

namespace QvArcLib {

namespace {

// Decides whether a stored member name is picked by the include list and not taken out by an
// exclude. The constructor indexes the plain include names; Selects then runs Included and, only
// on a hit, Excluded. Both bring the stored name to the form the spec calls for, whole path or
// last component, before comparing. The rules are held by reference, so they must outlive the
// selection, and their includes must not change after construction.
bool HasSeparator(const std::wstring& s) { return s.find_first_of(L"/\\") != std::wstring::npos; }

std::wstring Slashes(std::wstring s) {
  for (wchar_t& c : s)
    if (c == L'\\') c = L'/';
  return s;
}

// The name and extension: what follows the last separator (a folder's trailing one ignored).
std::wstring LastComponent(const std::wstring& s) {
  // For "docs/sub/" end drops to 8, the search back from index 7 finds the slash at 4, and "sub"
  // is returned. A name of separators alone gives an empty string.
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == L'/' || s[end - 1] == L'\\')) --end;
  const size_t slash = s.find_last_of(L"/\\", end == 0 ? 0 : end - 1);
  const size_t begin = slash == std::wstring::npos || slash >= end ? 0 : slash + 1;
  return s.substr(begin, end - begin);
}

bool Matches(const std::wstring& name, const std::wstring& spec, bool pattern, bool caseInsensitive) {
  const QvLib::FidString n(name.c_str()), p(spec.c_str());
  return pattern ? ShrIsPatternMatch(n, p, caseInsensitive) : n == p;
}

}  // namespace

QvZipSelection::QvZipSelection(const QvZipSelectionRules& rules) : rules_(rules) {
  for (size_t k = 0; k < rules_.includes.size(); ++k) {
    const QvExtractFile& f = rules_.includes[k];
    if (f.wildcard || !f.name.IsInitialized()) continue;
    const std::wstring n = f.name.ToWstring();
    // emplace keeps an entry that is already there, so a name listed twice answers with its first
    // index.
    finder_.emplace(QvLib::FidString((WholePath(f.name) ? Slashes(n) : n).c_str()), static_cast<int>(k));
  }
}

bool QvZipSelection::WholePath(const QvLib::FidString& spec) const {
  return rules_.noPath || rules_.matchEntire || HasSeparator(spec.ToWstring());
}

bool QvZipSelection::Included(const QvLib::FidString& storedName, int& includeIndex) const {
  const std::wstring stored = storedName.ToWstring();
  const std::wstring whole = Slashes(stored), last = LastComponent(stored);
  for (size_t k = 0; k < rules_.includes.size(); ++k) {
    const QvExtractFile& f = rules_.includes[k];
    if (!f.name.IsInitialized()) continue;
    const bool wholePath = WholePath(f.name);
    const std::wstring& name = wholePath ? whole : last;
    const std::wstring spec = wholePath ? Slashes(f.name.ToWstring()) : f.name.ToWstring();
    if (!f.wildcard) {
      // The lookup covers the other plain includes too, so the index can differ from k: with
      // includes x.txt and a.txt, docs/a.txt hits while k is 0 and answers 1.
      auto it = finder_.find(QvLib::FidString(name.c_str()));
      if (it != finder_.end() && it->second != -1) {
        includeIndex = it->second;
        return true;
      }
    }
    if (Matches(name, spec, f.wildcard, rules_.caseInsensitive)) {
      includeIndex = static_cast<int>(k);
      return true;
    }
  }
  return false;
}

bool QvZipSelection::Excluded(const QvLib::FidString& storedName) const {
  const std::wstring stored = storedName.ToWstring();
  for (const QvLib::FidString& x : rules_.excludes) {
    if (!x.IsInitialized()) continue;
    const std::wstring spec = x.ToWstring();
    // Only the exclude's own separator counts here; noPath and matchEntire do not change how
    // excludes compare.
    const bool wholePath = HasSeparator(spec);
    const std::wstring name = wholePath ? Slashes(stored) : LastComponent(stored);
    if (Matches(name, wholePath ? Slashes(spec) : spec, x.HasChar(L"*?"), rules_.caseInsensitive)) return true;
  }
  return false;
}

bool QvZipSelection::Selects(const QvZipEntry& entry, int& includeIndex) const {
  includeIndex = -1;
  if (rules_.processAll) return true;
  // includeIndex may already be set when an exclude turns the answer to false, so it means
  // something only with a true result.
  return Included(entry.name, includeIndex) && !Excluded(entry.name);
}

}  // namespace QvArcLib
