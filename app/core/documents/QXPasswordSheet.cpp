// A small form with margins: title, message, the file's name, the two fields (one shown) and the
// buttons. Both fields write through fieldEdited, which enforces the length and mirrors the other.
#include "core/documents/QXPasswordSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"

namespace quova {

// Builds a password dialog whose two line edits share one password_, and reports the answer to a
// delegate. An edit in either field reaches fieldEdited, which limits the text, stores it and
// copies it to the other field. beginSheetModalForArchive shows the dialog; OK and Cancel end it
// through done, and the resulting code comes back through passwordSheetDidEnd. Set the password,
// file name and delegate before beginning the sheet, since the text is selected at that point.
QXPasswordSheet::QXPasswordSheet(bool confirmation, QWidget* parent) : QDialog(parent) {
  setObjectName(confirmation ? "PasswordConfirmationSheet" : "PasswordSheet");
  setWindowTitle(localizedString("Enter password"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(8);
  titleLabel_ = new QLabel(localizedString("Enter password"), this);
  titleLabel_->setObjectName("titleLabel");
  titleLabel_->setTextFormat(Qt::PlainText);
  QFont bold = titleLabel_->font();
  bold.setBold(true);
  titleLabel_->setFont(bold);
  messageLabel_ = new QLabel(localizedString("This archive is protected by a password."), this);
  messageLabel_->setObjectName("messagelabel");
  messageLabel_->setTextFormat(Qt::PlainText);
  messageLabel_->setWordWrap(true);
  currentFileNameLabel_ = new QLabel(this);
  currentFileNameLabel_->setObjectName("currentFileNameLabel");
  // File names may contain characters such as < and >; as plain text they are shown literally
  // instead of being read as markup.
  currentFileNameLabel_->setTextFormat(Qt::PlainText);
  hidden_ = new QLineEdit(this);
  hidden_->setObjectName("password");
  hidden_->setEchoMode(QLineEdit::Password);
  visible_ = new QLineEdit(this);
  visible_->setObjectName("visiblePassword");
  // Matches the initial showPassword_ of false.
  visible_->hide();
  for (QLineEdit* field : {hidden_, visible_}) {
    field->setMinimumWidth(280);
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString& text) { fieldEdited(field, text); });
  }
  layout->addWidget(titleLabel_);
  layout->addWidget(messageLabel_);
  layout->addWidget(currentFileNameLabel_);
  layout->addSpacing(4);
  layout->addWidget(hidden_);
  layout->addWidget(visible_);
  // Without the confirmation form show_ stays null, which setShowPassword has to allow for.
  if (confirmation) {
    show_ = new QCheckBox(localizedString("Show password"), this);
    show_->setObjectName("showPassword");
    connect(show_, &QCheckBox::toggled, this, [this](bool on) { setShowPassword(on); });
    layout->addWidget(show_);
  }
  layout->addSpacing(6);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QXPasswordSheet::okClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QXPasswordSheet::cancelClicked);
  layout->addWidget(buttons);
}

void QXPasswordSheet::fieldEdited(QLineEdit* field, const QString& text) {
  QString kept = text;
  if (kept.size() > kMaxPasswordLength) {
    ++beeps_;
    QApplication::beep();
    kept = kept.left(kMaxPasswordLength);
    field->setText(kept);  // comes back here once with the cut text
    // The nested call made by setText has already stored and mirrored the cut text. Pasting 100
    // characters beeps once, and the nested call keeps 99.
    return;
  }
  password_ = kept;
  QLineEdit* other = field == hidden_ ? visible_ : hidden_;
  // Ends the exchange: typing in hidden_ sets visible_, whose own call finds hidden_ equal and
  // stops. Without the test, the setText coming back would move the cursor in the field being
  // typed in.
  if (other->text() != kept) other->setText(kept);
}

void QXPasswordSheet::setPassword(const QString& password) {
  // Cut before the fields are set, so a longer password given by code is shortened without a beep.
  const QString kept = password.left(kMaxPasswordLength);
  password_ = kept;
  hidden_->setText(kept);
  visible_->setText(kept);
}

void QXPasswordSheet::setShowPassword(bool show) {
  showPassword_ = show;
  hidden_->setVisible(!show);
  visible_->setVisible(show);
  // Keeps the switch in step when the call comes from code. The toggled signal calls back here
  // once, finds the state equal and ends.
  if (show_ && show_->isChecked() != show) show_->setChecked(show);
}

QLineEdit* QXPasswordSheet::passwordField() const { return showPassword_ ? visible_ : hidden_; }

void QXPasswordSheet::setFileName(const QString& fileName) {
  fileName_ = fileName;
  currentFileNameLabel_->setText(fileName);
}

void QXPasswordSheet::beginSheetModalForArchive(QXZipArchive* archive) {
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  if (!window) {
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // The form's size is centred on the area left free by panels and docks. A 320 by 200 form on
      // a free area of 1920 by 1080 at the origin is placed at 800, 440.
      QRect frame(QPoint(), sizeHint());
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  // Works on the field on show, so setShowPassword has to be called earlier to have an effect
  // here.
  passwordField()->setFocus();
  passwordField()->selectAll();
  Prompter::shared().beginDialogSheet(window, this, [this](int code) { passwordSheetDidEnd(code); });
}

void QXPasswordSheet::okClicked() { done(QDialog::Accepted); }
void QXPasswordSheet::cancelClicked() { done(QDialog::Rejected); }

void QXPasswordSheet::passwordSheetDidEnd(int returnCode) {
  // A code other than Accepted, such as the one from Escape, becomes 0. It is stored first, so the
  // delegate can also read it through returnCode().
  returnCode_ = returnCode == QDialog::Accepted ? 1 : 0;
  if (delegate_) delegate_(this, returnCode_);
}

}  // namespace quova
