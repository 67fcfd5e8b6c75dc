// Both windows are QDialogs named after their roles, so the tests' prompter answers them by name:
// accept is Delete or Done, reject is Cancel or Continue.
#include "ui/dff/DffSmallWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {

// Builds both dialogs whole in their constructors, with the widgets parented to the dialog, and
// leaves running them to ask() and showConclusion(), which reduce the prompter's answer to a bool.
// The confirmation touches the user defaults only after it was accepted. The conclusion is a
// snapshot: it copies the counters into labels once, then fixes its own size to fit what it
// decided to show. Its labels are made by add() under object names and looked up by label() under
// the same names, so renaming one also changes what callers must ask for.
QXDFFDeleteConfirmWindowController::QXDFFDeleteConfirmWindowController(const QString& message, const QString& key, QWidget* parent)
    : QDialog(parent), key_(key) {
  setObjectName("QXDFFDeleteConfirmWindowController");
  setWindowTitle("Quova");
  auto* layout = new QVBoxLayout(this);
  msgLabel_ = new QLabel(message, this);
  // QLabel's default format guesses, and would render a message that looks like HTML as markup;
  // plain text shows it literally.
  msgLabel_->setTextFormat(Qt::PlainText);
  msgLabel_->setWordWrap(true);
  checkbox_ = new QCheckBox("Do not ask me again", this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* del = buttons->addButton("Delete", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  del->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(msgLabel_);
  layout->addWidget(checkbox_);
  layout->addWidget(buttons);
}

bool QXDFFDeleteConfirmWindowController::ask() {
  // Returning before the box is read means that Cancel stores nothing, even with the box ticked.
  // The key is only written here, so ask() shows the dialog whatever it already holds.
  if (Prompter::shared().runDialog(this) != QDialog::Accepted) return false;
  if (checkbox_->isChecked()) UserDefaults::standard().setBool(key_, true);
  return true;
}

QXDFFConclusionWindowController::QXDFFConclusionWindowController(const DffCounters& action, const DffCounters& session, bool usedTrash,
                                                                 const QString& taskName, const QList<DffRemoval>& notRemoved,
                                                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName("QXDFFConclusionWindowController");
  setWindowTitle("Quova");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(add("taskTitleLabel", QString("Space recovered/recycled by the %1:").arg(taskName)));
  auto* grid = new QGridLayout;
  // A block of counts under its heading: "action…" for this action, "session…" since the window opened.
  const auto counts = [&](const QString& prefix, const QString& heading, const DffCounters& c, int row) {
    grid->addWidget(new QLabel(heading, this), row, 0, 1, 2);
    grid->addWidget(new QLabel("Files:", this), row + 1, 0);
    grid->addWidget(add(prefix + "FileCountLabel", QString::number(c.fileCount)), row + 1, 1);
    grid->addWidget(new QLabel("Space:", this), row + 2, 0);
    grid->addWidget(add(prefix + "FileSizeLabel", DffResultsSession::formattedSize(c.fileSize)), row + 2, 1);
    QLabel* localTitle = add(prefix + "LocalTitle", "Local files:");
    QLabel* local = add(prefix + "LocalSizeLabel", DffResultsSession::formattedSize(c.localFileSize));
    grid->addWidget(localTitle, row + 3, 0);
    grid->addWidget(local, row + 3, 1);
    // Hidden rather than left out when there are no local bytes, so label() still finds both and
    // the grid rows stay the same.
    localTitle->setVisible(c.localFileSize > 0);
    local->setVisible(c.localFileSize > 0);
  };
  // A block takes four grid rows (heading, files, space, local files): this one fills 0 to 3, so
  // the next starts at 4. A further row in the lambda needs a higher start there.
  counts("action", "This action:", action, 0);
  counts("session", "Since this window opened:", session, 4);
  layout->addLayout(grid);
  QLabel* trash = add("trashNoticeLabel", "Files moved to the Trash still take space until the Trash is emptied.");
  trash->setWordWrap(true);
  trash->setVisible(usedTrash);
  layout->addWidget(trash);
  int extra = 0;
  if (!notRemoved.isEmpty()) {
    layout->addWidget(add("notRemovedTitle", QString("%1 file(s) not removed:").arg(notRemoved.size())));
    auto* list = new QListWidget(this);
    list->setObjectName("notRemovedList");
    for (const DffRemoval& r : notRemoved) list->addItem(r.item->displayName() + "\n" + r.reason);
    layout->addWidget(list);
    // Room for the list, the same for one file or fifty, since the list scrolls.
    extra = 140;
  }
  layout->addStretch();
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Continue", QDialogButtonBox::RejectRole);
  QPushButton* done = buttons->addButton("Done", QDialogButtonBox::AcceptRole);
  done->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The height must follow the same conditions as the widgets above, because the fixed size leaves
  // the user no way to enlarge the window. The second argument is true when the session counts no
  // more files than this action, such as 3 and 3, and false for 5 and 3.
  const int height = DffResultsSession::conclusionHeight(usedTrash, session.fileCount == action.fileCount) + extra;
  setFixedSize(375, height);
}

QLabel* QXDFFConclusionWindowController::add(const QString& name, const QString& text) {
  auto* l = new QLabel(text, this);
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(name);
  return l;
}

// Null when no label has that name.
QLabel* QXDFFConclusionWindowController::label(const QString& name) const { return findChild<QLabel*>(name); }

bool QXDFFConclusionWindowController::showConclusion() { return Prompter::shared().runDialog(this) == QDialog::Accepted; }

}  // namespace quova
