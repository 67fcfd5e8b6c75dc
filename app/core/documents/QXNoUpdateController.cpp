// The sheet's own end reports nothing: only the button does, after the dialog has closed.
#include "core/documents/QXNoUpdateController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"

namespace quova {

// Shows one message with an OK button. The caller sets the text and the delegate,
// showSheetModalForArchive hands the dialog to the Prompter, and a click on the button closes it
// and then calls the delegate.
QXNoUpdateController::QXNoUpdateController(QWidget* parent) : QDialog(parent) {
  setObjectName("NoUpdate");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  alertText_ = new QLabel(this);
  alertText_->setObjectName("alertText");
  // Plain text shows characters such as "<" as they are; the label's default would guess whether
  // the text is markup.
  alertText_->setTextFormat(Qt::PlainText);
  alertText_->setWordWrap(true);
  alertText_->setMinimumWidth(320);
  layout->addWidget(alertText_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  close_ = new QPushButton(localizedString("OK"), this);
  close_->setObjectName("cancelButton");
  close_->setDefault(true);
  row->addWidget(close_);
  layout->addLayout(row);
  connect(close_, &QPushButton::clicked, this, &QXNoUpdateController::cancelClicked);
}

void QXNoUpdateController::setText(const QString& text) { alertText_->setText(text); }

void QXNoUpdateController::showSheetModalForArchive(QXZipArchive* archive) {
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  Prompter::shared().beginDialogSheet(window, this, {});
}

void QXNoUpdateController::cancelClicked() {
  // Closing first means the delegate runs with this dialog already hidden, so it can put up
  // another one. Without a delegate the click just closes.
  done(1);
  if (delegate_) delegate_(this, 1);
}

}  // namespace quova
