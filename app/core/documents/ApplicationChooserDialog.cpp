// The entries are read once, when the dialog is made; a row keeps its entry's index.
#include "core/documents/ApplicationChooserDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quova {

// Offers the desktop entries that are not hidden, ordered by their shown label, and hands back the
// selected one. The constructor fills entries_ and the list in the same order, and chosen() uses
// the current row as an index into entries_, so sorting or filtering just one of them would return
// the wrong application. chosen() looks only at the selection, not at how the dialog ended, so a
// caller has to check for acceptance first.
ApplicationChooserDialog::ApplicationChooserDialog(const QString& fileName, QWidget* parent) : QDialog(parent) {
  setObjectName("applicationChooser");
  setWindowTitle(tr("Open With"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(tr("Choose an application to open \u201C%1\u201D with:").arg(fileName), this);
  // Keeps a file name such as "<b>a</b>.txt" literal; the label would otherwise detect it as rich
  // text.
  prompt->setTextFormat(Qt::PlainText);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  list_ = new QListWidget(this);
  list_->setObjectName("applications");
  list_->setAccessibleName(tr("Applications"));
  for (const DesktopEntry& e : DesktopApplications::entries())
    if (!e.hidden) entries_ << e;
  // Compares by the label the row will show, so an entry without a name sorts by its id.
  std::sort(entries_.begin(), entries_.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
    return QString::localeAwareCompare(a.name.isEmpty() ? a.id : a.name, b.name.isEmpty() ? b.id : b.name) < 0;
  });
  for (const DesktopEntry& e : entries_) list_->addItem(e.name.isEmpty() ? e.id : e.name);
  layout->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QDialogButtonBox::Cancel);
  open_ = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
  open_->setDefault(true);
  open_->setEnabled(false);
  layout->addWidget(buttons);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { open_->setEnabled(row >= 0); });
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(360, 420);
}

std::optional<DesktopEntry> ApplicationChooserDialog::chosen() const {
  const int row = list_->currentRow();
  // The row is -1 while nothing is selected.
  if (row < 0 || row >= entries_.size()) return std::nullopt;
  return entries_[row];
}

}  // namespace quova
