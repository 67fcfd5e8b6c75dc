// The views share the controller's models and selection models, so a selection made in one view of a
// model shows in the others of it. Ctrl+Down opens, Ctrl+Up goes to the enclosing folder, Ctrl+[ and
// Ctrl+] go back and forward, F2 renames, Delete deletes, Ctrl+V pastes. The views take drops of
// archive entries only (the archive pane's drags); a right click shows the context menu.
#include "ui/filespane/FilesPaneView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QColumnView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/filespane/NodeDisplay.h"
#include "core/filespane/QXExpandedGetInfoWindowController.h"
#include "core/filespane/QXExpandedPreviewOperation.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NameEditor.h"
#include "platform/Prompter.h"
#include "ui/cloud/SystemSharePicker.h"
#include "ui/filespane/ExpandedBarView.h"
#include "ui/filespane/FileIconDelegate.h"
#include "ui/filespane/FileSelectionBarView.h"
#include "ui/filespane/FilesPaneMenu.h"
#include "ui/filespane/GetInfoWindow.h"
#include "ui/filespane/PaneListView.h"
#include "ui/filespane/PreviewWindow.h"
#include "ui/filespane/QXExpandedBrowser.h"
#include "ui/filespane/QXExpandedOutlineView.h"
#include "ui/filespane/WaitSpinner.h"

namespace quova {

namespace {
// Presents one controller's content through five interchangeable pages and turns the user's input
// into controller calls. The numbers 0 to 4 serve alike as button id, page index and the
// controller's view type, so their orders must agree. A chosen button calls the controller, whose
// viewTypeChanged signal then brings the page forward. Keys, drops and presses on icon names go
// through eventFilter(), while context menus, Get Info windows, previews and share menus are
// started from here for the current selection.
void prepare(QAbstractItemView* v, const char* name, QAbstractItemModel* model, QItemSelectionModel* selection) {
  v->setObjectName(name);
  v->setAccessibleName(FilesPaneView::tr("Folder contents"));
  v->setModel(model);
  // Must come after setModel(), which gives the view a new selection model of its own. The model
  // and the selection model have to belong together: Qt refuses a selection model made for another
  // model.
  v->setSelectionModel(selection);
  v->setFrameShape(QFrame::NoFrame);
  v->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->setDragEnabled(true);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Call this after prepare(): the header has no sections until a model is set, and resizing a
// section that does not exist does nothing. Uniform heights let the tree measure one row instead
// of each.
void prepareTree(QTreeView* t) {
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->header()->setStretchLastSection(false);
  t->header()->resizeSection(0, 240);
  t->header()->resizeSection(1, 140);
  t->header()->resizeSection(2, 80);
  t->header()->resizeSection(3, 160);
}
}  // namespace

FilesPaneView::FilesPaneView(QXFileExpandedViewController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName("filesPane");
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  auto* top = top_ = new QWidget(this);
  top->setObjectName("filesPaneTopBar");
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(0, 0, 6, 0);
  topRow->setSpacing(0);
  bar_ = new ExpandedBarView(controller_->expandedBarController(), top);
  topRow->addWidget(bar_, 1);
  viewButtons_ = new QButtonGroup(this);
  viewButtons_->setExclusive(true);
  static const char* const kinds[] = {"Icons", "List", "Columns", "Cover Flow", "Flat"};
  static const char* const marks[] = {"\u25A6", "\u2630", "\u25EB", "\u25AD", "\u2261"};
  for (int i = 0; i < 5; ++i) {
    auto* b = new QToolButton(top);
    b->setObjectName(QString("viewType%1").arg(i));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setText(QString::fromUtf8(marks[i]));
    b->setToolTip(tr(kinds[i]));
    b->setAccessibleName(tr(kinds[i]));
    viewButtons_->addButton(b, i);
    topRow->addWidget(b);
  }
  // The view follows the chosen button however it is chosen (a click, a key, an assistive tool's toggle,
  // which sends no click); showViewType() checks it quietly.
  connect(viewButtons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // In an exclusive group one choice toggles two buttons, the old one off and the new one on;
    // only the second may switch the view.
    if (!on) return;
    switch (id) {
      case 0: controller_->viewIcons(); break;
      case 1: controller_->viewList(); break;
      case 2: controller_->viewTree(); break;
      case 3: controller_->viewFlow(); break;
      case 4: controller_->viewFlat(); break;
    }
  });
  col->addWidget(top);

  stack_ = new QStackedWidget(this);
  stack_->setObjectName("filesPaneViews");
  icons_ = new PaneListView(controller_, stack_, false);
  prepare(icons_, "iconView", controller_->arrayModel(), controller_->arraySelection());
  icons_->setViewMode(QListView::IconMode);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setMovement(QListView::Static);
  icons_->setLayoutMode(QListView::Batched);
  // Batched layout places 500 items at a time and lets events through in between, so 100,000 items
  // take 200 short steps and the first icons show early.
  icons_->setBatchSize(500);
  icons_->setIconSize(QSize(64, 64));
  icons_->setGridSize(FileIconDelegate::kItemSize);
  icons_->setWordWrap(true);
  // Every item fills the same grid cell: the layout asks for one size, not one per item (100,000 items
  // would each be measured, their type icons looked up, on the main thread).
  icons_->setUniformItemSizes(true);
  // The names are two-line icon labels, renamed in place.
  auto* iconItems = new FileIconDelegate(icons_);
  iconItems->editing = [this](const QModelIndex& index) {
    // The edited item is stored by its column 0 index, so the index being painted is brought to
    // that column before the two are compared.
    return iconNameEditor_->isEditing() && editedIcon_ == index.siblingAtColumn(0);
  };
  icons_->setItemDelegate(iconItems);
  iconNameEditor_ = new NameEditor(icons_->viewport());
  iconNameEditor_->commit = [this](const QString& name) {
    // An empty or unchanged name brings the old one back: nothing is renamed.
    if (!name.isEmpty() && name != editedIcon_.data(Qt::DisplayRole).toString())
      controller_->viaViewInterfaceToRenameFiles(name);
    return true;
  };
  iconNameEditor_->ended = [this] {
    // Forgetting the item and repainting brings back its normal label and highlight, and the focus
    // returns to the view so that its keys work again.
    editedIcon_ = QPersistentModelIndex();
    icons_->viewport()->update();
    icons_->setFocus();
  };
  icons_->viewport()->installEventFilter(this);
  list_ = new QXExpandedOutlineView(controller_, stack_);
  prepare(list_, "listView", controller_->treeModel(), controller_->treeSelection());
  prepareTree(list_);
  list_->setSortingEnabled(true);
  list_->header()->setSortIndicator(0, Qt::AscendingOrder);
  // Two pointers to one widget: browser_ is used for the quickLook callback, columns_ wherever the
  // pane treats it as a view.
  columns_ = browser_ = new QXExpandedBrowser(controller_, stack_);
  browser_->quickLook = [this] { togglePreview(); };
  prepare(columns_, "treeView", controller_->treeModel(), controller_->treeSelection());
  columns_->setResizeGripsVisible(true);
  flowPage_ = new QWidget(stack_);
  flowPage_->setObjectName("flowPage");
  auto* flowCol = new QVBoxLayout(flowPage_);
  flowCol->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Vertical, flowPage_);
  // The cover strip and the table below it share the array model and its selection, so moving
  // through one follows in the other.
  flow_ = new PaneListView(controller_, split, true);
  prepare(flow_, "flowView", controller_->arrayModel(), controller_->arraySelection());
  flow_->setViewMode(QListView::IconMode);
  flow_->setFlow(QListView::LeftToRight);
  flow_->setWrapping(false);
  flow_->setMovement(QListView::Static);
  flow_->setIconSize(QSize(128, 128));
  flow_->setGridSize(QSize(170, 170));
  flow_->setUniformItemSizes(true);
  flowList_ = new QXFileExpandedTableView(controller_, split);
  prepare(flowList_, "flowListView", controller_->arrayModel(), controller_->arraySelection());
  prepareTree(flowList_);
  flowList_->setRootIsDecorated(false);
  split->addWidget(flow_);
  split->addWidget(flowList_);
  split->setSizes({220, 200});
  flowCol->addWidget(split);
  flat_ = new QXFileExpandedTableView(controller_, stack_);
  prepare(flat_, "flatListView", controller_->flatModel(), controller_->flatSelection());
  prepareTree(flat_);
  flat_->setRootIsDecorated(false);
  // The order of adding fixes the page numbers, which showViewType() takes straight from the view
  // type. Cover flow adds its whole page, not the two views inside the splitter.
  for (QWidget* w : {static_cast<QWidget*>(icons_), static_cast<QWidget*>(list_), static_cast<QWidget*>(columns_),
                     flowPage_, static_cast<QWidget*>(flat_)})
    stack_->addWidget(w);
  col->addWidget(stack_, 1);

  selectionBar_ = new FileSelectionBarView(controller_->fileSelectionBarViewController(), this);
  col->addWidget(selectionBar_);
  spinner_ = new WaitSpinner(this);

  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(list_),
                               static_cast<QAbstractItemView*>(flow_), static_cast<QAbstractItemView*>(flowList_),
                               static_cast<QAbstractItemView*>(flat_)}) {
    connect(v, &QAbstractItemView::doubleClicked, controller_, &QXFileExpandedViewController::gotoChildFolderOrOpenChildFile);
    v->installEventFilter(this);
  }
  // The column view gets the filter but is left out of the double-click connection above; its
  // single clicks go to treeViewClicked() further down.
  columns_->installEventFilter(this);
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(list_),
                               static_cast<QAbstractItemView*>(columns_), static_cast<QAbstractItemView*>(flow_),
                               static_cast<QAbstractItemView*>(flowList_), static_cast<QAbstractItemView*>(flat_)}) {
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) { showContextMenu(v, at); });
    // A list's static movement turns its dragging off: every view drags its selection out.
    v->setDragEnabled(true);
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
    // Keys arrive at the view, but mouse presses and drags arrive at its viewport, so both are
    // filtered. The icon view's viewport was given the filter before; installing the same filter
    // again does not make it run twice.
    v->viewport()->installEventFilter(this);
  }
  connect(controller_, &QXFileExpandedViewController::columnSelectionRollbackRequested, this,
          &FilesPaneView::rollBackColumnSelection);
  connect(controller_, &QXFileExpandedViewController::sortRequested, this, [this](int column, Qt::SortOrder order) {
    for (QTreeView* t : {list_, flowList_}) {
      // Only the arrow should move here. With its signals on, the list's header would report the
      // new indicator and have the tree model sorted again.
      const QSignalBlocker block(t->header());
      t->header()->setSortIndicator(column, order);
    }
  });
  connect(columns_, &QAbstractItemView::clicked, controller_, &QXFileExpandedViewController::treeViewClicked);
  connect(list_->header(), &QHeaderView::sortIndicatorChanged, controller_->treeModel(),
          [this](int column, Qt::SortOrder order) { controller_->treeModel()->sort(column, order); });

  connect(controller_, &QXFileExpandedViewController::viewTypeChanged, this, &FilesPaneView::showViewType);
  connect(controller_, &QXFileExpandedViewController::firstResponderRequested, this, [this](int type) {
    if (QAbstractItemView* v = view(type)) v->setFocus();
  });
  connect(controller_, &QXFileExpandedViewController::waitIndicatorChanged, spinner_, &WaitSpinner::setSpinning);
  connect(controller_, &QXFileExpandedViewController::columnSelectionRequested, this, &FilesPaneView::selectColumns);
  // The signals connected above tell of changes only, so the present view type and wait state are
  // taken over by hand.
  showViewType(controller_->viewType());
  spinner_->setSpinning(controller_->waitIndicatorVisible());
}

FilesPaneView::~FilesPaneView() {
  // The preview queue was handed the same shared operation, so letting go of our pointer would not
  // by itself end one still running.
  if (preview_) preview_->stop();
}

// Cover flow answers with its table, not the strip of covers, so the table is what gets the focus.
// A number outside 0 to 4 gives null, which the caller has to test.
QAbstractItemView* FilesPaneView::view(int viewType) const {
  switch (viewType) {
    case 0: return icons_;
    case 1: return list_;
    case 2: return columns_;
    case 3: return flowList_;
    case 4: return flat_;
  }
  return nullptr;
}

void FilesPaneView::showViewType(int type) {
  if (type < 0 || type > 4) return;
  stack_->setCurrentIndex(type);
  // The group's signals are held back while the button is checked; otherwise idToggled would call
  // the controller again for a change that came from it. The group still unchecks the previous
  // button.
  const QSignalBlocker quiet(viewButtons_);
  if (QAbstractButton* b = viewButtons_->button(type)) b->setChecked(true);
}

// Walks down from the root, one row number per level: {2, 0} is the first child of the third top
// item. If a row is missing the method returns before touching anything; an empty path ends at no
// item and so clears the selection.
void FilesPaneView::selectColumns(const QList<int>& indexPath) {
  QModelIndex at;
  for (int row : indexPath) {
    at = controller_->treeModel()->index(row, 0, at);
    if (!at.isValid()) return;
  }
  columns_->setCurrentIndex(at);
  // Setting the current item leaves the selection to the view's own rules; this makes the row the
  // only one selected whatever they did.
  controller_->treeSelection()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FilesPaneView::showGetInfoWindow() {
  NodeList nodes = controller_->selectedObjects();
  // Nothing selected: the shown folder's window.
  if (nodes.isEmpty())
    if (NodePtr shown = controller_->activeNode()) nodes << shown;
  // There is at most one window per local path: a node whose window is open has it brought to the
  // front instead. Nodes that are not QXFileNode are passed over.
  for (const NodePtr& n : nodes) {
    auto node = std::dynamic_pointer_cast<QXFileNode>(n);
    if (!node) continue;
    if (QWidget* open = getInfoWindows_.value(node->localPath())) {
      open->raise();
      open->activateWindow();
      continue;
    }
    auto* c = new QXExpandedGetInfoWindowController(node);
    auto* w = new GetInfoWindow(c, this);
    // The path is copied now so that closing removes the very key that was inserted, even if the
    // node's path differs by then.
    const QByteArray path = node->localPath();
    c->getInfoWindowControllerWillClose = [this, path](QXExpandedGetInfoWindowController*) { getInfoWindows_.remove(path); };
    getInfoWindows_.insert(path, w);
    w->show();
  }
}

QWidget* FilesPaneView::getInfoWindow(const QString& path) const { return getInfoWindows_.value(path.toUtf8()); }

void FilesPaneView::togglePreview() {
  if (preview_) {
    preview_->stop();
    const bool wasShowing = PreviewWindow::shared().isVisible();
    // preview_ has to be empty before the delayed call below: the second run then skips this block
    // and starts a new operation for whatever is selected at that time. If the window was not
    // visible, the new operation starts at once.
    preview_.reset();
    if (wasShowing) {
      PreviewWindow::shared().close();
      // The pane may be destroyed during the half second, so the callback holds a guarded pointer
      // and does nothing once it is null.
      QPointer<FilesPaneView> self(this);
      Clock::shared().performAfter(std::chrono::milliseconds(500), [self] {
        if (self) self->togglePreview();
      });
      return;
    }
  }
  const NodeList sel = controller_->selectedObjects();
  // By now an earlier preview has been stopped, so with an empty selection or a cloud folder no
  // operation is left.
  if (sel.isEmpty() || controller_->isCloudFile()) return;
  preview_ = std::make_shared<QXExpandedPreviewOperation>(sel);
  preview_->refreshPreviewPanel = [](const QList<QXExpandedNodePreview>& items) { PreviewWindow::shared().showItems(items); };
  QXExpandedPreviewOperation::previewQueue().addOperation(preview_);
}

void FilesPaneView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The spinner is in no layout and floats over the views, so it is centred by hand: in a pane 800
  // wide, a spinner 40 wide goes to x 380.
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

// Opens the name editor if the press falls on the label of an already selected icon, and returns
// true only then; the caller swallows the press in that case. A first click therefore selects and
// a later one on the name renames. The point is in viewport coordinates, as indexAt() and
// visualRect() expect.
bool FilesPaneView::beginIconRename(const QPoint& at) {
  const QModelIndex index = icons_->indexAt(at);
  if (!index.isValid() || iconNameEditor_->isEditing() || controller_->isCloudFile()) return false;
  if (!icons_->selectionModel()->isSelected(index)) return false;
  const QRect label = FileIconDelegate::labelRect(icons_->visualRect(index));
  if (!label.contains(at)) return false;
  // Several icons may be selected; the others are dropped, because the commit passes on only the
  // new name and the controller is not told which item was edited.
  icons_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  editedIcon_ = index.siblingAtColumn(0);
  // The editor is one line high although the label has room for two: a font 17 pixels high gives
  // 23, within the label's 26.
  iconNameEditor_->begin(QRect(label.x(), label.y(), label.width(), icons_->fontMetrics().height() + 6),
                         index.data(Qt::DisplayRole).toString());
  return true;
}

QMenu* FilesPaneView::contextMenu() { return FilesPaneMenu::make(this, this); }

void FilesPaneView::showContextMenu(QAbstractItemView* v, const QPoint& at) {
  // A right click on empty space clears the selection: the menu is the shown folder's. Views with rules
  // of their own for the right press have made the selection already.
  if (v->property("paneRightPress").toBool()) {
  } else if (!v->indexAt(at).isValid()) {
    controller_->clearSelection();
  } else if (!v->selectionModel()->isSelected(v->indexAt(at))) {
    // Only an item outside the selection replaces it; a right click on one of several selected
    // items keeps them all for the menu.
    v->selectionModel()->select(v->indexAt(at), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // The menu is made after the selection is settled, since its entries are validated while it is
  // being built.
  QMenu* menu = contextMenu();
  // Each right click makes a new menu with the pane as parent; without deletion on close they
  // would pile up until the pane goes. popup() returns at once, so the menu cannot simply be
  // deleted here.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(v->viewport()->mapToGlobal(at));
}

void FilesPaneView::getShareableLinks() {
  if (!controller_->isCloudFile() || controller_->checkIsCloudLogOut()) return;
  QPointer<FilesPaneView> self(this);
  // Each selected node asks for its link separately, so several nodes can bring up several share
  // menus. The name is copied because the answer is handled after this loop has moved on.
  for (const NodePtr& n : controller_->selectedObjects()) {
    const QString name = n->name();
    n->getLink([self, name](QString link) {
      // Widgets may be used on the main thread only, so the answer is posted there. The pane is
      // tested inside the posted call, as it can go away at any time before that runs.
      MainThread::post([self, name, link] {
        if (!self) return;
        // The callback has a single string for both results, so this fixed text marks a failure
        // and must be caught before it is offered as a link.
        if (link == "kCopyLinkToPasteboardEmailNotVerified") {
          Prompter::shared().runAlert({tr("The e-mail address of this account is not verified."),
                                       tr("Verify the account's e-mail address with the service, then try again."), {},
                                       AlertRequest::Style::Warning});
          return;
        }
        self->showShareMenu(name, link);
      });
    });
  }
}

void FilesPaneView::showShareMenu(const QString& name, const QString& link) {
  QMenu* menu = SystemSharePicker::show(nullptr, link, name);
  // Null entries are cleared out before the new menu is added, so they do not gather in the list.
  shareMenus_.removeAll(nullptr);
  shareMenus_ << menu;
}

void FilesPaneView::rollBackColumnSelection() {
  // Back to the folder whose column held the changed item.
  const QModelIndex current = columns_->currentIndex();
  // With the current item at Docs/a/b, Docs/a becomes current and selected. A top-level item has
  // no valid parent, so then the selection is only cleared.
  const QModelIndex up = current.isValid() ? current.parent() : QModelIndex();
  if (up.isValid()) {
    columns_->setCurrentIndex(up);
    controller_->treeSelection()->select(up, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    controller_->treeSelection()->clearSelection();
  }
}

// Returning true ends an event here; whatever falls through reaches the view as usual. Drags and
// drops are handled for all the views alike, icon presses for one viewport only, and the keys
// last.
bool FilesPaneView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // A drag-enter event is derived from the drag-move event, so one cast serves both types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!QXFileExpandedViewController::acceptsDrop(drag->mimeData())) {
      drag->ignore();
      return true;
    }
    const Qt::DropActions allowed = drag->possibleActions();
    // Link is preferred, then copy. A source offering copy and move gets copy; one offering only
    // move is refused.
    if (allowed & Qt::LinkAction) drag->setDropAction(Qt::LinkAction);
    else if (allowed & Qt::CopyAction) drag->setDropAction(Qt::CopyAction);
    else {
      drag->ignore();
      return true;
    }
    // Plain accept() keeps the action just set; acceptProposedAction() would put the proposed one
    // back.
    drag->accept();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (controller_->performDragOperation(drop->mimeData())) drop->acceptProposedAction();
    else drop->ignore();
    return true;
  }
  if (watched == icons_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    // Only a plain left press can start a rename; with Ctrl or Shift held it goes on to the view,
    // which uses it to extend the selection.
    if (press->button() == Qt::LeftButton && press->modifiers() == Qt::NoModifier &&
        beginIconRename(press->position().toPoint()))
      return true;
    // A press elsewhere in the icon view finishes a rename in progress. The press itself then
    // still goes to the view, so it also selects what lies under it.
    if (iconNameEditor_->isEditing()) iconNameEditor_->commitEdit();
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only the Control bit is tested, so other modifiers make no difference: Shift+F2 acts like F2.
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  if (ctrl && key->key() == Qt::Key_Down) {
    // The argument is false for the column view and true for the others.
    controller_->performCommandDownKey(watched != columns_);
    return true;
  }
  if (ctrl && key->key() == Qt::Key_Up) {
    controller_->gotoParentFolder();
    return true;
  }
  if (ctrl && key->key() == Qt::Key_BracketLeft) {
    controller_->goBack();
    return true;
  }
  if (ctrl && key->key() == Qt::Key_BracketRight) {
    controller_->goForward();
    return true;
  }
  if (!ctrl && key->key() == Qt::Key_F2) {
    controller_->presentPanelToRenameFilesInExpandedMode();
    return true;
  }
  if (!ctrl && key->key() == Qt::Key_Delete) {
    controller_->presentPanelToDeleteFilesInExpandedMode();
    return true;
  }
  if (ctrl && key->key() == Qt::Key_V) {
    controller_->pasteItem();
    return true;
  }
  if (ctrl && key->key() == Qt::Key_I) {
    showGetInfoWindow();
    return true;
  }
  if (!ctrl && key->key() == Qt::Key_Space) {
    togglePreview();
    return true;
  }
  if (!ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    controller_->gotoChildFolderOrOpenChildFile();
    return true;
  }
  // Keys not handled above, such as the plain arrows, are left to the view's own navigation.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quova
