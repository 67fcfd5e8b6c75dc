// A plain dialog: the prompter shows it as a sheet and answers it in tests.
#include "core/filespane/FileRenameSheet.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"

namespace quova {

// Turns a typed name into a target path and hands it to the delegate. The sheet and the in-place
// way both end in renameFile, which works on the item and return code stored before it runs: the
// sheet's callback sets the code itself, an in-place caller sets both first. Cancel takes the same
// route with code 0, so the delegate must look at the code before it renames anything.
FileRenameSheet::FileRenameSheet(QWidget* parent) : QDialog(parent) {
  setObjectName("renameSheet");
  setWindowTitle(tr("Rename"));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(tr("Enter a new name:"), this);
  layout->addWidget(name);
  field_ = new QLineEdit(this);
  field_->setObjectName("renameNameField");
  name->setBuddy(field_);
  field_->setMinimumWidth(320);
  layout->addWidget(field_);
  // textEdited fires for the user's typing only, so the setText below does not call this again.
  // Each replacement swaps one character for one, which keeps the saved cursor position valid.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = sanitized(text);
    if (clean == text) return;
    const int at = field_->cursorPosition();
    field_->setText(clean);
    field_->setCursorPosition(at);
  });
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  buttons->addButton(tr("Rename"), QDialogButtonBox::AcceptRole)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString FileRenameSheet::extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  // A dot at position 0 does not count: ".profile" has no extension, while "a.tar.gz" gives "gz".
  return dot > 0 ? name.mid(dot + 1) : QString();
}

QString FileRenameSheet::baseName(const QString& name) {
  const QString ext = extension(name);
  // With "name." the extension is empty, so the whole name stays, dot included.
  return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}

QString FileRenameSheet::sanitized(QString name) {
  name.replace('/', '-');
  name.replace('\\', '-');
  return name;
}

void FileRenameSheet::beginSheetModelToRenameFile(const NodePtr& item, QWidget* window) {
  if (!item) return;
  item_ = item;
  field_->setText(baseName(item->name()));
  field_->selectAll();
  // The answer may come after the sheet is destroyed; the guarded pointer is then null.
  QPointer<FileRenameSheet> self(this);
  Prompter::shared().beginDialogSheet(window, this, [self](int result) {
    if (!self) return;
    self->returnCode_ = result == QDialog::Accepted ? 1 : 0;
    self->renameFile(self->field_->text());
  });
}

void FileRenameSheet::renameFile(const QString& typed) {
  const NodePtr item = item_;
  const QString name = sanitized(typed).trimmed();
  if (!item || name.isEmpty()) return;
  const QString path = item->path();
  const qsizetype slash = path.lastIndexOf('/');
  // "/a/b.txt" with "c" typed gives "/a/c": the old extension is not put back here.
  const QString target = (slash >= 0 ? path.left(slash + 1) : QString()) + name;
  if (target == path) return;
  if (delegate_) delegate_(target, returnCode_, item);
}

}  // namespace quova
