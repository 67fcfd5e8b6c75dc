// The editor is hidden, not destroyed, between edits; `finishing_` keeps the focus change that hiding
// causes from committing a second time.
#include "platform/NameEditor.h"

#include <QKeyEvent>

#include "platform/Panels.h"

namespace quova {

// Runs one edit at a time: begin() places and shows the field, and commitEdit() or abandonEdit()
// ends it through finish(). Keys and the loss of focus lead to the same two calls, which do
// nothing while the field is hidden.
NameEditor::NameEditor(QWidget* parent) : QLineEdit(parent) {
  setObjectName("nameEditor");
  hide();
  // textEdited reports only the user's typing, so the setText() below does not call this again.
  // setText() moves the cursor to the end, hence the saved position.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString clean = Panels::rewriteTypedName(typed);
    if (clean == typed) return;
    const int at = cursorPosition();
    setText(clean);
    setCursorPosition(at);
  });
}

void NameEditor::begin(const QRect& rect, const QString& name) {
  setGeometry(rect);
  setText(name);
  selectAll();
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void NameEditor::commitEdit() {
  if (!isVisible() || finishing_) return;
  // With no commit function set, the editor simply closes.
  if (commit && !commit(text())) return;
  finish();
}

void NameEditor::abandonEdit() {
  if (!isVisible() || finishing_) return;
  finish();
}

void NameEditor::finish() {
  finishing_ = true;
  hide();
  if (parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
  // Cleared before ended() runs, so that the callback may begin() a new edit.
  finishing_ = false;
  if (ended) ended();
}

void NameEditor::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: commitEdit(); return;
    case Qt::Key_Escape: abandonEdit(); return;
    default: QLineEdit::keyPressEvent(event);
  }
}

void NameEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup such as the field's context menu takes the focus only for a while, so the edit goes
  // on.
  if (event->reason() != Qt::PopupFocusReason) commitEdit();
}

}  // namespace quova
