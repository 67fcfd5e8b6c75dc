// The archive pane's search: the entries below the folder shown whose name matches the typed text. The
// folder is an exact prefix of the entry's path; the text is a case-insensitive pattern in which "*"
// stands for any run of characters and "?" for one character, looked for anywhere in the name. The
// text is never turned into a regular expression.
#pragma once

#include <QString>

namespace quova::views {

// Whether `text` matches `pattern` whole ("*" and "?" as wildcards, other characters literally,
// letters compared without case).
bool wildcardMatch(const QString& pattern, const QString& text);

class EntrySearch {
 public:
  // `folderPath`: the folder's path with its "/" ("" for the whole archive).
  EntrySearch(const QString& folderPath, const QString& typed);
  bool isEmpty() const { return typed_.isEmpty(); }
  // `path`: the entry's path inside the archive; `name`: its display name.
  bool matches(const QString& path, const QString& name) const;

 private:
  QString folder_;
  QString typed_;
  QString pattern_;
};

}  // namespace quova::views
