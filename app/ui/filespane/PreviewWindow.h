// The preview window of the files pane: one item at a time, an image scaled to the window, a PDF's
// first page, the first lines of a text file, or the item's icon; the arrow keys step through the
// items.
#pragma once

#include <QList>
#include <QWidget>

#include "core/filespane/QXExpandedPreviewOperation.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace quova {

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  static PreviewWindow& shared();
  explicit PreviewWindow(QWidget* parent = nullptr);
  void showItems(const QList<QXExpandedNodePreview>& items);
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  // What shows: "image", "text" or "icon".
  QString shownKind() const { return kind_; }
  QLabel* imageLabel() const { return image_; }
  QPlainTextEdit* textView() const { return text_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QList<QXExpandedNodePreview> items_;
  int current_ = 0;
  QString kind_;
  QStackedWidget* stack_;
  QLabel* image_;
  QPlainTextEdit* text_;
};

}  // namespace quova
