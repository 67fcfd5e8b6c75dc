// Separators are not listed; the items keep their order. Cancel leaves the toolbar as it was.
#include "ui/window/ToolbarCustomizationDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/UserDefaults.h"

namespace quova {

namespace {
// Lets the user choose which toolbar actions are visible and remembers the hidden ones. The dialog
// fills its list from the toolbar's actions, done() stores the identifiers of the unchecked rows,
// and applySaved() reads them back and sets each action's visibility. Both directions match by
// identifierOf, so an action without an identifier is neither listed nor changed.
QStringList hiddenItems() { return UserDefaults::standard().stringArrayForKey(ToolbarCustomizationDialog::kDefaultsKey); }
}  // namespace

QString ToolbarCustomizationDialog::identifierOf(const QAction* action) {
  const QString id = action->property("toolbarItemIdentifier").toString();
  return id.isEmpty() ? action->objectName() : id;
}

void ToolbarCustomizationDialog::applySaved(QToolBar* toolbar) {
  // The list names what is hidden, so an action it does not mention is shown; an empty list shows
  // every action that has an identifier.
  const QStringList hidden = hiddenItems();
  for (QAction* a : toolbar->actions())
    if (!a->isSeparator() && !identifierOf(a).isEmpty()) a->setVisible(!hidden.contains(identifierOf(a)));
}

ToolbarCustomizationDialog::ToolbarCustomizationDialog(QToolBar* toolbar, QWidget* parent)
    : QDialog(parent), toolbar_(toolbar) {
  setObjectName("toolbarCustomizationPalette");
  setWindowTitle(tr("Customize Toolbar"));
  auto* col = new QVBoxLayout(this);
  col->addWidget(new QLabel(tr("Choose the items the toolbar shows:"), this));
  list_ = new QListWidget(this);
  list_->setObjectName("toolbarItems");
  list_->setAccessibleName(tr("Toolbar items"));
  for (QAction* a : toolbar->actions()) {
    if (a->isSeparator() || identifierOf(a).isEmpty()) continue;
    QString title = a->text();
    if (title.isEmpty()) title = a->toolTip();
    auto* item = new QListWidgetItem(title.isEmpty() ? identifierOf(a) : title, list_);
    // The row carries the identifier because its title may be the action's text or tool tip,
    // neither of which applySaved could match.
    item->setData(Qt::UserRole, identifierOf(a));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(a->isVisible() ? Qt::Checked : Qt::Unchecked);
  }
  col->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Done"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  col->addWidget(buttons);
}

// accept() and reject() both end here, so one override covers Done and Cancel; only Accepted
// writes anything.
void ToolbarCustomizationDialog::done(int result) {
  if (result == Accepted) {
    QStringList hidden;
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->checkState() != Qt::Checked) hidden << list_->item(i)->data(Qt::UserRole).toString();
    UserDefaults::standard().setObject(kDefaultsKey, hidden);
    // applySaved reads the defaults again, so the new list must be stored first.
    applySaved(toolbar_);
  }
  QDialog::done(result);
}

}  // namespace quova
