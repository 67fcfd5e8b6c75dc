// The window's logic is DffResultsSession's; this class lays out the views, runs the small windows and
// the alerts through the prompter and refreshes the views after each change. Alerts that a click
// raises are queued, so they show after the click has returned.
#include "ui/dff/QXDuplicateFileFinderResultController.h"

#include <QCloseEvent>
#include <QPointer>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/PreviewPanel.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "ui/dff/DffColors.h"
#include "ui/dff/DffPreview.h"
#include "ui/dff/DffResultsTable.h"
#include "ui/dff/DffSmallWindows.h"
#include "ui/dff/QXHighlightBox.h"

namespace quova {

// Shows a task's duplicate groups and its ignored files on two pages and runs the actions on the
// checked ones. The checks, the filter and the ignored list live in session_; the views are only
// redrawn from it, by reloadTables() when rows change and then by updateAfterSelectionChange() for
// the buttons and the summary. Trash and wipe removals report back through a callback, which shows
// the conclusion and refreshes the views. Confirmations, conclusions and previews can outlast the
// window, so code that runs after them checks a QPointer first.
QXDuplicateFileFinderResultController::QXDuplicateFileFinderResultController(std::shared_ptr<QXDuplicateFileFinderOperation> task,
                                                                             QWidget* parent)
    : QWidget(parent, Qt::Window), session_(std::move(task)) {
  setObjectName("QXDuplicateFileFinderResultController");
  // Closing the window also destroys it, so callbacks that may arrive later must not rely on this.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(session_.task->name);
  resize(900, 600);
  auto* layout = new QVBoxLayout(this);

  auto* tabs = new QHBoxLayout;
  showDuplicateBtn_ = new QPushButton("Duplicates", this);
  showIgnoredBtn_ = new QPushButton("Ignored", this);
  for (QPushButton* b : {showDuplicateBtn_, showIgnoredBtn_}) b->setCheckable(true), tabs->addWidget(b);
  // Checked before toggled is connected; otherwise showDuplicate() would run here, before the
  // pages and boxes it uses exist.
  showDuplicateBtn_->setChecked(true);
  tabs->addStretch();
  fileSelectionLabel_ = new QLabel("Select:", this);
  selectionPopup_ = new QComboBox(this);
  selectionPopup_->setObjectName("selectionPopup");
  // The position of an entry is the number handed to session_.choose(): 1 keeps the newest, 2 the
  // oldest, 3 clears, and 0 is the resting entry. Reordering the texts changes what they do.
  selectionPopup_->addItems({"Choose...", "Keep the newest file", "Keep the oldest file", "Select none"});
  filterLabel_ = new QLabel("Size:", this);
  filterPopup_ = new QComboBox(this);
  filterPopup_->setObjectName("filterPopup");
  // Here too the position is what setFilter() receives, so the order of the texts has to match the
  // session's size ranges.
  filterPopup_->addItems({"All sizes", "Under 16 KB", "16 KB to 1 MB", "1 MB to 128 MB", "128 MB to 1 GB", "1 GB to 4 GB", "4 GB and more"});
  for (QWidget* w : std::initializer_list<QWidget*>{fileSelectionLabel_, selectionPopup_, filterLabel_, filterPopup_}) tabs->addWidget(w);
  layout->addLayout(tabs);

  pages_ = new QStackedWidget(this);
  // The model works on this window's session through a pointer, so a change made to session_ needs
  // no copying into the model, only a reload or a repaint.
  model_ = new DffResultsModel(&session_, this);
  table_ = new DffResultsTableView(model_, this);
  table_->setAccessibleName("Duplicates");
  pages_->addWidget(table_);
  ignored_ = new QTableWidget(0, 4, this);
  ignored_->setObjectName("ignoredTableView");
  ignored_->setAccessibleName("Ignored");
  ignored_->setHorizontalHeaderLabels({"Name", "Location", "Last Modified", "Size"});
  ignored_->verticalHeader()->hide();
  ignored_->horizontalHeader()->setStretchLastSection(true);
  ignored_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are not selected; a click anywhere in a row goes to ignoredRowClicked(), which changes
  // its check mark.
  ignored_->setSelectionMode(QAbstractItemView::NoSelection);
  pages_->addWidget(ignored_);
  layout->addWidget(pages_, 1);

  summary_ = new QLabel(this);
  summary_->setTextFormat(Qt::PlainText);
  summary_->setObjectName("selectionDetailLabel");
  layout->addWidget(summary_);

  auto* bottom = new QHBoxLayout;
  previewImage_ = new QLabel(this);
  previewImage_->setFixedSize(48, 48);
  previewNotice_ = new QLabel("Preview the checked file", this);
  previewBtn_ = new QPushButton("Preview", this);
  bottom->addWidget(previewImage_);
  bottom->addWidget(previewNotice_);
  bottom->addWidget(previewBtn_);
  bottom->addStretch();
  cleanActionLabel_ = new QLabel("Clean up:", this);
  bottom->addWidget(cleanActionLabel_);
  deleteBox_ = actionBox("deleteBox", "Move to Trash", "Recycle the checked files", &QXDuplicateFileFinderResultController::deleteAction);
  wipeBox_ = actionBox("wipeBox", "Delete", "Delete them for good", &QXDuplicateFileFinderResultController::wipeAction);
  ignoreBox_ = actionBox("ignoreBox", "Ignore", "Stop showing them", &QXDuplicateFileFinderResultController::ignoreAction);
  restoreBox_ = actionBox("removeIgnoredBox", "Restore", "Show them again", &QXDuplicateFileFinderResultController::restoreIgnoredAction);
  ignoredNoticeLabel_ = new QLabel("Ignored files are left out of this task's results.", this);
  for (QWidget* w : std::initializer_list<QWidget*>{deleteBox_, wipeBox_, ignoreBox_, ignoredNoticeLabel_, restoreBox_}) bottom->addWidget(w);
  layout->addLayout(bottom);

  // The cover is in no layout, so its size has to be set by hand, in deleteAction() and
  // resizeEvent().
  cover_ = new QWidget(this);
  cover_->setObjectName("coverView");
  cover_->setAutoFillBackground(true);
  auto* coverLayout = new QVBoxLayout(cover_);
  coverLayout->addWidget(new QLabel("Moving the files to the Trash...", cover_), 0, Qt::AlignCenter);
  cover_->hide();

  // A tab is chosen however its button changes (a click, a key, an assistive tool's toggle, which sends
  // no click), turned off too, as its click did; the tabs mark themselves quietly.
  connect(showDuplicateBtn_, &QPushButton::toggled, this, &QXDuplicateFileFinderResultController::showDuplicate);
  connect(showIgnoredBtn_, &QPushButton::toggled, this, &QXDuplicateFileFinderResultController::showIgnored);
  connect(selectionPopup_, &QComboBox::activated, this, [this](int index) {
    // Each choice takes a new number, and updateAfterSelectionChange() raises it too. If a choice
    // waits with number 5 and the user checks a file meanwhile, the counter moves to 6 and the
    // late choice returns without touching the newer selection.
    const int token = ++choiceToken_;
    auto choose = [this, index, token] {
      if (token != choiceToken_) return;  // the selection changed otherwise meanwhile
      session_.choose(index);
      if (index >= 1 && index <= 3) reloadTables();
      // The popup is not reset here, so it goes on showing the choice just made.
      updateAfterSelectionChange(false);
    };
    // Keeping the newest or the oldest compares every file's date: it waits for the pool thread's
    // reading of the dates instead of reading the rest here.
    if (index == 1 || index == 2) table_->whenDatesRead(std::move(choose));
    else choose();
  });
  connect(filterPopup_, &QComboBox::activated, this, [this](int index) {
    session_.setFilter(index);
    // The filter changes which rows exist, so the table is rebuilt before the buttons and the
    // summary are brought up to date.
    reloadTables();
    updateAfterSelectionChange(true);
  });
  connect(previewBtn_, &QPushButton::clicked, this, &QXDuplicateFileFinderResultController::previewAction);
  connect(table_->resultsDelegate(), &DffResultsDelegate::fileClicked, this, &QXDuplicateFileFinderResultController::resultRowClicked);
  connect(ignored_, &QTableWidget::cellClicked, this, [this](int row, int) { ignoredRowClicked(row); });

  // Last in the constructor, because both calls use nearly all the widgets created above.
  reloadTables();
  showDuplicate();
}

QXDuplicateFileFinderResultController::~QXDuplicateFileFinderResultController() = default;

QXHighlightBox* QXDuplicateFileFinderResultController::actionBox(const QString& name, const QString& title, const QString& text,
                                                                void (QXDuplicateFileFinderResultController::*act)()) {
  auto* box = new QXHighlightBox(this);
  box->setObjectName(name);
  auto* l = new QVBoxLayout(box);
  auto* button = new QPushButton(title, box);
  // The button's name derives from the box's, so deleteBox contains deleteBoxButton.
  button->setObjectName(name + "Button");
  l->addWidget(button);
  l->addWidget(new QLabel(text, box));
  connect(button, &QPushButton::clicked, this, act);
  return box;
}

void QXDuplicateFileFinderResultController::present() {
  // Set before show(), because a change of modality has no effect on a window that is already
  // visible.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
}

void QXDuplicateFileFinderResultController::reloadTables() {
  table_->reload();
  // The ignored rows follow the order of session_.ignoredItems, and ignoredRowClicked() uses the
  // row as an index into it. Setting an item deletes the one it replaces, so repeated reloads do
  // not pile up.
  ignored_->setRowCount(int(session_.ignoredItems.size()));
  for (int r = 0; r < session_.ignoredItems.size(); ++r) {
    const QXDFFItem& f = *session_.ignoredItems[r];
    // The display path is split at its last slash: Work/Photos/a.jpg gives the name a.jpg here and
    // the location Work/Photos in the next column.
    auto* name = new QTableWidgetItem(QFileInfo(f.displayName()).fileName());
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    name->setCheckState(session_.checkedIgnored.contains(session_.ignoredItems[r]) ? Qt::Checked : Qt::Unchecked);
    ignored_->setItem(r, 0, name);
    ignored_->setItem(r, 1, new QTableWidgetItem(f.displayName().section('/', 0, -2)));
    ignored_->setItem(r, 2, new QTableWidgetItem(f.lastModified()));
    ignored_->setItem(r, 3, new QTableWidgetItem(f.formattedFileSize()));
    ignored_->setRowHeight(r, 32);
    const QColor c = DffColors::named(r % 2 == 0 ? "DFFResultColorLight" : "DFFResultColorDark");
    for (int col = 0; col < 4; ++col) ignored_->item(r, col)->setBackground(c);
  }
}

// Call after any change to the checked files. resetPopup is false only when the popup itself made
// the selection; otherwise its entry no longer describes what is checked and it goes back to the
// first.
void QXDuplicateFileFinderResultController::updateAfterSelectionChange(bool resetPopup) {
  ++choiceToken_;  // a choice still waiting for its dates no longer applies
  // Setting the index from code does not emit activated, so this does not start another choice.
  if (resetPopup) selectionPopup_->setCurrentIndex(0);
  const qsizetype n = session_.checked.size();
  deleteBox_->setActionEnabled(n > 0);
  ignoreBox_->setActionEnabled(n > 0);
  wipeBox_->setActionEnabled(session_.canWipe());
  // The preview row shows only while exactly one file is checked; with none or several it is
  // hidden.
  const bool preview = n == 1;
  previewBtn_->setVisible(preview);
  previewNotice_->setVisible(preview);
  previewImage_->setVisible(preview);
  if (preview) previewImage_->setPixmap(table_->resultsDelegate()->iconFor(session_.checked.first()->displayName()).pixmap(48, 48));
  summary_->setText(session_.summary());
  // A click on a file changes the session without a reload, so the table has to be repainted to
  // show the new check marks.
  table_->viewport()->update();
}

void QXDuplicateFileFinderResultController::updateAfterIgnoreSelectionChange() { summary_->setText(session_.ignoredSummary()); }

void QXDuplicateFileFinderResultController::resultRowClicked(int row, int file) {
  const DffGroupPtr g = model_->group(row);
  // The model returns null for a row that has no group.
  if (!g) return;
  // KeepOne means the click was refused, as when the last unchecked file of a group is clicked.
  // Nothing has changed then, so only the alert is queued and the views stay as they are.
  if (session_.toggle(g, file) == DffResultsSession::Check::KeepOne) {
    QTimer::singleShot(0, this, [] {
      Prompter::shared().runAlert({"At least one file in the group must remain as the original file.", QString(), {"OK"}});
    });
    return;
  }
  updateAfterSelectionChange(true);
}

void QXDuplicateFileFinderResultController::ignoredRowClicked(int row) {
  if (row < 0 || row >= session_.ignoredItems.size()) return;
  session_.toggleIgnored(session_.ignoredItems[row]);
  // A click on the box itself may already have flipped it in Qt. Setting it from the session gives
  // the same result wherever in the row the click fell.
  ignored_->item(row, 0)->setCheckState(session_.checkedIgnored.contains(session_.ignoredItems[row]) ? Qt::Checked : Qt::Unchecked);
  restoreBox_->setActionEnabled(!session_.checkedIgnored.isEmpty());
  updateAfterIgnoreSelectionChange();
}

void QXDuplicateFileFinderResultController::showDuplicate() {
  {
    // Both buttons' toggled signals lead to showDuplicate() and showIgnored(), so unchecking the
    // other button unblocked would switch straight to the other page. Clicking the tab already
    // shown turns its button off, and this turns it on again.
    const QSignalBlocker duplicates(showDuplicateBtn_), ignored(showIgnoredBtn_);
    showDuplicateBtn_->setChecked(true);
    showIgnoredBtn_->setChecked(false);
  }
  pages_->setCurrentIndex(0);
  // The preview widgets are left out of this list, because updateAfterSelectionChange() below
  // shows or hides them by the number of checked files.
  for (QWidget* w : std::initializer_list<QWidget*>{cleanActionLabel_, ignoreBox_, deleteBox_, wipeBox_, filterLabel_, fileSelectionLabel_,
                                                    filterPopup_, selectionPopup_})
    w->show();
  ignoredNoticeLabel_->hide();
  restoreBox_->hide();
  updateAfterSelectionChange(true);
}

void QXDuplicateFileFinderResultController::showIgnored() {
  {
    const QSignalBlocker duplicates(showDuplicateBtn_), ignored(showIgnoredBtn_);
    showIgnoredBtn_->setChecked(true);
    showDuplicateBtn_->setChecked(false);
  }
  pages_->setCurrentIndex(1);
  // The preview widgets are hidden here as well, since they belong to the files checked on the
  // first page, whose checks are kept.
  for (QWidget* w : std::initializer_list<QWidget*>{cleanActionLabel_, ignoreBox_, deleteBox_, wipeBox_, filterLabel_, fileSelectionLabel_,
                                                    filterPopup_, selectionPopup_, previewBtn_, previewNotice_, previewImage_})
    w->hide();
  ignoredNoticeLabel_->show();
  restoreBox_->show();
  restoreBox_->setActionEnabled(!session_.checkedIgnored.isEmpty());
  updateAfterIgnoreSelectionChange();
}

void QXDuplicateFileFinderResultController::deleteAction() {
  // A removal still running must end before another starts.
  if (session_.checked.isEmpty() || session_.removing()) return;
  if (!UserDefaults::standard().boolForKey("HideDffDeleteAlert")) {
    QXDFFDeleteConfirmWindowController confirm("Are you sure you want to delete file(s) and move to Recycle Bin?", "HideDffDeleteAlert", this);
    if (!confirm.ask()) return;
  } else {
    // With the question switched off, the action is noted here instead of after an answer.
    session_.hasTakenAction = true;
  }
  // The cover is sized and raised over the other widgets before the removal starts; the callback
  // in removeChecked() hides it again.
  cover_->setGeometry(rect());
  cover_->raise();
  cover_->show();
  removeChecked(DffResultsSession::Removal::Trash);
}

void QXDuplicateFileFinderResultController::wipeAction() {
  // canWipe() also decides whether the box is enabled, so the button and this check agree. Unlike
  // deleteAction(), no cover is shown.
  if (!session_.canWipe() || session_.removing()) return;
  if (!UserDefaults::standard().boolForKey("HideDffWipeAlert")) {
    QXDFFDeleteConfirmWindowController confirm("Are you sure you want to permanently delete file(s)?", "HideDffWipeAlert", this);
    if (!confirm.ask()) return;
  } else {
    session_.hasTakenAction = true;
  }
  removeChecked(DffResultsSession::Removal::Wipe);
}

// Shared end of both removals. The window may be gone when the outcomes arrive, so the callback
// holds a guarded pointer and does nothing in that case.
void QXDuplicateFileFinderResultController::removeChecked(DffResultsSession::Removal how) {
  QPointer<QXDuplicateFileFinderResultController> self(this);
  session_.removeChecked(how, [self](QList<DffRemoval> outcomes) {
    if (!self) return;
    self->cover_->hide();
    QList<DffRemoval> rest;
    // The conclusion is given only the failures: of five outcomes with two not removed, it
    // receives those two.
    for (const DffRemoval& o : outcomes)
      if (!o.removed) rest << o;
    self->showConclusion(rest);
    // The conclusion is a window of its own that waits for the user, and this window may have been
    // destroyed in the meantime.
    if (!self) return;
    self->reloadTables();
    self->updateAfterSelectionChange(true);
    emit self->actionFinished();
  });
}

void QXDuplicateFileFinderResultController::showConclusion(const QList<DffRemoval>& notRemoved) {
  // Added first, so that the session totals passed to the conclusion include the action that has
  // just ended.
  session_.addActionToSession();
  QXDFFConclusionWindowController conclusion(session_.action, session_.session, session_.hasUsedTrash, session_.task->name, notRemoved, this);
  const bool done = conclusion.showConclusion();
  session_.hasTakenAction = true;
  // The close is queued because the callers still reload the tables after this returns, and
  // closing destroys the window.
  if (done) QTimer::singleShot(0, this, &QWidget::close);
}

// Ignoring asks no question and has no failures to report, so the conclusion gets an empty list.
void QXDuplicateFileFinderResultController::ignoreAction() {
  if (session_.checked.isEmpty()) return;
  session_.ignoreChecked();
  QPointer<QXDuplicateFileFinderResultController> self(this);
  showConclusion({});
  if (!self) return;
  reloadTables();
  updateAfterSelectionChange(true);
}

void QXDuplicateFileFinderResultController::restoreIgnoredAction() {
  if (session_.checkedIgnored.isEmpty()) return;
  session_.restoreChecked();
  // Both tables are rebuilt, since a restored file leaves the ignored list and may belong in the
  // groups again.
  reloadTables();
  restoreBox_->setActionEnabled(false);
  updateAfterIgnoreSelectionChange();
}

// The first checked file is made previewable (a cloud file is downloaded first), then the preview
// window shows the checked files; the next preview waits until that window has closed.
void QXDuplicateFileFinderResultController::previewAction() {
  if (inPreview_ || session_.checked.isEmpty()) return;
  // Stays set until preparing fails, nothing can be shown or the preview window closes. Each of
  // these paths must clear it, or no further preview could start.
  inPreview_ = true;
  QPointer<QXDuplicateFileFinderResultController> self(this);
  DffPreview::prepare(
      session_.checked.first(), this, [self] { if (self) self->showPreviewPanel(); },
      [self] { if (self) self->inPreview_ = false; });
}

void QXDuplicateFileFinderResultController::showPreviewPanel() {
  QList<PreviewPanel::Item> items;
  // A file without a preview path is passed over, so only files that have been made previewable
  // reach the panel.
  for (const DffItemPtr& f : session_.checked)
    if (!f->previewPath.isEmpty()) items << PreviewPanel::Item{f->previewPath, QFileInfo(f->previewPath).fileName()};
  if (items.isEmpty()) {
    inPreview_ = false;
    return;
  }
  QPointer<QXDuplicateFileFinderResultController> self(this);
  // Set before the panel is shown, so that its closing cannot be missed and inPreview_ is cleared.
  PreviewPanel::setClosedHandler([self] {
    if (self) self->inPreview_ = false;
  });
  PreviewPanel::showItems(items);
}

void QXDuplicateFileFinderResultController::closeEvent(QCloseEvent* e) {
  // A removal under way ends first.
  if (session_.removing()) {
    e->ignore();
    return;
  }
  // The panel is a separate window and would otherwise stay open after this one.
  if (inPreview_ && PreviewPanel::isVisible()) PreviewPanel::orderOut();
  // The session finishes before closed() is emitted, so whoever listens finds its work done.
  session_.closing();
  emit closed();
  QWidget::closeEvent(e);
}

void QXDuplicateFileFinderResultController::resizeEvent(QResizeEvent* e) {
  // Keeps the cover over the whole window while a removal runs. The constructor's resize() comes
  // before cover_ exists, but Qt holds back a hidden widget's resize event until it is about to be
  // shown.
  cover_->setGeometry(rect());
  QWidget::resizeEvent(e);
}

}  // namespace quova
