// The summary's bold ranges become character formats over the plain text; a line break is one
// position in the text as in the document, so the ranges keep their places.
#include "ui/backup/BackupReviewView.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace quova {

BackupReviewView::BackupReviewView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool BackupReviewView::showReview(const BackupReviewText& review) {
  if (review.text == text_ && review.bold == bold_ && !document()->isEmpty()) return false;
  text_ = review.text;
  bold_ = review.bold;
  setPlainText(text_);
  QTextCharFormat strong;
  strong.setFontWeight(QFont::Bold);
  QTextCursor cursor(document());
  for (const auto& [start, length] : bold_) {
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(strong);
  }
  return true;
}

}  // namespace quova
