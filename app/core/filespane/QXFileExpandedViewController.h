// The files pane's controller: what the pane shows (a local folder tree or a cloud account), its five
// view types over three item models with their selections (the children of the shown folder for the
// icons and the flow, the folder tree for the list and the columns, every file below the root for the
// flat list), the active node, the selection bar, the wait indicator, the selection of freshly unzipped
// items, the cloud sign-in check, the history with back and forward, the path bar, and the open and
// navigation actions. The window makes it with a host (FilesPaneHost) and shows its widgets. Main
// thread only.
#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <atomic>

#include "core/filespane/FileSelectionBarController.h"
#include "core/filespane/FilesPaneHost.h"
#include "core/filespane/FilesPaneTouchBarModel.h"
#include "core/filespane/FlatFilesModel.h"
#include "core/filespane/FolderTreeModel.h"
#include "core/filespane/QXExpandedBarController.h"
#include "core/filespane/QXExpandedHistoryItem.h"
#include "core/filespane/QXRootNodeFolder.h"

namespace quova {

class QXFileExpandedViewController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kHistoryLimit = 50;
  explicit QXFileExpandedViewController(FilesPaneHost host, QObject* parent = nullptr);
  ~QXFileExpandedViewController() override;

  FilesPaneHost& host() { return host_; }
  QXExpandedBarController* expandedBarController() { return &bar_; }
  FileSelectionBarController* fileSelectionBarViewController() { return &selectionBar_; }
  FolderTreeModel* arrayModel() { return &arrayModel_; }
  FolderTreeModel* treeModel() { return &treeModel_; }
  FlatFilesModel* flatModel() { return &flatModel_; }
  QItemSelectionModel* arraySelection() { return &arraySelection_; }
  QItemSelectionModel* treeSelection() { return &treeSelection_; }
  QItemSelectionModel* flatSelection() { return &flatSelection_; }

  // What is shown.
  void loadFileWithUrl(const QUrl& url);
  void loadFileWithPickItem(const NodePtr& cloudRoot);
  void setRootPickeritem(const NodePtr& cloudRoot) { rootPickeritem_ = cloudRoot; }
  // Finds the recent cloud archive `entryId` in the folder `parentId` below `item` (reloading each
  // folder on the way) and posts "StartDownloadRecentCloudFile" with the row once: when found, when
  // its folder has no such child, and when the search ends without reaching the folder.
  void loadRecentCloudFileWithPickItem(const NodePtr& item, int row, const QString& entryId, const QString& parentId,
                                       const NodePtr& rootItem);
  void viewWillAppear();
  void viewWillDisappear();
  bool viewDidShow() const { return viewDidShow_; }
  NodePtr rootFolder() const { return rootFolder_; }
  NodePtr representedObject() const { return represented_; }
  bool isCloudFile() const { return isCloudFile_; }

  // View types.
  int viewType() const { return viewType_; }
  void setViewType(int type);
  void updateSelectedSegmentAndMainMenuViewTypeStateWithType(int type);
  void updateViewSelectionControl();
  bool showExpandedBar() const;
  void setShowExpandedBar(bool show);

  // Selection and the shown node.
  QItemSelectionModel* currentSelectionModel();
  NodeList selectedObjects() const;
  NodeList allObjects() const;
  NodePtr activeNode();
  void clearSelection();
  QString selectionBarSelectionText() const;
  // Selects the nodes in the view of the current type (rows by node, never by position).
  void selectNodes(const NodeList& nodes);

  // The selection bar.
  void updateFileSelectionBar();
  void updateFileSelectionBarForAddFileSupport();
  void checkSelectedFileTypeToChangeSelectionBar();
  qint64 touchBarType() const { return touchBarType_; }
  // The touch bar's items for the selection: the type from the selection and the archive, then the bar.
  void getQVTouchbarStatus();
  void resetTouchBar();
  FilesPaneTouchBarModel* touchBar() { return &touchBar_; }
  bool nodeCountsAsArchive(const NodePtr& node) const;

  // After an unzip into the shown folder: selects the items of those names.
  void selectFilesAfterUnzipToFilePane(const QStringList& filenames);

  // The wait indicator.
  bool waitIndicatorVisible() const { return waitVisible_; }

  // Cloud sign-in.
  bool checkIsCloudLogOut();
  bool isCloudLogin() const;
  void gotoSourceListViewMode();

  // Navigation and history.
  void navigateToObject(const NodePtr& node);
  void navigateToBundleObject(const NodePtr& node);
  void openObject(const NodePtr& node, bool showBundleContents);
  void openFiles(const NodeList& nodes, const QString& application);
  bool canGoBack() const { return historyIndex_ != 0; }
  bool canGoForward() const { return historyIndex_ + 1 < history_.size(); }
  bool canGoToParentFolder() const;
  void configureHistory();
  HistoryItemPtr historyItemForCurrentRepresentation();
  HistoryItemPtr currentHistoryItem() const;
  void updateCurrentHistoryItem();
  void pushHistoryItem(const HistoryItemPtr& item);
  void navigateToHistoryItem(const HistoryItemPtr& item);
  const QList<HistoryItemPtr>& history() const { return history_; }
  qsizetype historyCurrentIndex() const { return historyIndex_; }
  void setHistoryCurrentIndex(qsizetype i) { historyIndex_ = i; }
  void updatePathBar(const NodePtr& node);
  const QList<std::optional<QList<int>>>& pathBarIndexPaths() const { return pathBarIndexPaths_; }
  void pathControlSingleClickInExpandedMode(int cellIndex);

  // The open and navigation actions.
  void openSelectionInExpanded();
  void openSelectionInExpandedWith(const QString& application);
  void openZipFileWithPickWindow();
  void gotoChildFolderOrOpenChildFile();
  void gotoChildFolder();
  void performCommandDownKey(bool openFolders);
  void showPackageContentsInExpanded();
  void viewIcons() { switchViewType(0); }
  void viewList() { switchViewType(1); }
  void viewTree() { switchViewType(2); }
  void viewFlow() { switchViewType(3); }
  void viewFlat() { switchViewType(4); }
  void treeViewClicked();
  void goBack();
  void goForward();
  void goBackInExpandedMode();
  void gotoParentFolder();
  void manullyUpdateSelection();
  // The add of the selection bar: the selected local paths go to the archive with the bar's add way;
  // in a cloud account the archives among the selected items are downloaded and added first, then the
  // other files.
  void addToZipFromLocal();

  // ---- Item actions ----
  // Rename: the sheet for the first selected item, or a name typed in place in a view.
  void presentPanelToRenameFilesInExpandedMode();
  void showRenameSheetForRenameFile(const NodePtr& item);
  void viaViewInterfaceToRenameFiles(const QString& name);
  void renameSheetReturnCode(const QString& targetPath, int returnCode, const NodePtr& item);
  class FileRenameSheet* renameSheet();
  // Delete: local items to the Trash (on another volume: the offer to delete them at once); cloud items
  // after a confirmation.
  void presentPanelToDeleteFilesInExpandedMode();
  void deleteFiles(const NodeList& items);
  void deleteFilesDirectlyWithAlert();
  void fileDeleteFilesAlertDidEnd(int returnCode);
  // After cloud items or local files were moved into the archive: their removal from the lists. The
  // pane's own delete also takes the deleted cloud items out of the deletion schedule.
  void deleteCloudFiles(const NodeList& items, bool unschedule = false);
  void refreshAfterMoveToZip(const QStringList& paths);
  // Removes the items, and everything below removed folders, from the local flat list.
  void removeSubFilesOfChildren(const NodeList& items);
  // Paste: the clipboard's files into the paste folder (a cloud folder: uploaded). Only files, folders
  // and links are copied; anything else is left out and named in an alert.
  void pasteItem();
  QString getPastePath();
  // The local folder a paste goes to (none: no paste).
  NodePtr pasteFolder();
  NodePtr getFilePaneCloudViewModePasteDestination();
  // The folder that receives a drop or an unzip.
  QString getFilePaneDragDestiantionUrl();
  NodePtr getFilePaneCloudViewModeDragDestination();
  // A drop of archive entries (refused for anything else); answers whether it was taken.
  static bool acceptsDrop(const QMimeData* data);
  bool performDragOperation(const QMimeData* data);
  // The selected items as the deletion schedule takes them (none when any of them cannot be scheduled).
  QList<DeletionNode> scheduleDeletionNodes() const;
  void presentPaneltoConfigScheduleDeletion();
  // One PDF of the selection, in the folder its first item was listed under: local files through the
  // host's combine (the shown folder is read again after it, while the pane still shows a local
  // place), cloud items through its cloud combine.
  void convertToOnePdf();
  static bool isSystemPath(const QString& path);

  // ---- Menus and sorting ----
  struct MenuItemState {
    bool enabled = true;
    bool visible = true;
    QString title;               // empty: unchanged
    std::optional<bool> checked; // set for the sort items
  };
  // The state of a menu item of the action (the names of the actions above and the open, preview,
  // info, sort, share and convert actions), for a sort item with its tag.
  MenuItemState validateMenuItem(const QString& action, int tag = -1);
  static QString getEntryKeyNameForMenuItemTag(int tag);
  void sortListViewByMenuItemTag(int tag);
  QString sortKey() const { return sortKey_; }
  bool sortAscending() const { return sortAscending_; }
  // A paste, a move to the Trash or an immediate delete copies or removes off the main thread, one at
  // a time: one asked for meanwhile waits its turn. Each end is told (itemActionFinished).
  bool itemActionRunning() const { return itemWork_; }
  // Whether the nodes' paths are text, so that calls taking text reach them; else an alert names the
  // first that is not and the answer is false.
  static bool checkPathsAreText(const NodeList& nodes);
  // Tests: runs between the rename's name check and its move.
  std::function<void()> beforeRenameMoveForTests;

 signals:
  void viewTypeChanged(int type);
  void representedObjectChanged();
  void waitIndicatorChanged(bool visible);
  void firstResponderRequested(int viewType);
  void selectionChanged();
  // The column view selects the rows of an index path, column by column.
  void columnSelectionRequested(const QList<int>& indexPath);
  // The column view rolls its selection back after a rename or delete in it.
  void columnSelectionRollbackRequested();
  void itemActionFinished();
  // The lists take the sort (a model column and order).
  void sortRequested(int column, Qt::SortOrder order);

 private:
  void setRepresentedObject(const NodePtr& node);
  void enterNode(const NodePtr& node);
  void switchViewType(int type);
  void showWait(bool visible);
  void observeActiveChildren(const NodePtr& node);
  NodePtr nodeOf(const QModelIndex& index) const;
  QList<int> treeIndexPath(const QModelIndex& index) const;
  void recentSearch(const NodePtr& item, int row, const QString& entryId, const QString& parentId,
                    const NodePtr& rootItem, const std::shared_ptr<struct RecentSearch>& search);
  void selectionDidChange();

  FilesPaneHost host_;
  QXExpandedBarController bar_;
  FileSelectionBarController selectionBar_;
  FolderTreeModel arrayModel_{false};
  FolderTreeModel treeModel_{true};
  FlatFilesModel flatModel_;
  QItemSelectionModel arraySelection_{&arrayModel_};
  QItemSelectionModel treeSelection_{&treeModel_};
  QItemSelectionModel flatSelection_{&flatModel_};
  int viewType_ = -1;
  QList<HistoryItemPtr> history_;
  qsizetype historyIndex_ = 0;
  QList<std::optional<QList<int>>> pathBarIndexPaths_;
  bool isCloudFile_ = false;
  void renameLocal(const NodePtr& item, const QString& newPath);
  void renameCloud(const NodePtr& item, const QString& newPath);
  void renameAlert(const NodePtr& item, const QString& messageKey, const QString& informativeKey, const QString& argument);
  void deleteItemsImmediately(const NodeList& items);
  // What a step of a removal ended with: a stop (0: go on) and the system's reason.
  struct StepResult {
    int stop = 0;
    QString reason;
  };
  // Runs `step` on each item's path on a worker until one answers a stop, then finishItemWork.
  void removeOnAWorker(const NodeList& items, std::function<StepResult(const QByteArray& path)> step);
  void finishItemWork(const NodeList& gone, const StepResult& stop);
  // Starts the job now, or after the item work before it; the job calls itemWorkEnded at its end.
  void queueItemWork(std::function<void()> job);
  void itemWorkEnded();
  bool itemWork_ = false;
  QList<std::function<void()>> waitingWork_;
  // Set when the pane goes: a copy under way stops at its next buffer.
  std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
  // After a rename: the node and everything listed below it take the new path.
  void rerootListedNodes(const NodePtr& item, const QByteArray& oldPath, const QByteArray& newPath);
  void dropFromParent(const NodePtr& item, QList<FolderPtr>& parents);
  static void relist(const QList<FolderPtr>& parents);
  void reloadShownFolder();
  QWidget* sheetWindow() const;
  QPointer<class FileRenameSheet> renameSheet_;
  QString sortKey_;
  bool sortAscending_ = true;
  bool viewDidShow_ = false;
  NodePtr rootFolder_;
  NodePtr represented_;
  NodePtr rootPickeritem_;
  NodePtr refreshItem_;
  bool waitVisible_ = false;
  qint64 touchBarType_ = 0;
  FilesPaneTouchBarModel touchBar_;
  QMetaObject::Connection activeWatch_, refreshWatch_;
  std::vector<quint64> observerTokens_;
};

}  // namespace quova
