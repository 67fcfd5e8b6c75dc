// The filter window's widgets over its model. Editing a pattern row commits through itemChanged; the
// model answers a message to show and the row to edit next.
#include "ui/backup/QXBackupFilterWindowController.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/Prompter.h"
#include "ui/backup/JobTouchBarButtons.h"

namespace quova {
namespace {

// Shows a BackupFilterModel in three lists and passes button presses, filter selection and pattern
// edits back to it. The handlers follow one cycle: change the model, rebuild the lists with
// reload, then show any message the model returned. reloading_ mutes selection and edit handlers
// while reload fills the lists, as filling emits the same signals as the user's actions. Last,
// reload takes the model's request for a row to edit and opens the editor there. showModal reloads
// before its run and closes the model after it.
QListWidget* patternList(const QString& name, QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  l->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  return l;
}

}  // namespace

QXBackupFilterWindowController::QXBackupFilterWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("QXBackupFilterWindowController");
  setWindowTitle("Filter");
  auto* grid = new QGridLayout(this);
  filters_ = new QListWidget(this);
  filters_->setObjectName("filterList");
  filters_->setMaximumWidth(80);
  filters_->setAccessibleName("Filters");
  include_ = patternList("includeList", this);
  include_->setAccessibleName("Include");
  exclude_ = patternList("excludeList", this);
  exclude_->setAccessibleName("Exclude");
  grid->addWidget(new QLabel("Filters", this), 0, 0);
  grid->addWidget(new QLabel("Include", this), 0, 1);
  grid->addWidget(new QLabel("Exclude", this), 0, 2);
  grid->addWidget(filters_, 1, 0);
  grid->addWidget(include_, 1, 1);
  grid->addWidget(exclude_, 1, 2);
  // "+" and "-" under each list; what they do is their tooltip and accessible name.
  auto buttons = [this](const QString& name, const QString& what) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton("+", row);
    add->setObjectName("add" + name + "Button");
    add->setToolTip("Add " + what);
    add->setAccessibleName("Add " + what);
    auto* del = new QPushButton("-", row);
    del->setObjectName("delete" + name + "Button");
    del->setToolTip("Delete " + what);
    del->setAccessibleName("Delete " + what);
    h->addWidget(add);
    h->addWidget(del);
    h->addStretch();
    return std::make_tuple(row, add, del);
  };
  auto [filterRow, addFilter, deleteFilter] = buttons("Filter", "Filter");
  auto [includeRow, addInclude, deleteInclude] = buttons("IncludeFilter", "Include Pattern");
  auto [excludeRow, addExclude, deleteExclude] = buttons("ExcludeFilter", "Exclude Pattern");
  // The delete buttons are kept as members because reload and the row handlers switch them on and
  // off; the add buttons are not touched again.
  deleteFilter_ = deleteFilter;
  deleteInclude_ = deleteInclude;
  deleteExclude_ = deleteExclude;
  grid->addWidget(filterRow, 2, 0);
  grid->addWidget(includeRow, 2, 1);
  grid->addWidget(excludeRow, 2, 2);
  sample_ = new QLabel(this);
  sample_->setTextFormat(Qt::PlainText);
  sample_->setObjectName("filterSampleLabel");
  grid->addWidget(sample_, 3, 0, 1, 3);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  grid->addWidget(ok, 4, 0, 1, 3);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);

  connect(addFilter, &QPushButton::clicked, this, [this] { model_.addFilter(); reload(); });
  connect(deleteFilter, &QPushButton::clicked, this, [this] { model_.deleteFilter(); reload(); });
  connect(addInclude, &QPushButton::clicked, this, [this] {
    // The open editor's text is read first, because reload clears the list and the editor goes
    // with its row.
    const QString m = model_.addInclude(editingText(include_));
    reload();
    // Shown after reload, so the lists already match the model while the alert is up.
    showMessage(m);
  });
  connect(addExclude, &QPushButton::clicked, this, [this] {
    const QString m = model_.addExclude(editingText(exclude_));
    reload();
    showMessage(m);
  });
  connect(deleteInclude, &QPushButton::clicked, this, [this] {
    model_.deleteInclude(include_->currentRow());
    reload();
  });
  connect(deleteExclude, &QPushButton::clicked, this, [this] {
    model_.deleteExclude(exclude_->currentRow());
    reload();
  });
  connect(filters_, &QListWidget::currentRowChanged, this, [this](int row) {
    // reload sets the current row itself; without this test that would call selectFilter and start
    // a second reload inside the first.
    if (reloading_) return;
    model_.selectFilter(row);
    reload();
  });
  connect(include_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { edited(BackupFilterModel::List::Include, item); });
  connect(exclude_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { edited(BackupFilterModel::List::Exclude, item); });
  // Not muted during reload: clearing the list reports row -1, and selecting the row to edit
  // afterwards switches the button on.
  connect(include_, &QListWidget::currentRowChanged, this, [this](int row) { deleteInclude_->setEnabled(row >= 0); });
  connect(exclude_, &QListWidget::currentRowChanged, this, [this](int row) { deleteExclude_->setEnabled(row >= 0); });
  reload();
  resize(520, 320);
}

std::optional<QString> QXBackupFilterWindowController::editingText(QListWidget* list) const {
  // A field still open in the list's last row.
  if (list->count() == 0) return std::nullopt;
  // The in-place editor is a line edit that has the focus and sits inside the list; a focused
  // field elsewhere fails the ancestor test below. No value means no open editor, while an empty
  // string means one with nothing typed.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (editor == nullptr || !list->isAncestorOf(editor)) return std::nullopt;
  return editor->text();
}

void QXBackupFilterWindowController::edited(BackupFilterModel::List list, QListWidgetItem* item) {
  // Needed because setFlags in reload also emits itemChanged, which would otherwise count as the
  // user's edit of a row still being filled.
  if (reloading_) return;
  QListWidget* w = list == BackupFilterModel::List::Include ? include_ : exclude_;
  // Row and text are read before reload, which deletes the item; the pointer must not be used
  // after that.
  const QString m = model_.endEditing(list, w->row(item), item->text());
  reload();
  showMessage(m);
}

void QXBackupFilterWindowController::reload() {
  reloading_ = true;
  const auto fill = [](QListWidget* w, const QStringList& patterns) {
    w->clear();
    for (const QString& p : patterns) {
      // Passing the list as parent appends the item; items are not editable by default, hence the
      // flag below.
      auto* item = new QListWidgetItem(p, w);
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
  };
  filters_->clear();
  // Filter rows carry no text: a row's position alone identifies its filter.
  for (int i = 0; i < model_.filters().size(); ++i) filters_->addItem(QString());
  filters_->setCurrentRow(model_.selectIndex());
  fill(include_, model_.include());
  fill(exclude_, model_.exclude());
  deleteFilter_->setEnabled(model_.canDeleteFilter());
  // The refilled pattern lists have no current row, so there is nothing to delete until one is
  // selected.
  deleteInclude_->setEnabled(false);
  deleteExclude_->setEnabled(false);
  sample_->setText(model_.sampleLabel());
  // Cleared before the edit request is handled, so that what is typed in the editor opened below
  // reaches the model through edited.
  reloading_ = false;
  if (const auto e = model_.takeEditRequest()) {
    QListWidget* w = e->list == BackupFilterModel::List::Include ? include_ : exclude_;
    // item() gives null for a row outside the list, and such a request then does nothing.
    if (QListWidgetItem* item = w->item(e->row)) {
      w->setCurrentItem(item);
      // An editor opens only in a visible window; when showModal reloads before its run, the row
      // is merely selected.
      if (isVisible()) w->editItem(item);
    }
  }
}

void QXBackupFilterWindowController::showMessage(const QString& message) {
  if (message.isEmpty()) return;
  Prompter::shared().runAlert(AlertRequest{QString(), message, {"OK"}, AlertRequest::Style::Warning});
}

void QXBackupFilterWindowController::updateFromBackupFile(const QList<BackupFilter>& filters) {
  model_.updateFromBackupFile(filters);
  reload();
}

void QXBackupFilterWindowController::showModal() {
  reload();
  Prompter::shared().runDialog(this);
  // Runs however the dialog ended, since the result of runDialog is not looked at.
  model_.close();
}

QXBackupFilterWindowController::~QXBackupFilterWindowController() = default;

TouchBar* QXBackupFilterWindowController::touchBar() {
  if (!TouchBar::available()) return nullptr;
  // The bar is made on the first request and the same one is returned afterwards; clearing the
  // application's bar likewise happens just that once.
  if (!touchBar_) {
    TouchBar::setApplicationBar(nullptr);
    touchBar_ = std::make_unique<TouchBar>("QXBackupFilterWindowController.maintouchBar");
    // The button calls accept(), so it ends the run just as the window's own OK does.
    addJobTouchButton(*touchBar_, "QXBackupFilterWindowController.closeItem", "OK", true, [this] { accept(); });
  }
  return touchBar_.get();
}

}  // namespace quova
