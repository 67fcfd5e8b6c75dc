// The outline turns clicks and right-clicks into the controller's calls and shows its menus with
// popup() (never a nested event loop), at the clicked cell's top left for the "Add Cloud" pop-up and
// at the pointer for a context menu.
#include "ui/sidebar/QXSourceListOutlineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "platform/ThemeIcons.h"
#include "ui/sidebar/SidebarOutlineModel.h"

namespace quova {

namespace {
// Rows as high as the model says, a header of no height drawn not at all.
class OutlineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The model's height wins when it has one: 26 for a row, 0 for a header that is not shown. If
  // the role is missing, toSize() gives a height of -1 and the base class's height stands.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QSize wanted = index.data(Qt::SizeHintRole).toSize();
    if (wanted.height() >= 0) s.setHeight(wanted.height());
    return s;
  }
  // A header's title in the text's colour, dimmed (in both looks).
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills the option from the index and must come first, or it could overwrite the
    // dimmed colour.
    QStyledItemDelegate::initStyleOption(option, index);
    // An index with a parent is an ordinary row and keeps the full text colour.
    if (index.parent().isValid()) return;
    QColor dim = option->palette.color(QPalette::Text);
    dim.setAlphaF(0.6f);
    option->palette.setColor(QPalette::Text, dim);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A header sized 0 stops here, so no text or background is drawn for it; a 16 px header
    // passes.
    if (option.rect.height() <= 1) return;
    QStyledItemDelegate::paint(painter, option, index);
  }
};
}  // namespace

// The model and the delegate are children of the view and go with it. The controller is a plain
// pointer that the view does not own and uses unchecked, so it has to stay alive while the view is
// in use. reloadGroups() comes last because expanding and selecting need the model in place.
QXSourceListOutlineView::QXSourceListOutlineView(QXSourceListViewController* controller, QWidget* parent)
    : QTreeView(parent), controller_(controller), model_(new SidebarOutlineModel(controller, this)) {
  setObjectName("sourceOutlineView");
  setHeaderHidden(true);
  setRootIsDecorated(false);
  // Takes collapsing away from the user; expandAll() in reloadGroups() still works.
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(8);
  // Rows and headers differ in height; with uniform heights Qt would measure one item and use its
  // height for all.
  setUniformRowHeights(false);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(18, 18));
  setItemDelegate(new OutlineDelegate(this));
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  model_->setPalette(palette());
  setModel(model_);
  connect(controller_, &QXSourceListViewController::groupsChanged, this, [this] { reloadGroups(); });
  connect(controller_, &QXSourceListViewController::selectionCleared, this, [this] { clearSelection(); });
  connect(controller_, &QXSourceListViewController::addCloudMenuRequested, this,
          [this](const QList<QXSourceListViewController::MenuEntry>& entries) { showAddCloudMenu(entries); });
  // A header gives row -1 and is ignored. clickOutlineAction() is told no row, so selectRow() has
  // to run before it.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    const auto ref = model_->refOf(index);
    if (ref.row < 0) return;
    controller_->selectRow(ref);
    controller_->clickOutlineAction();
  });
  reloadGroups();
}

// A model reset drops the view's expansion and selection, so both are put back afterwards. The
// selection comes from the controller, not from the view, which has lost its own by then.
void QXSourceListOutlineView::reloadGroups() {
  const auto selected = controller_->selectedRow();
  model_->setPalette(palette());
  model_->reset();
  expandAll();
  if (selected) setCurrentIndex(model_->indexOf(*selected));
  else clearSelection();
}

QModelIndex QXSourceListOutlineView::indexFor(const QXSourceListViewController::RowRef& ref) const {
  return model_->indexOf(ref);
}

// Emits the view's own clicked signal, so the call takes the same path as a mouse click, through
// the handler in the constructor. Headers and rows that do not exist are ignored.
void QXSourceListOutlineView::clickRow(const QXSourceListViewController::RowRef& ref) {
  const QModelIndex index = model_->indexOf(ref);
  if (!index.isValid() || ref.row < 0) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  emit clicked(index);
}

QIcon QXSourceListOutlineView::imageNamed(const QString& name, const QPalette&) {
  // Each name maps to a theme icon and a standard pixmap for themes that lack it:
  // "SidebarMusicFolder" asks for "folder-music" and falls back to SP_DirIcon.
  static const QHash<QString, std::pair<const char*, QStyle::StandardPixmap>> images{
      {"SidebarHomeFolder", {"user-home", QStyle::SP_DirHomeIcon}},
      {"SidebarDocumentsFolder", {"folder-documents", QStyle::SP_DirIcon}},
      {"SidebarDesktopFolder", {"user-desktop", QStyle::SP_DesktopIcon}},
      {"SidebarDownloadsFolder", {"folder-download", QStyle::SP_DirIcon}},
      {"SidebarApplicationsFolder", {"folder", QStyle::SP_DirIcon}},
      {"SidebarMoviesFolder", {"folder-videos", QStyle::SP_DirIcon}},
      {"SidebarMusicFolder", {"folder-music", QStyle::SP_DirIcon}},
      {"SidebarPicturesFolder", {"folder-pictures", QStyle::SP_DirIcon}},
      {"SidebariCloud", {"folder-cloud", QStyle::SP_DirLinkIcon}},
      {"SidebarExternalDisk", {"drive-harddisk", QStyle::SP_DriveHDIcon}},
      {"SidebarGenericFolder", {"package-x-generic", QStyle::SP_FileIcon}},
      {"share-menu-linkora", {"folder-cloud", QStyle::SP_DriveNetIcon}},
      {"share-menu-icloud", {"folder-cloud", QStyle::SP_DriveNetIcon}},
      {"share-menu-dropbox", {"folder-cloud", QStyle::SP_DriveNetIcon}},
      {"share-menu-googledrive", {"folder-cloud", QStyle::SP_DriveNetIcon}},
      {"share-menu-onedrive", {"folder-cloud", QStyle::SP_DriveNetIcon}},
      {"toolbar-add-new", {"list-add", QStyle::SP_FileDialogNewFolder}}};
  const auto it = images.constFind(name);
  if (it == images.constEnd()) return {};
  // One icon per name and theme: a new one reads and decodes its picture files again at each paint.
  static QHash<QString, QIcon> made;
  // The theme's name is part of the key, so after a change of theme the icon is looked up anew
  // instead of coming from the old theme. Fallback icons are kept in the same way.
  const QString key = QIcon::themeName() + '/' + name;
  if (const auto m = made.constFind(key); m != made.constEnd()) return *m;
  const QIcon themed = ThemeIcons::icon(it->first);
  return *made.insert(key, themed.isNull() ? QApplication::style()->standardIcon(it->second) : themed);
}

// Builds the menu without showing it; an empty list gives null, which callers must check. The menu
// deletes itself on closing, and lastMenu_, a QPointer, then turns null by itself.
QMenu* QXSourceListOutlineView::makeMenu(const QList<QXSourceListViewController::MenuEntry>& entries, bool addCloud) {
  if (entries.isEmpty()) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(addCloud ? "addCloudMenu" : "sidebarContextMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QXSourceListViewController> controller(controller_);
  for (const auto& e : entries) {
    QAction* a = menu->addAction(e.title);
    a->setData(e.data);
    if (!e.image.isEmpty()) a->setIcon(imageNamed(e.image, palette()));
    // The entry is captured by value because the action fires after this method has returned, when
    // the caller's list may be gone. The "Add Cloud" menu passes on just the title, a context menu
    // the whole entry.
    connect(a, &QAction::triggered, controller_, [controller, e, addCloud] {
      if (!controller) return;
      if (addCloud) controller->addCloud(e.title);
      else controller->performMenuEntry(e);
    });
  }
  lastMenu_ = menu;
  return menu;
}

QMenu* QXSourceListOutlineView::menuForRow(const QXSourceListViewController::RowRef& ref) {
  return makeMenu(controller_->contextMenuFor(ref), false);
}

void QXSourceListOutlineView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // Empty space below the rows has no menu. A header does reach the controller, as row -1, and an
  // empty list from there means no menu.
  if (!index.isValid()) return;
  if (QMenu* menu = menuForRow(model_->refOf(index))) menu->popup(event->globalPos());
}

void QXSourceListOutlineView::showAddCloudMenu(const QList<QXSourceListViewController::MenuEntry>& entries) {
  QMenu* menu = makeMenu(entries, true);
  if (!menu) return;
  const auto selected = controller_->selectedRow();
  // With no selected row the rectangle is empty and its corner is (0, 0), so the menu opens at the
  // viewport's top left. visualRect() works in viewport coordinates, hence the mapping through
  // viewport().
  const QRect cell = selected ? visualRect(model_->indexOf(*selected)) : QRect();
  menu->setActiveAction(nullptr);
  menu->popup(viewport()->mapToGlobal(cell.topLeft()));
}

}  // namespace quova
