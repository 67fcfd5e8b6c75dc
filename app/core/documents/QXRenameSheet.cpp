// The sheet runs window-modal on the document's window through the prompter.
#include "core/documents/QXRenameSheet.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/EntryNameRules.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Beep.h"
#include "platform/Prompter.h"

namespace quova {

QXRenameSheet::QXRenameSheet(bool renameForBurn, QWidget* parent) : QDialog(parent), forBurn_(renameForBurn) {
  setObjectName(renameForBurn ? "renameForBurnSheet" : "renameSheet");
  setWindowTitle(tr("Rename"));
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(tr("Enter a name for the disc:"), this);
  title_->setVisible(renameForBurn);
  layout->addWidget(title_);
  auto* row = new QHBoxLayout;
  auto* name = new QLabel(tr("Name:"), this);
  row->addWidget(name);
  field_ = new QLineEdit(this);
  field_->setObjectName("fileNameField");
  name->setBuddy(field_);
  field_->setMinimumWidth(260);
  row->addWidget(field_, 1);
  extension_ = new QLabel(this);
  extension_->setObjectName("archiveNameExtensionLabel");
  extension_->setTextFormat(Qt::PlainText);
  row->addWidget(extension_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  ok_ = buttons->addButton(renameForBurn ? tr("Continue") : tr("OK"), QDialogButtonBox::AcceptRole);
  ok_->setDefault(true);
  layout->addWidget(buttons);
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = EntryNameRules::typedName(text);
    if (clean != text) {
      const int at = field_->cursorPosition();
      field_->setText(clean);
      field_->setCursorPosition(at);
    }
  });
  connect(ok_, &QPushButton::clicked, this, &QXRenameSheet::renameClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXRenameSheet::cancelClicked);
}

void QXRenameSheet::beginSheetModalForArchive(QXZipArchive* archive, const EntryPtr& entry) {
  prepareForArchive(archive, entry);
  begin(archive);
}

void QXRenameSheet::beginSheetModalForArchive(QXZipArchive* archive) {
  prepareForArchive(archive);
  begin(archive);
}

void QXRenameSheet::prepareForArchive(QXZipArchive* archive, const EntryPtr& entry) {
  (void)archive;
  entry_ = entry;
  oldName_.clear();
  extension_->clear();
  field_->setText(entry ? EntryNameRules::nameWithoutExtension(entry->filename()) : QString());
}

void QXRenameSheet::prepareForArchive(QXZipArchive* archive) {
  entry_.reset();
  oldName_ = archive ? archive->filePath() : QString();
  const QString display = archive ? QFileInfo(archive->filePath()).fileName() : QString();
  const QString ext = EntryNameRules::extensionOf(display);
  extension_->setText(ext.isEmpty() ? QString() : "." + ext);
  field_->setText(EntryNameRules::nameWithoutExtension(display));
}

void QXRenameSheet::begin(QXZipArchive* archive) {
  field_->selectAll();
  field_->setFocus();
  Prompter::shared().beginDialogSheet(archive ? archive->windowForSheet() : nullptr, this,
                                      [this](int code) { renameSheetDidEnd(code); });
}

void QXRenameSheet::renameClicked() {
  if (EntryNameRules::isDotName(field_->text())) {
    Beep::beep();
    return;
  }
  done(QDialog::Accepted);
}

void QXRenameSheet::cancelClicked() { done(QDialog::Rejected); }

void QXRenameSheet::renameSheetDidEnd(int returnCode) {
  returnCode_ = returnCode == QDialog::Accepted ? 1 : 0;
  const QString typed = EntryNameRules::typedName(field_->text());
  if (typed.isEmpty()) return;
  if (returnCode_ == 1 && EntryNameRules::isDotName(typed)) return;
  // The burn form goes on with the name kept: the burn follows it.
  if (!forBurn_ && !oldName_.isEmpty() && EntryNameRules::renameSheetTarget({}, typed, oldName_).isEmpty()) return;
  renameFile(typed);
}

void QXRenameSheet::renameFile(const QString& name) {
  if (entry_) {
    targetPath_ = EntryNameRules::getNewPath(entry_->path(), name);
    if (targetPath_ == entry_->path()) return;
  } else {
    targetPath_ = name;
  }
  if (!delegate_) return;
  if (forBurn_) delegate_->renameToBurnSheetEnded(targetPath_, returnCode_);
  else delegate_->renameSheetEnded(targetPath_, returnCode_, entry_);
}

}  // namespace quova
