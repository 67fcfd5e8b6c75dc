// The editor's lists are rebuilt from its working arrays on every change. A pattern is edited in a
// line editor placed on its row. An open edit ends, and its end-of-editing step runs as when the user
// leaves the field, before another filter is selected, added or deleted and before a list is rebuilt
// under it (an add action that has just taken the edited text marks that one step to be skipped).
#include "core/documents/QXFilterManageController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXFilterOperation.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
// Edits the filters through two layers of state: filters_ is the whole list, while include_ and
// exclude_ are working copies of the patterns of the filter at selectIndex_. An accepted pattern
// change alters the copies, then commitAndReselect writes them back, stores and announces the
// list, and rebuilds the widgets. Ending an edit can itself commit, and a commit ends open edits,
// so several methods re-enter each other; this settles because an editor is closed before its text
// is handled. Edits must be settled before selectIndex_ moves, or the patterns would be written
// into another filter.
const char kDuplicate[] = "This pattern already exists in the filter.";
const char kAllAsExclude[] = "*.* can not be used as an exclude pattern.";

// Compares the whole lists, so a filter including "*.*" and "*.txt", or one with any exclude
// pattern, is not the plain default and may be deleted even at index 0.
bool isPlainDefault(const QVariantMap& filter) {
  return filter.value("IncludeFilterList").toStringList() == QStringList{"*.*"} &&
         filter.value("ExcludeFilterList").toStringList().isEmpty();
}

// Whether text equals one of the patterns other than the one at row.
bool repeatsAnother(const QStringList& patterns, int row, const QString& text) {
  for (int i = 0; i < patterns.size(); ++i)
    if (i != row && patterns[i] == text) return true;
  return false;
}

// A frame that draws its own rounded light-grey border: with a style sheet for the border, the lists,
// labels and buttons inside kept the palette they were polished with, so after a change to the dark look
// they stayed light (and the labels dark on the dark window).
class FramedBackground final : public QFrame {
 public:
  explicit FramedBackground(QWidget* parent) : QFrame(parent) { setObjectName("framedBackground"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(Qt::lightGray));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels: in a frame 100 wide
    // the side lines run at 0.5 and 99.5, so neither is cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
};

QFrame* framed(QWidget* parent) { return new FramedBackground(parent); }

// A "+" or "-" button; what it does is its tooltip and its accessible name.
QPushButton* smallButton(const QString& text, const QString& says, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFixedWidth(32);
  b->setToolTip(says);
  b->setAccessibleName(says);
  return b;
}
}  // namespace

QXFilterManageController::QXFilterManageController(QWidget* parent) : QWidget(parent) {
  setObjectName("filterManager");
  auto* layout = new QHBoxLayout(this);

  QFrame* listBackground = framed(this);
  auto* left = new QVBoxLayout(listBackground);
  left->addWidget(new QLabel(localizedString("Filters"), listBackground));
  filterList_ = new QListWidget(listBackground);
  filterList_->setObjectName("filterList");
  filterList_->setAccessibleName(localizedString("Filters"));
  left->addWidget(filterList_);
  auto* leftButtons = new QHBoxLayout;
  addFilter_ = smallButton("+", tr("Add Filter"), "addFilterButton", listBackground);
  deleteFilter_ = smallButton("-", tr("Delete Filter"), "deleteFilterButton", listBackground);
  leftButtons->addWidget(addFilter_);
  leftButtons->addWidget(deleteFilter_);
  leftButtons->addStretch();
  left->addLayout(leftButtons);
  layout->addWidget(listBackground, 1);

  QFrame* detailBackground = framed(this);
  auto* right = new QVBoxLayout(detailBackground);
  // Builds one titled list with its two buttons and stores the widgets through the given member
  // pointers. The connections below use those members, so both calls must come first.
  const auto patternList = [&](const QString& title, const QString& name, QListWidget** list, QPushButton** add,
                               QPushButton** remove) {
    right->addWidget(new QLabel(title, detailBackground));
    *list = new QListWidget(detailBackground);
    (*list)->setObjectName(name);
    (*list)->setAccessibleName(title);
    right->addWidget(*list);
    auto* buttons = new QHBoxLayout;
    *add = smallButton("+", tr("Add Pattern"), name + "Add", detailBackground);
    *remove = smallButton("-", tr("Delete Pattern"), name + "Delete", detailBackground);
    buttons->addWidget(*add);
    buttons->addWidget(*remove);
    buttons->addStretch();
    right->addLayout(buttons);
  };
  patternList(localizedString("Include files matching:"), "includeList", &includeList_, &addInclude_, &deleteInclude_);
  patternList(localizedString("Exclude files matching:"), "excludeList", &excludeList_, &addExclude_, &deleteExclude_);
  layout->addWidget(detailBackground, 2);

  connect(addFilter_, &QPushButton::clicked, this, [this] { addFilterAction(); });
  connect(deleteFilter_, &QPushButton::clicked, this, [this] { deleteFilterAction(); });
  connect(addInclude_, &QPushButton::clicked, this, [this] { addIncludeFilterAction(); });
  connect(deleteInclude_, &QPushButton::clicked, this, [this] { deleteIncludeFilterAction(); });
  connect(addExclude_, &QPushButton::clicked, this, [this] { addExcludeFilterAction(); });
  connect(deleteExclude_, &QPushButton::clicked, this, [this] { deleteExcludeFilterAction(); });
  connect(filterList_, &QListWidget::itemSelectionChanged, this, [this] { filterSelectionChanged(); });
  connect(includeList_, &QListWidget::itemSelectionChanged, this, [this] { updateDeleteButtons(); });
  connect(excludeList_, &QListWidget::itemSelectionChanged, this, [this] { updateDeleteButtons(); });
  for (QListWidget* list : {includeList_, excludeList_})
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem* item) {
      startEditing(list == includeList_ ? List::Include : List::Exclude, list->row(item));
    });

  // selectIndex_ is still -1 here, so selecting row 0 counts as a change and loads the first
  // filter's patterns.
  filters_ = QXFilterOperation::filterList();
  reloadFilterList();
  selectFilterRow(0);
}

void QXFilterManageController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  checkFilter();
  filterList_->setFocus();
}

void QXFilterManageController::hideEvent(QHideEvent* event) {
  // The rebuild inside checkFilter ends an edit that is still open, so its text goes through the
  // usual end-of-editing step before the widget disappears.
  checkFilter();
  QWidget::hideEvent(event);
}

// Leaves the list without a selection, and the blocked signals keep filterSelectionChanged from
// running on a half-filled list. Callers therefore select a row afterwards.
void QXFilterManageController::reloadFilterList() {
  QSignalBlocker block(filterList_);
  filterList_->clear();
  for (int i = 0; i < filters_.size(); ++i) filterList_->addItem(QXFilterOperation::filterTitle(filters_[i].toMap(), i));
  if (filterListNeedScrollToBottom_) {
    filterListNeedScrollToBottom_ = false;
    filterList_->scrollToBottom();
  }
}

void QXFilterManageController::reloadPatternLists() {
  // An open editor ends before its row goes away.
  struct Ended {
    List list;
    int row;
    QString text;
  };
  // One slot is enough, since startEditing refuses to open a second editor while either list has
  // one.
  std::optional<Ended> ended;
  for (List list : {List::Include, List::Exclude}) {
    int row;
    QString text;
    if (editingText(list, &row, &text)) {
      closeEditor(list);
      ended = Ended{list, row, text};
    }
  }
  for (List list : {List::Include, List::Exclude}) {
    QListWidget* widget = listWidget(list);
    QSignalBlocker block(widget);
    widget->clear();
    for (const QString& p : patterns(list)) {
      auto* item = new QListWidgetItem(p, widget);
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The flag survives a rebuild that leaves the list empty and is used up by the first one that
    // has rows to scroll to.
    bool& scroll = list == List::Include ? includeListNeedScrollToBottom_ : excludeListNeedScrollToBottom_;
    if (scroll && widget->count() > 0) {
      scroll = false;
      widget->scrollToBottom();
    }
  }
  updateDeleteButtons();
  // Comes last because this step may change the patterns and call reloadPatternLists again. By
  // then the editor is closed and both lists are complete, so the nested call finds nothing to
  // end.
  if (ended) controlTextDidEndEditing(ended->list, ended->row, ended->text);
}

void QXFilterManageController::updateDeleteButtons() {
  deleteInclude_->setEnabled(!includeList_->selectedItems().isEmpty());
  deleteExclude_->setEnabled(!excludeList_->selectedItems().isEmpty());
}

// Calls the handler by hand with the signal blocked, so it runs once even when the row is already
// current and Qt would report no change.
void QXFilterManageController::selectFilterRow(int row) {
  {
    QSignalBlocker block(filterList_);
    filterList_->setCurrentRow(row);
  }
  filterSelectionChanged();
}

void QXFilterManageController::reselect() { selectFilterRow(selectIndex_); }

void QXFilterManageController::finishEditing() {
  for (List list : {List::Include, List::Exclude}) {
    int row;
    QString text;
    if (editingText(list, &row, &text)) {
      closeEditor(list);
      controlTextDidEndEditing(list, row, text);
    }
  }
}

// Settles the filter being left before loading the one selected. finishEditing and checkFilter may
// commit, and updateDatasource writes to filters_[selectIndex_], so both must run while that index
// still names the old filter.
void QXFilterManageController::filterSelectionChanged() {
  finishEditing();
  checkFilter();
  // Read after the steps above, since a commit there rebuilds the list and sets the current row
  // back to selectIndex_.
  const int row = filterList_->currentRow();
  if (row < 0 || filterList_->selectedItems().isEmpty()) {
    // An emptied selection is put back on the filter being edited, so the pattern lists on the
    // right keep belonging to a selected row.
    if (selectIndex_ >= 0 && selectIndex_ < filterList_->count()) {
      QSignalBlocker block(filterList_);
      filterList_->setCurrentRow(selectIndex_);
    }
    return;
  }
  // After a deletion the same index can name another filter. With three filters, deleting index 1
  // leaves two and selects index 1 again, so comparing rows alone would keep the deleted filter's
  // patterns on show.
  if (row != selectIndex_ || lastOperation_ == DeleteFilter) {
    selectIndex_ = row;
    const QVariantMap filter = filters_.value(row).toMap();
    include_ = filter.value("IncludeFilterList").toStringList();
    exclude_ = filter.value("ExcludeFilterList").toStringList();
    reloadPatternLists();
  }
  deleteFilter_->setEnabled(!(row == 0 && isPlainDefault(filters_.value(0).toMap())));
}

void QXFilterManageController::updateDatasource() {
  // With no valid filter selected there is nowhere to write the working copies, so nothing is
  // stored or posted.
  if (selectIndex_ < 0 || selectIndex_ >= filters_.size()) return;
  QVariantMap filter = filters_[selectIndex_].toMap();
  filter.insert("IncludeFilterList", include_);
  filter.insert("ExcludeFilterList", exclude_);
  // The map taken out above is a copy; without putting it back, the new patterns would not reach
  // filters_.
  filters_[selectIndex_] = filter;
  reloadPatternLists();
  deleteInclude_->setEnabled(false);
  deleteExclude_->setEnabled(false);
  UserDefaults::standard().setObject("Filter", filters_);
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification",
                                           QVariantList{quint32(lastOperation_), qint64(selectIndex_)});
}

// The write-back comes first because the titles are made from filters_. Rebuilding the list drops
// its selection, which reselect then restores.
void QXFilterManageController::commitAndReselect() {
  updateDatasource();
  reloadFilterList();
  reselect();
}

void QXFilterManageController::checkFilter() {
  // Ends any open edit first, so the checks below see its text in the arrays.
  reloadPatternLists();
  bool changed = exclude_.removeAll("*.*") > 0;
  for (QStringList* list : {&include_, &exclude_}) {
    // indexOf finds the first equal pattern, so an index before the last one means a repeat. One
    // pass drops one repeat per list; the commit leads back here through reselect, so "a, a, a"
    // shrinks to "a, a" and then to "a".
    if (list->size() >= 2 && list->indexOf(list->last()) < list->size() - 1) {
      list->removeLast();
      changed = true;
    }
  }
  if (changed) commitAndReselect();
}

void QXFilterManageController::addFilterAction() {
  finishEditing();
  checkFilter();
  filterListNeedScrollToBottom_ = true;
  // Set after the pending edit is finished, because ending an edit sets lastOperation_ to Edit.
  lastOperation_ = AddFilter;
  // The new filter lives in filters_ alone for now; it is stored with the next commit, such as the
  // one that follows an accepted edit of the row opened below.
  filters_.append(QXFilterOperation::defaultFilter());
  reloadFilterList();
  selectFilterRow(int(filters_.size()) - 1);
  startEditing(List::Include, 0);
}

void QXFilterManageController::removeSelectedFilter() {
  finishEditing();
  // Must follow finishEditing, which can set Edit, and precede selectFilterRow, which reloads the
  // patterns at an unchanged index only when it sees DeleteFilter.
  lastOperation_ = DeleteFilter;
  if (selectIndex_ >= 0 && selectIndex_ < filters_.size()) filters_.removeAt(selectIndex_);
  // Removing index 0 puts a default filter in its place: "A, B, C" without A becomes "default, B,
  // C". The last row is then selected, and the notification carries that index, 2 here, not the
  // deleted one.
  if (selectIndex_ == 0 || filters_.isEmpty()) filters_.insert(0, QXFilterOperation::defaultFilter());
  reloadFilterList();
  selectIndex_ = int(filters_.size()) - 1;
  selectFilterRow(selectIndex_);
  UserDefaults::standard().setObject("Filter", filters_);
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification",
                                           QVariantList{quint32(lastOperation_), qint64(selectIndex_)});
}

void QXFilterManageController::deleteFilterAction() {
  checkFilter();
  removeSelectedFilter();
}

void QXFilterManageController::controlTextDidEndEditing(List list, int row, const QString& text) {
  lastOperation_ = Edit;
  // An add action has already put this text into the array, so the flag is used up here and the
  // pattern is not handled twice.
  if (continuousOperate_) {
    continuousOperate_ = false;
    return;
  }
  QStringList& own = patterns(list);
  if (row < 0 || row >= own.size()) return;
  // The row's own pattern is taken out first so that contains looks at the others alone. Changing
  // "b" to "a" in "a, b" leaves "a", finds the repeat, and puts "a" back at row 1 for the alert. A
  // refused text returns without a commit, so filters_ keeps the earlier patterns.
  own.removeAt(row);
  if (list == List::Include) {
    if (own.contains(text)) {
      own.insert(row, text);
      reloadPatternLists();
      alertLater(kDuplicate, list, row);
      return;
    }
    // Clearing the sole include pattern yields "*.*". Clearing one of several inserts an empty
    // text, which the removeAll calls below drop, so clearing a row deletes its pattern.
    own.insert(row, text.isEmpty() && own.isEmpty() ? QStringLiteral("*.*") : text);
  } else {
    if (text == "*.*" || own.contains(text)) {
      own.insert(row, text);
      reloadPatternLists();
      alertLater(text == "*.*" ? kAllAsExclude : kDuplicate, list, row);
      return;
    }
    own.insert(row, text);
  }
  include_.removeAll(QString());
  exclude_.removeAll(QString());
  if (include_.isEmpty() && exclude_.isEmpty()) {
    removeSelectedFilter();
    // lastOperation_ is DeleteFilter at this point, so the patterns of row 0 are loaded even
    // though selectIndex_ already equals the row.
    selectIndex_ = 0;
    selectFilterRow(0);
    return;
  }
  commitAndReselect();
}

void QXFilterManageController::addIncludeFilterAction() {
  // The exclude list is settled before an include row is added: a refused last pattern there stops
  // the action, and otherwise the rebuild ends any open edit in either list.
  if (!exclude_.isEmpty()) {
    const QString last = exclude_.last();
    if (last == "*.*") {
      alertNow(kAllAsExclude);
      return;
    }
    if (repeatsAnother(exclude_, int(exclude_.size()) - 1, last)) {
      reloadPatternLists();
      return;
    }
    reloadPatternLists();
  }
  // An empty last pattern is a row still waiting for its text; no second blank row is put below
  // it.
  if (!include_.isEmpty() && include_.last().isEmpty()) return;
  int row;
  QString text;
  if (editingText(List::Include, &row, &text)) {
    // The rebuild in commitAndReselect will close this editor and run its end step, which this
    // flag turns into a no-op.
    continuousOperate_ = true;
    if (include_.isEmpty()) include_ << text;
    else include_.last() = text;
    const int last = int(include_.size()) - 1;
    if (repeatsAnother(include_, last, text)) {
      alertLater(kDuplicate, List::Include, last);
      return;
    }
    commitAndReselect();
  }
  includeListNeedScrollToBottom_ = true;
  include_ << QString();
  updateDatasource();
  // The last row is worked out when the timer fires, so it fits the patterns as they are then, not
  // as they were at the click.
  QTimer::singleShot(0, this, [this] {
    includeList_->clearSelection();
    startEditing(List::Include, int(include_.size()) - 1);
  });
}

void QXFilterManageController::addExcludeFilterAction() {
  if (!include_.isEmpty()) {
    if (repeatsAnother(include_, int(include_.size()) - 1, include_.last())) {
      reloadPatternLists();
      return;
    }
    reloadPatternLists();
  }
  if (!exclude_.isEmpty() && exclude_.last().isEmpty()) return;
  int row;
  QString text;
  if (editingText(List::Exclude, &row, &text)) {
    continuousOperate_ = true;
    if (!exclude_.isEmpty()) exclude_.removeLast();
    // The list is one shorter after removeLast, so the row is limited to the new size, the highest
    // position insert accepts.
    row = std::min(row, int(exclude_.size()));
    if (text == "*.*" || exclude_.contains(text)) {
      exclude_.insert(row, text);
      alertLater(text == "*.*" ? kAllAsExclude : kDuplicate, List::Exclude, row);
      return;
    }
    exclude_.insert(row, text);
    commitAndReselect();
  }
  excludeListNeedScrollToBottom_ = true;
  exclude_ << QString();
  updateDatasource();
  QTimer::singleShot(0, this, [this] {
    excludeList_->clearSelection();
    startEditing(List::Exclude, int(exclude_.size()) - 1);
  });
}

void QXFilterManageController::deleteIncludeFilterAction() {
  const int row = includeList_->currentRow();
  // A row can stay current without being selected, so both are checked before anything is deleted.
  if (row < 0 || row >= include_.size() || includeList_->selectedItems().isEmpty()) return;
  include_.removeAt(row);
  if (include_.isEmpty()) {
    include_ << "*.*";
    commitAndReselect();
    QTimer::singleShot(0, this, [this] { startEditing(List::Include, 0); });
    return;
  }
  commitAndReselect();
  // The commit cleared the selection and disabled the delete button. Selecting the last row
  // enables it again through itemSelectionChanged, so further clicks delete from the end.
  includeList_->setCurrentRow(includeList_->count() - 1);
}

void QXFilterManageController::deleteExcludeFilterAction() {
  const int row = excludeList_->currentRow();
  if (row < 0 || row >= exclude_.size() || excludeList_->selectedItems().isEmpty()) return;
  exclude_.removeAt(row);
  if (exclude_.isEmpty()) deleteExclude_->setEnabled(false);
  commitAndReselect();
  if (excludeList_->count() > 0) excludeList_->setCurrentRow(excludeList_->count() - 1);
}

void QXFilterManageController::alertNow(const QString& message) {
  AlertRequest alert;
  alert.informativeText = message;
  Prompter::shared().runAlert(alert);
}

void QXFilterManageController::alertLater(const QString& message, List list, int row) {
  // Waits for the event loop, so the call that refused the text has finished its rebuild before
  // the alert appears and the row is opened again.
  QTimer::singleShot(0, this, [this, message, list, row] {
    alertNow(message);
    listWidget(list)->clearSelection();
    startEditing(list, row);
  });
}

void QXFilterManageController::startEditing(List list, int row) {
  QListWidget* widget = listWidget(list);
  QListWidgetItem* item = widget->item(row);
  if (!item) return;
  for (List other : {List::Include, List::Exclude})
    if (editingText(other, nullptr, nullptr)) return;  // one field at a time
  auto* editor = new QLineEdit(item->text());
  editor->setObjectName("patternEditor");
  // The list takes ownership of the editor, which was created without a parent.
  widget->setItemWidget(item, editor);
  widget->scrollToItem(item);
  editor->setFocus();
  editor->selectAll();
  connect(editor, &QLineEdit::editingFinished, this, [this, list, widget, item, editor] {
    if (widget->itemWidget(item) != editor) return;
    // Row and text are read before closeEditor, which removes the editor. The row is looked up
    // from the item at this moment and not remembered from the start of the edit.
    const int r = widget->row(item);
    const QString text = editor->text();
    closeEditor(list);
    controlTextDidEndEditing(list, r, text);
  });
}

void QXFilterManageController::closeEditor(List list) {
  QListWidget* widget = listWidget(list);
  for (int i = 0; i < widget->count(); ++i)
    if (QWidget* editor = widget->itemWidget(widget->item(i))) {
      // Removing an editor that has the focus can emit editingFinished; with signals blocked, the
      // end step is not run a second time for the same text.
      editor->blockSignals(true);
      widget->removeItemWidget(widget->item(i));
    }
}

// Both out parameters may be null when the caller just needs to know whether an editor is open;
// they are left untouched when none is.
bool QXFilterManageController::editingText(List list, int* row, QString* text) const {
  QListWidget* widget = listWidget(list);
  for (int i = 0; i < widget->count(); ++i) {
    auto* editor = qobject_cast<QLineEdit*>(widget->itemWidget(widget->item(i)));
    if (!editor) continue;
    if (row) *row = i;
    if (text) *text = editor->text();
    return true;
  }
  return false;
}

}  // namespace quova
