// The wizard's job summary view: read-only plain text, one block a line with the headings in bold, so
// that only the lines in view are laid out however many items the job lists. It is filled again only
// when the summary changed.
#pragma once

#include <QPlainTextEdit>

#include "core/backup/BackupReviewText.h"

namespace quova {

class BackupReviewView final : public QPlainTextEdit {
 public:
  explicit BackupReviewView(QWidget* parent = nullptr);
  // Shows the summary; false when it is the one already shown.
  bool showReview(const BackupReviewText& review);

 private:
  QString text_;
  QList<QPair<int, int>> bold_;
};

}  // namespace quova
