// The archive window: a main window whose areas (the sidebar, the files pane with its bars, the archive
// pane with the zip bar over its five content views and the unzip-selection bar under them, the action
// pane, the divider) are laid out in code from the window controller's mode model; the toolbar, the
// View and File menus with their validation, and the look following the palette. It holds the view
// controller (the document's delegate) and the window controller, and only turns events into their
// calls. The files pane is the pane's own view over its controller, the sidebar its outline over its
// controller and the action pane its own controller's.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "core/filespane/FilesPaneHost.h"
#include "core/sidebar/SidebarHost.h"
#include "core/viewrules/SegmentedCells.h"

class QAbstractItemView;
class QButtonGroup;
class QColumnView;
class QDialog;
#include <QFrame>
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;

namespace quova {

class ArchiveEntryCommands;
class ArchiveOpenCommands;
class ArchivePanelCommands;
class QXEncryptionPasswordWindowController;
class QXActionPaneViewController;

class ArchiveWindowController;
class FilesPaneView;
class QXFileExpandedViewController;
class QXSourceListOutlineView;
class QXSourceListViewController;
class DividerView;
class QXZipArchive;
class QXZipArchiveViewController;
class QXZipColorWell;
class ArchiveSearch;
class SearchField;
class UnzipSelectionBarView;
class ViewActions;
class WindowHost;
class ZipBarView;

class QXZipArchiveWindow final : public QMainWindow {
  Q_OBJECT
 public:
  // A null host: the base host's answers.
  explicit QXZipArchiveWindow(QXZipArchive* archive, std::shared_ptr<WindowHost> host = nullptr,
                              QWidget* parent = nullptr);
  ~QXZipArchiveWindow() override;

  // How long after the first show the frame events still tell of the placement, not of the user
  // (2 s; tests shorten it).
  static void setPlacementSettleTime(int ms);
  // Whether that time is over (frames are saved from then on).
  bool isPlacementSettled() const { return placed_ && !placedFrame_.isValid(); }
  QXZipArchiveViewController* archiveViewController() const { return vc_.get(); }
  ArchivePanelCommands* panelCommands() const { return panels_; }
  ArchiveEntryCommands* entryCommands() const { return entryCommands_; }
  ArchiveOpenCommands* openCommands() const { return openCommands_; }
  QXEncryptionPasswordWindowController* encryptionPasswordWindowController() const { return encryptionSheet_; }
  std::shared_ptr<QXZipArchiveViewController> sharedViewController() const { return vc_; }
  ArchiveWindowController* windowController() const { return wc_; }
  ZipBarView* zipBarView() const { return zipBar_; }
  UnzipSelectionBarView* unzipSelectionBarView() const { return unzipBar_; }
  DividerView* divider() const { return divider_; }
  QAbstractItemView* contentView(int viewType) const;
  // The cover flow (view type 3 shows it over contentView(3), its list).
  QWidget* flowView() const { return flowView_; }
  ViewActions* viewActions() const { return viewActions_.get(); }
  ArchiveSearch* search() const { return search_; }
  SearchField* searchField() const { return searchField_; }
  QWidget* sidebarArea() const { return sidebar_; }
  QXSourceListViewController* sourceViewController() const { return sourceList_; }
  QXSourceListOutlineView* sourceOutlineView() const { return outline_; }
  QWidget* filesArea() const { return files_; }
  QXFileExpandedViewController* fileExpandedViewController() const { return filesPane_; }
  FilesPaneView* filesPaneView() const { return filesView_; }
  QWidget* archivePane() const { return zipPane_; }
  QWidget* actionPane() const { return actionPane_; }
  QXActionPaneViewController* actionPaneViewController() const { return actionPaneController_; }
  QToolButton* maximizeButton() const { return maximize_; }
  QMenu* viewMenu() const { return viewMenu_; }
  QMenu* fileMenu() const { return fileMenu_; }
  // The archive pane's context menu (the entry commands of the File menu), validated as it opens at
  // the pointer.
  QMenu* entryMenu() const { return entryMenu_; }
  void showEntryMenu();
  // Validates and titles the menu items as when a menu opens.
  void validateMenus();
  // Enables, titles, hides and ticks every menu and toolbar action that names its command.
  void applyValidation();
  // Whether the keyboard focus is in the files pane (its commands then act on its selection).
  bool filesPaneHasFocus() const;
  // Lays the areas out from the mode model.
  void layoutAreas();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // A cloud unzip of the toolbar for a cloud with several accounts: a menu of their addresses pops up
  // (true), each unzipping with its account; one account or none: false.
  bool popUpCloudAccounts(const QString& action);
  // A cloud command's item: a submenu of the cloud's accounts when it has several, none otherwise.
  void setUpAccountSubmenu(QAction* item, const QString& cloudName, const QString& subAction);
  void buildAreas();
  // What the files pane asks of this window.
  FilesPaneHost filesPaneHost();
  // What the sidebar asks of this window.
  SidebarHost sidebarHost();
  void buildContentViews();
  void buildMenusAndToolbar();
  void buildEntryMenu();
  void buildSearch();
  void showViewType(int type);
  void updateLook();
  // The two maximise buttons' pictures, for the mode and the look.
  void updateMaximizeIcons();
  void updateActionPane();
  // Sends what a segmented cell names ("goBack:", "viewList:" ...).
  void performCellAction(const QString& action);
  // Checks the view-type segment of type alone, without their signals.
  void showViewSegment(int type);
  // Gives the window the frame it opens with (WindowPlacement): its top-left is the frame's, its
  // client size the frame's less the window manager's margins.
  void placeFrame();
  void applyFrame(const QRect& frame);
  // Keeps the window's frame for the next window that opens.
  void saveFrame();

 public:
  void toggleToolbarShown();
  void toolbarCustomizationPaletteShown();
  QToolBar* toolbar() const { return toolbar_; }
  QXZipColorWell* colorWell() const { return colorWell_; }
  QXViewTypeSegmentedCell& viewTypeCell() { return viewTypeCell_; }

 private:

  // Null once the document has ended: a timer of the window may still fire before the window goes.
  QPointer<QXZipArchive> archive_;
  std::shared_ptr<WindowHost> collaborators_;
  bool placed_ = false;
  // The frame given at the first show, until the window manager's margins are known (they may come
  // after the window is mapped, when the frame is given again with them).
  QRect placedFrame_;
  QMargins placedMargins_;
  QRect givenFrame_;  // the frame placeFrame() gave
  std::shared_ptr<QXZipArchiveViewController> vc_;
  ArchiveWindowController* wc_ = nullptr;
  QWidget* areas_ = nullptr;
  QFrame* sidebar_ = nullptr;
  QXSourceListViewController* sourceList_ = nullptr;
  QXSourceListOutlineView* outline_ = nullptr;
  bool sidebarShown_ = false;
  bool filesShown_ = false;
  bool closed_ = false;
  QToolButton* maximize_ = nullptr;
  QToolButton* toMax_ = nullptr;  // the files pane bar's maximise button
  QString maximizeIconsKey_;      // the picture and colour the two buttons' icons were made for
  QFrame* files_ = nullptr;
  QXFileExpandedViewController* filesPane_ = nullptr;
  FilesPaneView* filesView_ = nullptr;
  QWidget* expandedBar_ = nullptr;
  QWidget* fileSelectionBar_ = nullptr;
  QFrame* zipPane_ = nullptr;
  ZipBarView* zipBar_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QLabel* emptyPlaceholder_ = nullptr;
  UnzipSelectionBarView* unzipBar_ = nullptr;
  QFrame* actionPane_ = nullptr;
  QXActionPaneViewController* actionPaneController_ = nullptr;
  DividerView* divider_ = nullptr;
  QListView* iconView_ = nullptr;
  QTreeView* listView_ = nullptr;
  QColumnView* treeView_ = nullptr;
  QWidget* flowView_ = nullptr;  // the cover flow
  QTreeView* flowListView_ = nullptr;
  QTreeView* flatListView_ = nullptr;
  std::unique_ptr<ViewActions> viewActions_;
  ArchiveSearch* search_ = nullptr;
  SearchField* searchField_ = nullptr;
  QButtonGroup* viewSelection_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* entryMenu_ = nullptr;
  bool relayoutPending_ = false;
  QToolBar* toolbar_ = nullptr;
  QPointer<QDialog> toolbarPalette_;
  QXZipColorWell* colorWell_ = nullptr;
  ArchivePanelCommands* panels_ = nullptr;
  ArchiveEntryCommands* entryCommands_ = nullptr;
  ArchiveOpenCommands* openCommands_ = nullptr;
  QXEncryptionPasswordWindowController* encryptionSheet_ = nullptr;
  QXBackNForwardSegmentedCell backForwardCell_;
  QXViewTypeSegmentedCell viewTypeCell_;
};

}  // namespace quova
