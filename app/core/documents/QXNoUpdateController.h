// The notice that an edited file will not be written back into the archive: one text and a button.
// Shown as a sheet on the document's window; closing it ends the sheet (or the modal run) with 1 and
// tells the delegate.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace quova {

class QXZipArchive;

class QXNoUpdateController : public QDialog {
  Q_OBJECT
 public:
  using Delegate = std::function<void(QXNoUpdateController* controller, int code)>;

  explicit QXNoUpdateController(QWidget* parent = nullptr);
  void setText(const QString& text);
  QLabel* alertText() const { return alertText_; }
  QPushButton* closeButton() const { return close_; }
  void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }
  // Main thread.
  void showSheetModalForArchive(QXZipArchive* archive);
  void cancelClicked();

 private:
  QLabel* alertText_;
  QPushButton* close_;
  Delegate delegate_;
};

}  // namespace quova
