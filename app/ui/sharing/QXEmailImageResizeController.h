// The photo-size sheet shown before an archive or chosen members are mailed, and the modal window of
// the script command that sets the default photo size: one size choice (0 leaves photos as they are,
// then the six sizes from the largest), Cancel (0) and Compose Message (1).
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace quova {

class QXEmailImageResizeController : public QDialog {
  Q_OBJECT

 public:
  explicit QXEmailImageResizeController(QWidget* parent = nullptr);

  // A sheet on the window; `dismissed` gets this controller and the code (0 Cancel, 1 Compose).
  void beginSheetModalForWindow(QWidget* window, std::function<void(QXEmailImageResizeController*, int)> dismissed);
  // Modal: true for Compose.
  bool chooseOptionsForImageResize();
  void cancelClicked();
  void composeClicked();

  int imageQualitySelectionIndex() const { return image_; }
  void setImageQualitySelectionIndex(int index);
  int returnCode() const { return returnCode_; }
  QString shareSource, shareType;

  QComboBox* sizePopup() const { return sizes_; }
  QPushButton* composeButton() const { return compose_; }

 private:
  int image_ = 0;
  int returnCode_ = 0;
  QComboBox* sizes_;
  QPushButton* compose_;
};

}  // namespace quova
