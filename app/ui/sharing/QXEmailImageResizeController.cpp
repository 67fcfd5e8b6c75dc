// Through the prompter, so tests answer it like any other sheet; the dialog's result is the code.
#include "ui/sharing/QXEmailImageResizeController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"

namespace quova {

// Builds the size sheet, whose pop-up index is the value callers read back. A pick goes through
// setImageQualitySelectionIndex(), which keeps image_ and the pop-up in step. The buttons end the
// dialog with 0 or 1, and both ways of showing it, as a sheet or modally, store that code in
// returnCode_.
QXEmailImageResizeController::QXEmailImageResizeController(QWidget* parent) : QDialog(parent) {
  setObjectName("EmailImageResizeSheet");
  setMinimumWidth(380);
  setWindowTitle(tr("Email"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("Photos in the e-mail can be made smaller first. Choose a size:"), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* form = new QFormLayout;
  sizes_ = new QComboBox(this);
  sizes_->setObjectName("imageSize");
  sizes_->addItems({tr("Full Size"), tr("Largest (2880 x 2304)"), tr("Larger (1920 x 1536)"), tr("Large (1280 x 1024)"),
                    tr("Medium (1024 x 768)"), tr("Small (800 x 600)"), tr("Smaller (640 x 480)")});
  connect(sizes_, QOverload<int>::of(&QComboBox::activated), this,
          &QXEmailImageResizeController::setImageQualitySelectionIndex);
  form->addRow(tr("Photo size:"), sizes_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancel");
  compose_ = new QPushButton(tr("Compose Message"), this);
  compose_->setObjectName("compose");
  compose_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QXEmailImageResizeController::cancelClicked);
  connect(compose_, &QPushButton::clicked, this, &QXEmailImageResizeController::composeClicked);
  buttons->addWidget(cancel);
  buttons->addWidget(compose_);
  layout->addLayout(buttons);
}

// The seven entries allow 0 to 6; another index is ignored and the earlier choice stays.
void QXEmailImageResizeController::setImageQualitySelectionIndex(int index) {
  if (index < 0 || index >= sizes_->count()) return;
  image_ = index;
  sizes_->setCurrentIndex(index);
}

// Returns the code through `dismissed`, and the stored function captures this, so the controller
// must live until the sheet is answered. returnCode_ is set before the call, so the callback can
// read it from the controller as well.
void QXEmailImageResizeController::beginSheetModalForWindow(
    QWidget* window, std::function<void(QXEmailImageResizeController*, int)> dismissed) {
  Prompter::shared().beginDialogSheet(window, this, [this, dismissed = std::move(dismissed)](int code) {
    returnCode_ = code == 1 ? 1 : 0;
    if (dismissed) dismissed(this, returnCode_);
  });
}

// Cancel does not put the size index back, so a caller should use the index only when this returns
// true.
bool QXEmailImageResizeController::chooseOptionsForImageResize() {
  const int code = Prompter::shared().runDialog(this);
  hide();
  returnCode_ = code == 1 ? 1 : 0;
  return returnCode_ == 1;
}

// The codes match QDialog's Rejected (0) and Accepted (1), so closing with Escape counts as
// Cancel.
void QXEmailImageResizeController::cancelClicked() { done(0); }
void QXEmailImageResizeController::composeClicked() { done(1); }

}  // namespace quova
