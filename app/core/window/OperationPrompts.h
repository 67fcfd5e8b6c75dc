// The replace, overwrite and retry windows as the view controller asks them, from any thread: each run
// answers the window's own button code (replace 0 Replace, 1 Don't Replace, 2 Stop; overwrite 0
// Overwrite, 1 Don't Overwrite, 2 Stop; retry 0 Skip, 1 Retry, 2 Stop). The widgets give the windows
// (WindowOperationPrompts); the controller keeps one set for the window's life.
#pragma once

#include <QString>

namespace quova {

class OperationPrompts {
 public:
  virtual ~OperationPrompts() = default;
  // The unzip question: only the detail text changes.
  virtual int runReplace(const QString& detail) = 0;
  // The add question; the apply-to-all box and Don't Replace show only in multiple-file mode.
  virtual int runReplace(const QString& title, const QString& caption, const QString& detail, bool multipleFileMode) = 0;
  virtual int runOverwrite(const QString& title, const QString& caption, const QString& detail) = 0;
  virtual int runRetry(const QString& title, const QString& caption, const QString& detail) = 0;
  // Whether the next questions are about one file (no apply-to-all).
  virtual void setSingleFileMode(bool single) = 0;
  // One window's mode: single-file mode hides its apply-to-all box (and the retry window's Skip); the
  // box is reset either way.
  enum class Kind { Replace, Overwrite, Retry };
  virtual void setDisplayMode(Kind kind, bool single) {
    if (kind == Kind::Replace) setSingleFileMode(single);
  }
};

}  // namespace quova
