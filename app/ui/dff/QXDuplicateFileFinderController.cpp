// The window's rows are rebuilt from DffTaskList on every change; cells of running and marked tasks show
// only the name and the status. Edits typed into a frequency field go to the task on every change
// that gives a number from 1 to 30 (31 or more reads 30); leaving an empty or zero field says why and
// puts the task's frequency back.
#include "ui/dff/QXDuplicateFileFinderController.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "base/shell/TextUtilities.h"
#include "core/dff/QXDFFHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "ui/dff/QXDuplicateFileFinderEditController.h"
#include "ui/dff/QXDuplicateFileFinderResultController.h"
#include "ui/dff/QXHighlightBox.h"

namespace quova {

// Shows the tasks and results of a DffTaskList as two tables on stacked pages, and turns clicks
// and cell edits into calls on that list. After a change the fill methods rebuild cells from the
// list, and the update methods then set the buttons from the selection. Table rows are used
// directly as indexes into list_.operations and list_.results, so a table must be refilled when
// its list is reloaded. While filling_ is true the task table's signal handlers return at once,
// which keeps the code's own changes from passing as the user's.
enum TaskColumn { Finder, Status, Enabled, Frequency, Time, Start, TaskColumns };

QXDuplicateFileFinderController::QXDuplicateFileFinderController(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("QXDuplicateFileFinderController");
  // Closing the window destroys it, so it must be created with new, and a pointer to it must not
  // be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Quova - Duplicate File Finder");
  resize(860, 480);
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QHBoxLayout;
  manageTab_ = new QPushButton("Tasks", this);
  resultTab_ = new QPushButton("Results", this);
  for (QPushButton* b : {manageTab_, resultTab_}) b->setCheckable(true), tabs->addWidget(b);
  tabs->addStretch();
  layout->addLayout(tabs);
  pages_ = new QStackedWidget(this);

  auto* manage = new QWidget(this);
  auto* ml = new QVBoxLayout(manage);
  auto* mb = new QHBoxLayout;
  // The names given to titleBox() here and below are the ones the update methods pass to box(), so
  // both places must change together.
  mb->addWidget(titleBox("addBox", "Add", &QXDuplicateFileFinderController::addAction));
  mb->addWidget(titleBox("runBox", "Run", &QXDuplicateFileFinderController::runAction));
  mb->addWidget(titleBox("editBox", "Edit", &QXDuplicateFileFinderController::editAction));
  mb->addWidget(titleBox("deleteBox", "Delete", &QXDuplicateFileFinderController::deleteAction));
  mb->addWidget(titleBox("undoBox", "Undo", &QXDuplicateFileFinderController::undoDeleteAction));
  mb->addStretch();
  ml->addLayout(mb);
  tasks_ = new QTableWidget(0, TaskColumns, manage);
  tasks_->setObjectName("dffTableView");
  tasks_->setAccessibleName("Tasks");
  // The labels follow the order of TaskColumn.
  tasks_->setHorizontalHeaderLabels({"Finder", "Status", "Enabled", "Every (days)", "Time", "Start"});
  tasks_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tasks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // This stops text editing in the cells only; the check boxes work through their item flags and
  // the fields are widgets of their own.
  tasks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tasks_->verticalHeader()->hide();
  tasks_->horizontalHeader()->setStretchLastSection(true);
  tasks_->setColumnWidth(Finder, 200);
  tasks_->setColumnWidth(Status, 170);
  ml->addWidget(tasks_);
  // The order of the addWidget calls matters: the tasks become page 0 and the results page 1, the
  // numbers used by the tab actions and by updateTitleBtnsAfterSelectionChange().
  pages_->addWidget(manage);

  auto* res = new QWidget(this);
  auto* rl = new QVBoxLayout(res);
  auto* rb = new QHBoxLayout;
  rb->addWidget(titleBox("resultActionBox", "Take action", &QXDuplicateFileFinderController::resultTakeAction));
  rb->addWidget(titleBox("resultDismissBox", "Dismiss", &QXDuplicateFileFinderController::resultDismissAction));
  rb->addWidget(titleBox("resultDismissAllBox", "Dismiss all", &QXDuplicateFileFinderController::resultDismissAllAction));
  rb->addStretch();
  rl->addLayout(rb);
  results_ = new QTableWidget(0, 3, res);
  results_->setObjectName("resultTableView");
  results_->setAccessibleName("Results");
  results_->setHorizontalHeaderLabels({"Finder", "Last run", "Result"});
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->verticalHeader()->hide();
  results_->horizontalHeader()->setStretchLastSection(true);
  rl->addWidget(results_);
  pages_->addWidget(res);
  layout->addWidget(pages_);

  // A tab is chosen however its button changes (a click, a key, an assistive tool's toggle, which sends
  // no click), turned off too, as its click did; the tabs mark themselves quietly.
  connect(manageTab_, &QPushButton::toggled, this, &QXDuplicateFileFinderController::manageTabBtnAction);
  connect(resultTab_, &QPushButton::toggled, this, &QXDuplicateFileFinderController::resultTabBtnAction);
  connect(tasks_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    const QList<int> rows = selectedRows(tasks_);
    // The check boxes in the first column mirror the selection: with rows 0 and 2 of three
    // selected, those two are checked and row 1 is cleared. Setting them raises itemChanged, which
    // filling_ silences.
    filling_ = true;
    for (int r = 0; r < tasks_->rowCount(); ++r)
      if (QTableWidgetItem* i = tasks_->item(r, Finder)) i->setCheckState(rows.contains(r) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    updateTitleBtnsAfterSelectionChange();
  });
  connect(tasks_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // toggleActive() takes no value to set, so a change raised by filling the cell must not get
    // through, or rebuilding a row would toggle its task. The row test guards the index into the
    // list.
    if (filling_ || item->column() != Enabled || item->row() >= list_.operations.size()) return;
    list_.toggleActive(list_.operations[item->row()]);
  });
  connect(results_, &QTableWidget::itemSelectionChanged, this, &QXDuplicateFileFinderController::updateResultTitleBtnsAfterSelectionChange);
  connect(&list_, &DffTaskList::rowChanged, this, [this](int row) {
    fillTaskRow(row);
    updateTitleBtnsAfterSelectionChange();
  });
  // Queuing makes refresh() run later from the event loop instead of inside the post, so the
  // poster does not have the tables rebuilt beneath it. The pointer is tested both when the
  // notification comes and when the queued call runs, as the window may be gone by either time.
  NotificationCenter::defaultCenter().addObserver(DffResultsSession::kRefreshNotification, [self = QPointer(this)](const Notification&) {
    if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
  }, this);

  // The list must be loaded before the rows are made from it, and the rows must exist before the
  // tab action sets the buttons. The results are not loaded here but when their tab is opened or
  // on a refresh.
  list_.loadBgtFiles();
  fillTasks();
  manageTabBtnAction();
}

// Removes the observer by the same pointer that the constructor registered it with.
QXDuplicateFileFinderController::~QXDuplicateFileFinderController() { NotificationCenter::defaultCenter().removeObserver(this); }

// The box gets the given name and its button the name with "Button" added, so "runBox" holds
// "runBoxButton".
QXHighlightBox* QXDuplicateFileFinderController::titleBox(const QString& name, const QString& title,
                                                         void (QXDuplicateFileFinderController::*act)()) {
  auto* box = new QXHighlightBox(this);
  box->setObjectName(name);
  auto* l = new QHBoxLayout(box);
  auto* b = new QPushButton(title, box);
  b->setObjectName(name + "Button");
  l->addWidget(b);
  connect(b, &QPushButton::clicked, this, act);
  return box;
}

QXHighlightBox* QXDuplicateFileFinderController::box(const QString& name) const { return findChild<QXHighlightBox*>(name); }

// Null for a running or deleted task, whose row has no frequency field, and for a row outside the
// table.
QLineEdit* QXDuplicateFileFinderController::frequencyField(int row) const {
  return qobject_cast<QLineEdit*>(tasks_->cellWidget(row, Frequency));
}

void QXDuplicateFileFinderController::present() {
  // Modality must be set before show() to take effect. Unlike a dialog's exec(), this method
  // returns at once.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
}

// The selection model promises no order, so the rows are sorted and callers get them ascending.
QList<int> QXDuplicateFileFinderController::selectedRows(QTableWidget* table) const {
  QList<int> rows;
  for (const QModelIndex& i : table->selectionModel()->selectedRows()) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Drops the selection and rebuilds all rows. The selection handler is silenced meanwhile, so the
// caller has to update the buttons afterwards.
void QXDuplicateFileFinderController::fillTasks() {
  filling_ = true;
  tasks_->clearSelection();
  tasks_->setRowCount(int(list_.operations.size()));
  for (int r = 0; r < tasks_->rowCount(); ++r) fillTaskRow(r);
  filling_ = false;
}

void QXDuplicateFileFinderController::fillTaskRow(int row) {
  if (row < 0 || row >= list_.operations.size()) return;
  const DffTaskPtr task = list_.operations[row];
  // fillTasks() calls this with filling_ already true. Restoring the earlier value instead of
  // writing false keeps the remaining rows of that loop silenced after the first is done.
  const bool wasFilling = filling_;
  filling_ = true;
  auto* finder = new QTableWidgetItem(task->name);
  finder->setToolTip(TextUtilities::plainToolTip(task->name));
  finder->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  finder->setCheckState(Qt::Unchecked);
  tasks_->setItem(row, Finder, finder);
  // Old widgets and items go first, because a running or deleted task returns early below and
  // would otherwise keep the fields of its former state.
  for (int c = Status; c < TaskColumns; ++c) tasks_->removeCellWidget(row, c), tasks_->setItem(row, c, nullptr);
  const DffTaskList::State state = list_.state(task);
  auto* status = new QWidget;
  auto* sl = new QHBoxLayout(status);
  sl->setContentsMargins(4, 0, 4, 0);
  auto* text = new QLabel(status);
  text->setTextFormat(Qt::PlainText);
  text->setObjectName("statusText");
  sl->addWidget(text);
  if (state == DffTaskList::State::Running) text->setText("Running");
  else if (state == DffTaskList::State::Deleted) text->setText("Deleted");
  else if (state == DffTaskList::State::Ready) text->setText("Ready to run");
  else {
    text->setText("Complete -");
    auto* show = new QPushButton("Show", status);
    connect(show, &QPushButton::clicked, this, &QXDuplicateFileFinderController::resultTabBtnAction);
    sl->addWidget(show);
  }
  sl->addStretch();
  tasks_->setCellWidget(row, Status, status);
  if (state == DffTaskList::State::Running || state == DffTaskList::State::Deleted) {
    filling_ = wasFilling;
    return;
  }
  auto* enabled = new QTableWidgetItem;
  enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  enabled->setCheckState(DffTaskList::isOperationActive(*task) ? Qt::Checked : Qt::Unchecked);
  tasks_->setItem(row, Enabled, enabled);
  auto* frequency = new QLineEdit(QString::number(task->frequency));
  // The range goes past 30 on purpose of the handler below: with a top of 30 the validator would
  // refuse the second digit of 31, and the text would never get there to be lowered.
  frequency->setValidator(new QIntValidator(0, 999, frequency));
  connect(frequency, &QLineEdit::textEdited, this, [this, task, frequency](const QString& t) {
    // Typing 4 and then 5 gives 45, which becomes 30 before it is passed on. setText() does not
    // emit textEdited, so this does not call itself. The handler holds the task and not its row,
    // so it still edits the right one if the rows change.
    if (t.toLongLong() >= 31) frequency->setText("30");
    list_.setFrequency(task, frequency->text().toLongLong());
  });
  connect(frequency, &QLineEdit::editingFinished, this, [task, frequency] {
    // A 0 passes the validator and arrives here; after the alert the field shows the task's own
    // number again.
    if (frequency->text().toLongLong() >= 1) return;
    Prompter::shared().runAlert({"Quova", DffTaskList::frequencyRefusedText(), {"OK"}});
    frequency->setText(QString::number(task->frequency));
  });
  tasks_->setCellWidget(row, Frequency, frequency);
  // The time, like the date below, is set in the constructor before the signal is connected, so
  // filling the row sends nothing back to the list.
  auto* time = new QTimeEdit(task->startDate().time());
  time->setDisplayFormat("H:mm");
  connect(time, &QTimeEdit::timeChanged, this, [this, task](const QTime& t) { list_.setStartTime(task, t); });
  tasks_->setCellWidget(row, Time, time);
  auto* start = new QDateEdit(task->startDate().date());
  start->setCalendarPopup(true);
  connect(start, &QDateEdit::dateChanged, this, [this, task](const QDate& d) { list_.setStartDate(task, d); });
  tasks_->setCellWidget(row, Start, start);
  filling_ = wasFilling;
}

void QXDuplicateFileFinderController::fillResults() {
  results_->clearSelection();
  results_->setRowCount(int(list_.results.size()));
  for (int r = 0; r < results_->rowCount(); ++r) {
    const DffTaskPtr t = list_.results[r];
    auto* finder = new QTableWidgetItem(t->name);
    finder->setToolTip(TextUtilities::plainToolTip(t->name));
    results_->setItem(r, 0, finder);
    results_->setItem(r, 1, new QTableWidgetItem(QXDFFHelper::getLastRun(t->bgtFile)));
    auto* cell = new QWidget;
    auto* l = new QHBoxLayout(cell);
    l->setContentsMargins(4, 0, 4, 0);
    l->addWidget(new QLabel(QString("%1 duplicates -").arg(t->numberOfDuplicates()), cell));
    auto* show = new QPushButton("Show", cell);
    // The button keeps the task itself, not the row, so it opens the right result even after the
    // list is reloaded. The result is loaded before its window is built.
    connect(show, &QPushButton::clicked, this, [t] {
      t->loadResult();
      (new QXDuplicateFileFinderResultController(t))->present();
    });
    l->addWidget(show);
    l->addStretch();
    results_->setCellWidget(r, 2, cell);
  }
}

// Reloads both lists whichever page is shown. Each load comes before its fill, and the buttons
// come last because filling clears the selections they depend on.
void QXDuplicateFileFinderController::refresh() {
  list_.loadBgtFiles();
  fillTasks();
  list_.loadResults();
  fillResults();
  updateTitleBtnsAfterSelectionChange();
  updateResultTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::updateTitleBtnsAfterSelectionChange() {
  // With the results in front this does nothing; manageTabBtnAction() calls it again after
  // switching to page 0, which catches up.
  if (pages_->currentIndex() != 0) return;
  const DffTaskList::Buttons b = list_.buttons(selectedRows(tasks_));
  box("runBox")->setTitleEnabled(b.run);
  box("editBox")->setTitleEnabled(b.edit);
  box("deleteBox")->setTitleEnabled(b.remove);
  box("undoBox")->setTitleEnabled(b.undo);
}

void QXDuplicateFileFinderController::updateResultTitleBtnsAfterSelectionChange() {
  const QList<int> rows = selectedRows(results_);
  // With three results and none selected, only "Dismiss all" is on; with two selected, "Take
  // action" alone is off.
  box("resultActionBox")->setTitleEnabled(rows.size() == 1);
  box("resultDismissBox")->setTitleEnabled(!rows.isEmpty());
  box("resultDismissAllBox")->setTitleEnabled(!rows.isEmpty() || !list_.results.isEmpty());
}

// A null task opens the editor for a new one. runModal() has to return before the editor is
// deleted.
void QXDuplicateFileFinderController::openEditor(const DffTaskPtr& task) {
  auto* editor = task ? new QXDuplicateFileFinderEditController(task, list_.existingTaskNames, this)
                      : new QXDuplicateFileFinderEditController(list_.existingTaskNames, this);
  editor->runModal();
  delete editor;
}

void QXDuplicateFileFinderController::addAction() { openEditor(nullptr); }

void QXDuplicateFileFinderController::editAction() {
  const QList<int> rows = selectedRows(tasks_);
  // The size is tested first, so first() is not reached with an empty selection.
  if (rows.size() == 1 && list_.buttons(rows).edit) openEditor(list_.operations[rows.first()]);
}

void QXDuplicateFileFinderController::runAction() {
  const QList<int> rows = selectedRows(tasks_);
  if (!list_.buttons(rows).run) return;
  list_.run(rows);
  // With the selection handler silenced, the buttons have to be updated by hand below. The rows
  // were read before the clearing, so the run had them.
  filling_ = true;
  tasks_->clearSelection();
  filling_ = false;
  updateTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::deleteAction() {
  const QList<int> rows = selectedRows(tasks_);
  if (!list_.buttons(rows).remove) return;
  // The rows stay in the table, so the same numbers serve for the refill and for a later undo;
  // deleteOperations() is called when the window closes.
  list_.markForDeletion(rows);
  for (int r : rows) fillTaskRow(r);
  updateTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::undoDeleteAction() {
  const QList<int> rows = selectedRows(tasks_);
  if (!list_.buttons(rows).undo) return;
  list_.undoDeletion(rows);
  // Refilling gives a task that is no longer marked its fields back.
  for (int r : rows) fillTaskRow(r);
  updateTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::manageTabBtnAction() {
  {
    // Without the blockers, setChecked() would emit toggled and call the tab actions again,
    // including the other tab's, which switches the page. Clicking the tab already chosen turns it
    // off, and this turns it on again.
    const QSignalBlocker manage(manageTab_), result(resultTab_);
    manageTab_->setChecked(true);
    resultTab_->setChecked(false);
  }
  pages_->setCurrentIndex(0);
  updateTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::resultTabBtnAction() {
  {
    const QSignalBlocker manage(manageTab_), result(resultTab_);
    resultTab_->setChecked(true);
    manageTab_->setChecked(false);
  }
  pages_->setCurrentIndex(1);
  // The results are read anew each time the tab is chosen, which also clears their selection.
  list_.loadResults();
  fillResults();
  updateResultTitleBtnsAfterSelectionChange();
}

void QXDuplicateFileFinderController::resultTakeAction() {
  const QList<int> rows = selectedRows(results_);
  if (rows.size() != 1) return;
  const DffTaskPtr t = list_.results[rows.first()];
  t->loadResult();
  (new QXDuplicateFileFinderResultController(t))->present();
}

void QXDuplicateFileFinderController::resultDismissAction() {
  list_.dismiss(selectedRows(results_));
  // The rows below a dismissed one move up, so the tables are rebuilt before their numbers are
  // used again.
  refresh();
}

void QXDuplicateFileFinderController::resultDismissAllAction() {
  list_.dismissAll();
  refresh();
}

void QXDuplicateFileFinderController::closeEvent(QCloseEvent* e) {
  // The list handles its marked tasks before closed() is emitted, so whoever listens finds that
  // done. The base class comes last and lets the close go on.
  list_.deleteOperations();
  emit closed();
  QWidget::closeEvent(e);
}

}  // namespace quova
