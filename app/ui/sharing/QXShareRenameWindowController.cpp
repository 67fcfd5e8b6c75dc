// The extension is what follows the last "." of the last path component, as the file system shows it.
#include "ui/sharing/QXShareRenameWindowController.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/sharing/ShareNames.h"
#include "platform/Prompter.h"

namespace quova {

// Asks for the name a file is shared under, with the extension shown beside the field and not
// editable. setFileName() splits the name into two parts, typing changes only the first, and the
// static helper runs the whole path from suggested name to copied file.
QXShareRenameWindowController::QXShareRenameWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("ShareRenameWindow");
  setWindowTitle(tr("Name the File"));
  setMinimumWidth(420);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("The file is shared under this name:"), this);
  layout->addWidget(text);
  auto* row = new QHBoxLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("fileNameField");
  // textEdited comes only from typing, so the setText() in setFileName() does not come back
  // through controlTextDidChange().
  connect(name_, &QLineEdit::textEdited, this, &QXShareRenameWindowController::controlTextDidChange);
  ext_ = new QLabel(this);
  ext_->setTextFormat(Qt::PlainText);
  ext_->setObjectName("fileExtensionField");
  row->addWidget(name_, 1);
  row->addWidget(ext_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  // Keeps Enter on Continue; an auto-default button would take it over while it has the focus.
  cancel->setAutoDefault(false);
  continue_ = new QPushButton(tr("Continue"), this);
  continue_->setObjectName("continueButton");
  continue_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, [this] { done(1); });
  connect(continue_, &QPushButton::clicked, this, [this] { done(0); });
  buttons->addWidget(cancel);
  buttons->addWidget(continue_);
  layout->addLayout(buttons);
}

// Folders are dropped first, then the last suffix with its dot: docs/a.tar.gz gives "a.tar" and
// ".gz". Without a suffix the whole name goes into the field.
void QXShareRenameWindowController::setFileName(const QString& name) {
  const QFileInfo info(QFileInfo(name).fileName());
  const QString suffix = info.suffix();
  fileNameWithoutExt_ = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
  fileExt_ = suffix.isEmpty() ? QString() : "." + suffix;
  name_->setText(fileNameWithoutExt_);
  ext_->setText(fileExt_);
}

int QXShareRenameWindowController::showModalWithFileName(const QString& name) {
  setFileName(name);
  continue_->setDefault(true);
  const int code = Prompter::shared().runDialog(this);
  hide();
  return code == 0 ? 0 : 1;
}

// An empty result means the user did not continue, and then no copy is requested.
QString QXShareRenameWindowController::makeUserDefineFileNameForShareWithOrignalPath(const QString& path) {
  QXShareRenameWindowController window;
  if (window.showModalWithFileName(ShareNames::suggestedShareName(QFileInfo(path).fileName())) != 0) return {};
  return ShareNames::copyForShare(path, window.newFileName());
}

// A path separator is not taken into the name: typing a/b leaves "a", the last text accepted.
void QXShareRenameWindowController::controlTextDidChange(const QString& text) {
  if (text.contains('/') || text.contains('\\')) return;
  fileNameWithoutExt_ = text;
}

}  // namespace quova
