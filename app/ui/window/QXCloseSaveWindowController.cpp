// The dialog is made once per window and run again for each close; its answer is its done() code, so
// the prompter (or a test's script) gives the same codes as the buttons.
#include "ui/window/QXCloseSaveWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/Prompter.h"

namespace quova {

// Builds the window with the moved-files warning hidden; showModal can then run the same widgets
// again and again.
QXCloseSaveWindowController::QXCloseSaveWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("CloseSaveWindow");
  setWindowTitle(tr("Save Archive"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* message = new QLabel(tr("Do you want to save this new archive before closing it?"), this);
  message->setObjectName("messageLabel");
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  message->setWordWrap(true);
  texts->addWidget(message);
  auto* info = new QLabel(tr("If you don't save it, the archive and its contents will be lost."), this);
  info->setWordWrap(true);
  texts->addWidget(info);
  warning_ = new QLabel(tr("Files were moved into this archive: they no longer exist at their original places."), this);
  warning_->setObjectName("hasMovedFileWarningLabel");
  warning_->setWordWrap(true);
  QPalette p = warning_->palette();
  p.setColor(QPalette::WindowText, QColor(200, 40, 30));
  warning_->setPalette(p);
  warning_->hide();
  texts->addWidget(warning_);
  top->addLayout(texts, 1);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  noSave_ = new QPushButton(tr("&Don't Save"), this);
  noSave_->setObjectName("noSaveButton");
  // The tags 0, 1 and 2 are what buttonPushed reads, and touchBarItems repeats the same numbers,
  // so the three places must change together.
  noSave_->setProperty("tag", 0);
  cancel_ = new QPushButton(tr("&Cancel"), this);
  cancel_->setObjectName("cancelButton");
  cancel_->setProperty("tag", 1);
  save_ = new QPushButton(tr("&Save"), this);
  save_->setObjectName("saveButton");
  save_->setProperty("tag", 2);
  buttons->addWidget(noSave_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);
  for (QPushButton* b : {noSave_, cancel_, save_}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and the default would then
    // move with the focus. With this off, Save stays the default that showModal sets.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, b] { buttonPushed(b); });
  }
  setMinimumWidth(460);
}

// The state is kept in its own flag because a child widget reports itself as not visible while its
// dialog is hidden. adjustSize then fits the window to the texts with or without the warning.
void QXCloseSaveWindowController::setMovedFileWarningShown(bool shown) {
  warningShown_ = shown;
  warning_->setVisible(shown);
  adjustSize();
}

int QXCloseSaveWindowController::showModal() {
  // The dialog is reused, so a Save from an earlier run must not survive into a run that ends with
  // Cancel.
  isSaveClose_ = false;
  save_->setDefault(true);
  save_->setFocus();
  const int code = Prompter::shared().runDialog(this);
  // Covers a code that the prompter returns without done() having run.
  if (code == Save) isSaveClose_ = true;
  return code;
}

void QXCloseSaveWindowController::done(int code) {
  // Set before the base call, which hides the dialog and emits finished, so a slot connected to
  // that signal already finds the flag right.
  if (code == Save) isSaveClose_ = true;
  QDialog::done(code);
}

// A sender counts either as the button itself or by its tag, which lets the touch bar pass a plain
// QObject. Tag 2 gives Save and tag 0 DontSave; tag 1 or a null sender keeps Cancel.
void QXCloseSaveWindowController::buttonPushed(QObject* sender) {
  int code = Cancel;
  if (sender == save_ || (sender && sender->property("tag").toInt() == 2)) code = Save;
  else if (sender == noSave_ || (sender && sender->property("tag").toInt() == 0)) code = DontSave;
  done(code);
}

QList<QXCloseSaveWindowController::TouchBarItem> QXCloseSaveWindowController::touchBarItems() const {
  return {{"dontsave", tr("Don't Save"), 0, false}, {"", {}, -1, false}, {"cancel", tr("Cancel"), 1, false},
          {"save", tr("Save"), 2, true}};
}

// Finds the item by identifier and sends its tag through buttonPushed, so "cancel" becomes tag 1
// and ends the dialog like the Cancel button. The entry with an empty identifier is skipped, and
// an unknown identifier leaves the dialog open.
void QXCloseSaveWindowController::touchBarButtonPushed(const QString& identifier) {
  for (const TouchBarItem& item : touchBarItems())
    if (!item.identifier.isEmpty() && item.identifier == identifier) {
      // A local object is enough, as buttonPushed reads the tag during the call and does not keep
      // the pointer.
      QObject sender;
      sender.setProperty("tag", item.tag);
      buttonPushed(&sender);
      return;
    }
}

}  // namespace quova
