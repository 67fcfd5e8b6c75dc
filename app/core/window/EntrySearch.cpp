// The matcher walks pattern and text once, remembering the last "*" to fall back to: linear in
// practice, and no text can make it build or run a regular expression.
#include "core/window/EntrySearch.h"

namespace quova::views {

namespace {
bool same(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }
}  // namespace

bool wildcardMatch(const QString& pattern, const QString& text) {
  qsizetype p = 0, t = 0, star = -1, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

EntrySearch::EntrySearch(const QString& folderPath, const QString& typed)
    : folder_(folderPath == "/" ? QString() : folderPath), typed_(typed), pattern_("*" + typed + "*") {}

bool EntrySearch::matches(const QString& path, const QString& name) const {
  if (!path.startsWith(folder_) || path == folder_) return false;
  return wildcardMatch(pattern_, name);
}

}  // namespace quova::views
