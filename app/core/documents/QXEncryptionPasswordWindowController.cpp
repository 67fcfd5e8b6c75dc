// A window-modal dialog stands for the sheet. The end handler checks the entries again, so a dialog
// ended some other way than by Zip never hands on an unconfirmed password.
#include "core/documents/QXEncryptionPasswordWindowController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"

namespace quova {

// Builds the password dialog and runs it as a sheet for one of two jobs. Each
// beginSheetModalForArchive stores what its job needs and calls begin(), which records the purpose
// and starts the sheet. Zip and Cancel end it with 1 or 0, and sheetDidEnd() turns a confirmed 1
// into the delegate call that fits the purpose. The job's data sits in single members that are
// read when the sheet ends, so one sheet must end before the next begins.
QXEncryptionPasswordWindowController::QXEncryptionPasswordWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("EncryptionPasswordWindow");
  setWindowTitle(localizedString("Encryption Password"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(localizedString("Enter a password to encrypt the files with."), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  fields_ = new PasswordFields(this);
  layout->addWidget(fields_);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(localizedString("Cancel"), QDialogButtonBox::RejectRole);
  cancel_->setObjectName("cancelButton");
  zip_ = buttons->addButton(localizedString("Zip"), QDialogButtonBox::AcceptRole);
  zip_->setObjectName("zipButton");
  zip_->setDefault(true);
  // The buttons act through their own slots: Zip may refuse, so the box's accepted() is not used.
  disconnect(buttons, nullptr, this, nullptr);
  connect(zip_, &QPushButton::clicked, this, &QXEncryptionPasswordWindowController::zipButtonClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXEncryptionPasswordWindowController::cancelButtonClicked);
  layout->addWidget(buttons);
}

void QXEncryptionPasswordWindowController::beginSheetModalForArchive(QXZipArchive* archive, const QStringList& files,
                                                                     const QString& basePath, int addWay) {
  addWay_ = addWay;
  files_ = files;
  basePath_ = basePath;
  begin(archive, Purpose::Files);
}

void QXEncryptionPasswordWindowController::beginSheetModalForArchive(QXZipArchive* archive, const QString& defaultPassword) {
  // An empty default leaves the entries of the last showing in place. A given one fills both, so
  // the pair already matches and Zip can be pressed at once.
  if (!defaultPassword.isEmpty()) {
    fields_->setPassword(defaultPassword);
    fields_->setVerifyPassword(defaultPassword);
  }
  begin(archive, Purpose::Archive);
}

void QXEncryptionPasswordWindowController::begin(QXZipArchive* archive, Purpose purpose) {
  archive_ = archive;
  purpose_ = purpose;
  fields_->setShowPassword(false);
  fields_->passwordField()->setFocus();
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  Prompter::shared().beginDialogSheet(window, this, [this](int code) { sheetDidEnd(code); });
}

void QXEncryptionPasswordWindowController::zipButtonClicked() {
  // On a mismatch the sheet simply stays open, so the user can correct the entries.
  if (!passwordsMatch()) return;
  done(1);
}

void QXEncryptionPasswordWindowController::cancelButtonClicked() { done(0); }

void QXEncryptionPasswordWindowController::sheetDidEnd(int code) {
  if (code != 1 || !passwordsMatch() || !delegate_) return;
  // archive_ is a QPointer, so an archive destroyed while the sheet was up reaches the delegate as
  // null.
  if (purpose_ == Purpose::Files)
    delegate_->encryptFilesWithArchive(archive_.data(), files_, basePath_, password(), addWay_);
  else
    delegate_->encryptForArchive(archive_.data(), password());
}

}  // namespace quova
