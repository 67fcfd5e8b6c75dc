// The hub of one archive window: the archive pane's view types over the three object controllers,
// the folder shown and its history, the path bar, the zip bar and the unzip-selection bar, the
// arrangement remembered in the user defaults, the state derived from the archive (temporary and
// unsaved archives, installers, which commands are available), the guards and usage events, and the
// delegate of the document and of its operations. It needs only QtCore: the window's widgets show its
// state and call it. Parts built elsewhere are reached through WindowHost.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

#include "core/cloud/PickerEncryptionChoice.h"
#include "core/cloud/QXPickerItem.h"
#include "core/documents/EntrySheetDelegates.h"
#include "core/documents/QXEncryptionPasswordDelegate.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/AddNameCheck.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/CloseSavePrompt.h"
#include "core/window/EntryObjectController.h"
#include "core/window/MenuValidation.h"
#include "core/window/OperationPrompts.h"
#include "core/window/QXHistoryItem.h"
#include "core/window/QXZipBarController.h"
#include "core/window/UnzipSelectionBarController.h"
#include "platform/Prompter.h"

class QMimeData;

namespace quova {

class ArchiveCloudService;
class InPlaceEditing;
class QXLoadOperation;
class QXOpenOperation;
class PickerItemRef;
class QXPreviewOperation;
class QXResizeOperation;
class TouchBar;
class WindowHost;
struct ActionPaneState;

class QXZipArchiveViewController : public QObject,
                                   public ZipArchiveDelegate,
                                   public PickerEncryptionChoice,
                                   public QXEncryptionPasswordDelegate,
                                   public RenameSheetDelegate,
                                   public MoveSheetDelegate,
                                   public AddFolderSheetDelegate {
  Q_OBJECT
 public:
  static constexpr int kUnsetViewType = -1;

  QXZipArchiveViewController(QXZipArchive* archive, std::shared_ptr<WindowHost> collaborators,
                             QObject* parent = nullptr);
  ~QXZipArchiveViewController() override;

  // The set-up steps in order; the layout restore is posted to run after them.
  void setUp();
  const QStringList& setUpSteps() const { return steps_; }
  void setZipArchiveWindow(ArchiveWindowController* window) { window_ = window; }
  ArchiveWindowController* zipArchiveWindow() const { return window_; }

  QXZipArchive* zipArchive() const { return archive_; }
  WindowHost* collaborators() const { return collaborators_.get(); }
  QXZipBarController* zipBarController() { return &zipBar_; }
  UnzipSelectionBarController* unzipSelectionBarController() { return &unzipBar_; }
  EntryObjectController* zipArchiveArrayController() const { return array_; }
  EntryObjectController* zipArchiveTreeController() const { return tree_; }
  EntryObjectController* zipArchiveFlatArrayController() const { return flat_; }
  EntrySortDescriptor* listSortDescriptors() { return &sort_; }

  // ---- view types ----
  int viewType() const { return viewType_; }
  void setViewType(int type);
  // The type the control and the View menu show (-1: none checked).
  int shownViewType() const { return shownViewType_; }
  void updateSelectedSegmentAndMainMenuViewTypeStateWithType(int type);
  void viewIcons() { switchViewType(0); }
  void viewList() { switchViewType(1); }
  void viewTree() { switchViewType(2); }
  void viewFlow() { switchViewType(3); }
  void viewFlat() { switchViewType(4); }
  void switchViewType(int type);
  bool isViewingIcons() const { return viewType_ == 0; }
  bool isViewingList() const { return viewType_ == 1; }
  bool isViewingTree() const { return viewType_ == 2; }
  bool isViewingFlow() const { return viewType_ == 3; }
  bool isViewingFlat() const { return viewType_ == 4; }

  // ---- content and selection ----
  EntryObjectController* currentViewObjectController() const;
  QXZipEntry* activeEntry();
  QList<QXZipEntry*> selectedObjects() const;
  QList<QXZipEntry*> allObjects() const;
  void clearSelection();
  QString selectionBarSelectionText() const;
  void updateUnzipSelectionBar();
  struct FileMenuState {
    bool renameZip = true, deleteZip = true, renameSelected = false, moveSelected = false, deleteSelected = false;
  };
  void updateMainMenu();
  const FileMenuState& fileMenu() const { return fileMenu_; }
  qint64 itemCountInCurrentView() const;
  void updateView() override;
  void arrangeFileEntries(qint64 tag) { sortListViewByMenuItemTag(tag); }
  void sortListViewByDefaultColumn() { sortListViewByMenuItemTag(-1); }
  void sortListViewByMenuItemTag(qint64 tag);
  void showPackageContents();
  void convertToOnePdf();
  bool placeholderAccessible() const { return placeholderAccessible_; }
  // Only the controller in view keeps its rows sorted as they come, and none while the tree grows in a
  // burst (a load): sorting each batch into a hidden or changing list of 100,000 rows costs quadratic time.
  void setSortingDeferred(bool deferred);

  // ---- navigation ----
  QXZipFolder* representedObject() const { return shown_.get() ? static_cast<QXZipFolder*>(shown_.get()) : nullptr; }
  void openObject(QXZipEntry* entry, bool showBundleContents);
  void navigateToObject(QXZipEntry* entry) { openObject(entry, false); }
  void navigateToBundleObject(QXZipEntry* entry);
  void gotoChildFolder();
  void gotoChildFolderOrOpenChildFile();
  void performCommandDownKey(bool enterFolders);
  void gotoParentFolder();
  void treeViewClicked();
  void listViewClicked() { updatePathBar(); }
  void goBack();
  void goForward();
  void zipBarGoBackButtonAction() { goBack(); }
  void configureHistory();
  std::optional<QXHistoryItem> historyItemForCurrentRepresentation() const;
  const QXHistoryItem* currentHistoryItem() const { return history_.current(); }
  void updateCurrentHistoryItem();
  void pushHistoryItem(const std::optional<QXHistoryItem>& item);
  void navigateToHistoryItem(const QXHistoryItem& item);
  bool canGoBack() const { return history_.canGoBack(); }
  bool canGoForward() const { return history_.canGoForward(); }
  bool canGoToParentFolder() const { return representedObject() && representedObject()->parent(); }
  std::optional<QList<int>> curIndexPath() const;
  const NavigationHistory& history() const { return history_; }
  void updatePathBar() override;
  // The files pane lists the folder that receives unzips again.
  void refreshExpandedViewActiveNode() override;
  void pathControlSingleClick(int cell);
  void updateZipBarGoBackButton();
  void reopenAfterSaveOperation();
  // Re-attaches every history step to the rebuilt tree and shows the step of the folder that was active.
  void reattachHistoryAfterRebuild();
  QString searchText;

  // ---- the arrangement ----
  static bool showBar(const QString& key);
  static void setShowBar(const QString& key, bool show);
  bool showZipBar() const { return showBar("showsZipBar"); }
  bool showActionPane() const { return showBar("showsActionPane"); }
  bool showSourcePane() const { return showBar("showsSourcePane"); }
  bool maxiumFilePane() const;
  void setShowZipBar(bool show) { setShowBar("showsZipBar", show); }
  void setShowActionPane(bool show) { setShowBar("showsActionPane", show); }
  void setShowSourcePane(bool show) { setShowBar("showsSourcePane", show); }
  void setMaxiumFilePane(bool maximised);
  void configureRestoreSetting();

  // ---- derived state ----
  static QString newArchiveTempFolder();
  bool isTempArchive() const;
  bool isUnsavedArchive() const;
  bool archiveWasntBurned() const;
  void getInstallerInArchive();
  QList<QXZipEntry*> installerArray() const { return installers_; }
  void updateActionPaneButtonsStatus();
  void updateActionPaneView(bool maximisedFilesPane);
  struct ToolbarState {
    bool diagnostic = false, detailedDiagnostic = false, systemShare = false, mailAndShareLink = false, quickLook = true;
  };
  void configureToolBarItemsState();
  const ToolbarState& toolbar() const { return toolbar_; }
  bool emailAfterSuccessfulAdd() const { return emailAfterAdd_; }
  void setEmailAfterSuccessfulAdd(bool email);
  void refreshMRUfilesList();
  void setActiveZipPaneBlock(std::function<void()> block) { activeZipPaneBlock_ = std::move(block); }
  void activeZipPaneShow() {
    if (activeZipPaneBlock_) activeZipPaneBlock_();
  }
  // The cloud copy kept for system sharing, by the name of its service ("" when none).
  QString systemShareRelatedCloudService;
  void handleDefaultCloudChanged();
  // The cloud commands' shared steps: sign-in, upload folders, work folders, the changed-archive reminder.
  ArchiveCloudService& cloudService();
  QString encryptPassword() const override { return encryptPassword_; }
  // The window's encryption choice for added files (the action pane's switch).
  bool needEncrypt() const override;
  void setNeedEncrypt(bool encrypt) override;
  // This controller's encryption choice for a picker, held as long as the archive holds this
  // controller as its delegate (none when it is not the archive's delegate).
  std::weak_ptr<PickerEncryptionChoice> encryptionChoice();
  // The archive was made from the drop window: its first add that ends well clears the flag and
  // announces dragNDropAddFinished, so the drop window's controller records the archive as recent.
  bool isFromDragNDropController() const { return fromDragNDrop_; }
  void setIsFromDragNDropController(bool from) { fromDragNDrop_ = from; }
  // The action pane's filter (an index into the user default "Filter"), which the next add uses.
  void selectFilterForActionPaneAtIndex(qint64 index) override;
  // Why the last load gave no entries: none (it loaded, or the user cancelled it), the file is no
  // longer there, or it is there but could not be read as an archive.
  enum class LoadFailure { None, Missing, Damaged };
  LoadFailure loadFailure() const { return loadFailure_; }
  // Whether the flat list is still being put in order away from the main thread (after a switch to
  // the flat view); its rows show in the archive's order meanwhile.
  bool isArrangingFlatList() const;
  // What the archive pane says while it shows no entries: why the load failed, or that it is empty.
  QString emptyPaneText() const;
  QDateTime modificationDateWhenOpen() const { return modificationDateWhenOpen_; }
  // A cloud archive saved back to its cloud file is unchanged from then on.
  void setModificationDateWhenOpen(const QDateTime& date) { modificationDateWhenOpen_ = fileModificationDate_ = date; }

  // ---- guards and usage events ----
  bool unsupportSplitFileCheck();
  static bool isZipArchiveModified(const QDateTime& a, const QDateTime& b);
  bool isSelectedFolder() const;
  void trackAddOperationWithAddSource(const QString& source);
  void trackExtractOperationWithExtractSource(const QString& source);
  // `senderTitle`: the title of the button that sent it ("" for anything that is not a button).
  void trackShareWithSender(const QString& senderTitle, const QString& shareType);
  static const QStringList& zipFileNameArray();
  // Unzip from the selection bar in expanded mode: the selection into the files pane's folder.
  void unzipFile();
  // The folder of a place of the selection bar's destination menu: "" when there is none to unzip
  // into (the chooser, a last unzip folder never set or gone), for the panel to choose one.
  QString unzipSelectionBarFolder(UnzipSelectionBarController::Place place) const;
  // Unzip from the selection bar's destination menu: the selection into the folder.
  void unzipSelectionToFolder(const QString& folder);

  // ---- adding and extracting (QXZipArchiveViewControllerAdd.cpp) ----
  // The files pane's selection (or a drop's files): one empty folder is added at once, without password
  // or event; else with the action pane's password (the password sheet first when encryption is on
  // without one), and the add is tracked as coming from the source.
  void addFilesFromFilePane(const QStringList& paths, int addWay, const QString& addSource = QStringLiteral("FilesPane"));
  // Paste: the clipboard's files go in under their common folder, by add way Paste, with the action
  // pane's password (the password sheet first when encryption is on without one). None: nothing.
  void pasteItem(const QStringList& clipboardPaths);
  // The format check and the name check with their alerts, then the add into the window's archive.
  void addFilesToArchive(const QStringList& files, const QString& basePath, const QString& password, int addWay);
  // Silent about a format that takes no files; the name check, then the filter step and the add.
  void addFilesToArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                         const QString& password, int addWay);
  bool canAddFilesToArchive();
  // The add with the action pane's encryption choice.
  void addFilesWithEncryptionChoice(const QStringList& paths, const QString& basePath, int addWay);
  // A folder (not a link to one) with no entries at all, hidden ones included.
  static bool isEmptyFolder(const QString& path);
  AddNameCheck::Result canAddFolderAndFiles(const QStringList& paths) { return nameCheck_.canAddFolderAndFiles(paths); }
  const AddNameCheck& nameCheck() const { return nameCheck_; }
  // The archive folders that receive dropped or added files, and pasted ones.
  QXZipEntry* getZipPaneDragDestiantion();
  QXZipEntry* getZipPanePasteDestiantion();
  // Drops (QXZipArchiveViewControllerDrop.cpp): the local files a drag carries, the answer to a drag
  // over the pane (link, else copy, else none), and the drop itself (always taken).
  static QStringList draggedFiles(const QMimeData* data);
  static bool checkFileTypeWithFilePath(const QString& path);
  Qt::DropAction draggingEntered(const QMimeData* data, Qt::DropActions allowed) const;
  bool performDragOperation(const QMimeData* data);
  // Queues an extract of the entries into the folder.
  void extractFiles(const EntryList& entries, const QString& destination, bool showInFinder = true);
  // The password sheet's answer for files: the password is kept, then the add goes on.
  void encryptFilesWithArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                               const QString& password, int addWay) override;
  void setEncryptPassword(const QString& password) override { encryptPassword_ = password; }
  // The sources of a move-add, as the add panel or the files pane gave them.
  QStringList sourceFiles;
  bool addFromCloud = false;
  // The next extraction remembers the destination's parent rather than the destination.
  bool remainLastUnzipPath = false;
  // The unzip panel's last choice: reveal the result, and all (0) or the selected (1) entries.
  bool unzipShowInFinder = false;
  int unzipSelectionIndex = 0;
  // The action pane's named filter.
  qint64 selectFilterIndex() const override;
  // Runs on the add's thread: trashes the candidates the add put in (the files of a folder the filter
  // thinned one by one); the first that cannot go stops the rest with "Delete Fail".
  void moveAfterAddOperation(const QStringList& addedFiles, const QStringList& candidates,
                             const QHash<QString, QStringList>& keptInside, bool convertedImages, bool fromCloud);
  // Rebuilds the entry tree of an archive with duplicate references, then re-attaches the history.
  void rebuildForUpdateReference();
  // The widgets' sheets: the encryption password sheet for files to add (its answer comes back through
  // encryptFilesWithArchive), and the add-complete window.
  std::function<void(QXZipArchive* archive, const QStringList& files, const QString& basePath, int addWay)>
      beginEncryptionPasswordSheet;
  std::function<void(QXZipArchive* archive)> runAddComplete;
  // The window's full-screen state and its way out (the widgets set both).
  std::function<bool()> isFullScreen;
  std::function<void()> leaveFullScreen;

  // ---- the action pane's actions (QXZipArchiveViewControllerActionPane.cpp) ----
  // Apply to all: the pane's options applied to every member, through the encryption sheet first when
  // encrypt is on. While the archive is busy or already applying them, nothing starts and the busy
  // alert shows; with a panel as the key window, once the panel has closed.
  void applyAll();
  // The encryption sheet's answer for the whole archive: the password is kept, then apply to all.
  void encryptForArchive(QXZipArchive* archive, const QString& password) override;
  // Queues the pane's options for every member of the window's archive (QXZipArchiveViewControllerCommands.cpp).
  void convertAndProtectForArchive(QXZipArchive* archive, const QString& password);
  struct ConvertAndProtectSettings {
    unsigned flags = 0;
    int resizeOption = 0, convertOption = 0;
    bool needConvertImage = false;
    QString encryptPassword;
  };
  // The operation's settings for the pane's four switches: 1 encrypt (with the password), 2 resize
  // (the size's index + 1), 4 watermark, 8 convert (the image type's index).
  static ConvertAndProtectSettings convertAndProtectSettings(const ActionPaneState& pane, const QString& password);
  void installFromZipAction();
  // One-click unzip: every top-level entry into the folder, whose parent becomes the last unzip folder;
  // into a cloud folder the same, but the branded service takes only the top-level files.
  void oneClickUnzipToLocal(const QString& folder);
  void oneClickUnzipToCloud(const PickerItemRef& folder);
  bool oneClickToCloud = false;
  bool isLinkoraUpload = false;

  // ---- the cloud commands and writing to the cloud (QXZipArchiveViewControllerCloudCommands.cpp,
  // QXZipArchiveViewControllerCloudSave.cpp) ----
  // A save or unzip command of a cloud by its action name ("saveFilesToDropbox:", "extractFilesToLinkora:",
  // their account sub-items), with the sender's account ("" for a submenu's parent: nothing happens) and
  // its menu titles; false when the action is none of them.
  bool performCloudCommand(const QString& action, const QString& accountIdentifier, bool fromMenuItem,
                           const QString& menuTitle, const QString& parentMenuTitle);
  // The cloud of such a command ("" when the action is none of them).
  static QString cloudNameOfCommand(const QString& action);
  // The picker in save or unzip mode for the cloud and account; its confirmed answer saves or unzips.
  void presentPanelToSaveFilesToCloud(const QString& cloudName, const QString& accountIdentifier);
  void presentPanelToExtractFilesToCloud(const QString& cloudName, const QString& accountIdentifier,
                                         const QString& extractSource);
  // The entries, extracted into a work folder, uploaded into the cloud folder.
  void extractFilesToCloudFolder(const EntryList& entries, const PickerItemRef& folder);
  // The archive saved under the name (converted when the name asks for another of our formats, every
  // member written anew when a password or a filter was chosen) and uploaded into the folder, then
  // reopened from its cached copy as a cloud archive in a new window.
  struct CloudSaveChoice {
    QString name;
    QString password;         // empty: no encryption
    qint64 filterIndex = -1;  // -1: no filter
  };
  void saveToCloudDestination(const CloudSaveChoice& choice, const PickerItemRef& target);
  void saveFileToCloud(const QString& path, const PickerItemRef& target);
  struct UploadedFileLookup {
    QString uploadedFilePath;
    PickerItemRef targetFolder;
  };
  struct UploadedFileOpen {
    QString path;
    PickerItemRef folder, file;
    std::optional<QDateTime> createDate;
  };
  // Looks the uploaded file up in its folder; five more tries a second apart, then the failure alert.
  void loadUploadedFile(const UploadedFileLookup& lookup);
  void retryLoadUploadedFile(const UploadedFileLookup& lookup);
  void openUploadedFile(const UploadedFileOpen& open);
  int loadUploadFileRetryCount = 0;
  // Local items uploaded into the cloud folder (a refresh of the files pane after success).
  void pasteItems(const QList<PickerItemRef>& items, const PickerItemRef& folder);
  // The archive uploaded to the top folder of the named service; the block gets the uploaded file's
  // item once the folder has listed again.
  void getCloudUploadFileWithCloudServiceName(const QString& cloudName, std::function<void(std::optional<PickerItemRef>)> block);
  // The cloud folder and file this archive was uploaded to from here.
  std::optional<PickerItemRef> relatedCloudFolder, relatedCloudFile;
  // The cloud follow-ups of a finished add and upload (QXZipArchiveViewControllerFollowUps.cpp): an
  // archive flagged needUpload goes up into relatedCloudFolder after an add; one flagged needReopen is
  // shown again and its window's archive closed, after the upload records its dates and cloud file.
  void uploadAfterAdd(bool addSucceeded);
  void reopenAfterUpload(bool uploaded);
  // The encryption sheet for the whole archive, proposing a password (the widgets set it).
  std::function<void(QXZipArchive* archive, const QString& defaultPassword)> beginArchiveEncryptionSheet;

  // ---- the add, save and unzip panels' decisions (QXZipArchiveViewControllerPanels.cpp) ----
  // The usage source of an unzip sent from a menu of this title (its parent's for the cloud drive's
  // commands when it has one); "" when the sender is no menu item.
  static QString extractSourceForMenu(bool fromMenuItem, const QString& menuTitle, const QString& parentMenuTitle,
                                      bool cloudDrive);
  // Whether the unzip panel offers the selected entries: not in the root with nothing selected.
  bool canExtractSelected() const;
  // The entries the unzip panel's choice stands for: 1 the selection (or the folder's children), 0 the
  // root alone, anything else none.
  EntryList entriesForUnzipChoice(int choice) const;
  // Save a Copy: the split notice, then the convert panel; its answer goes to the save commands.
  void presentPanelToSaveFiles(bool cloudDrive = false);
  // The convert panel's answer: 1 with the chosen path, the panel's folder and its format's type.
  void saveCopyPanelEnded(int result, const QString& archivePath, const QString& directory, const QString& saveAsArchiveType);
  // Whether two paths name one file (device and inode; a missing one names none).
  static bool isSameFile(const QString& a, const QString& b);
  // Save a Copy's writes (QXZipArchiveViewControllerSave.cpp): the archive file copied to the path
  // with the archive's type as its extension (when done the copy opens, unless it was made for a
  // closing window, and the window closes when closeWindow is set); a copy in another format through
  // the save-as operation (its archive then takes the window's place); the archive opened again.
  void saveToLocalDestination(const QString& path, bool closeWindow);
  void queueSaveAs(const QString& path, const QString& extension, const QString& type);
  void reopenArchive(const QString& path);
  void setOperationPrompts(std::unique_ptr<OperationPrompts> prompts) { prompts_ = std::move(prompts); }
  OperationPrompts* operationPrompts() const { return prompts_.get(); }

  // ---- entry and archive commands (QXZipArchiveViewControllerCommands.cpp) ----
  // What the widgets show for the commands: the rename sheet (a null entry: the archive's own file),
  // the move sheet (with the tree's index path of the folder the move starts from), the add-folder sheet, the test report (its
  // first redLength characters in red) and the column view's selection rolled back.
  struct CommandSheets {
    std::function<void(const EntryPtr& entry)> beginRenameSheet;
    std::function<void(const EntryList& entries, const std::optional<QList<int>>& indexPath)> beginMoveSheet;
    std::function<void(QXZipFolder* parent)> beginAddFolderSheet;
    std::function<void(const QString& report, int redLength)> showTestReport;
    std::function<void()> rollBackColumnSelection;
    // The rename sheet in its burn form, for the archive's own file.
    std::function<void()> beginRenameForBurnSheet;
  };
  CommandSheets commandSheets;
  // Up while the delete confirmations run (the touch bar's delete state).
  bool deleteFileFlag() const { return deleteFile_; }
  bool deleteZipFlag() const { return deleteZip_; }
  // The confirmation ("Delete "x"?" or "Delete files?", Return cancels), then the delete.
  void presentPanelToDeleteFiles();
  void deleteFiles(const EntryList& entries);
  void renameFile(const EntryPtr& entry, const QString& newPath);
  void moveFiles(const EntryList& entries, const QStringList& newPaths);
  void addEmptyFolderInFolder(QXZipFolder* folder, const QString& name);
  // The convert panel for the selection, then the conversion of the selected entries into the new
  // archive it names (its format, picture size, password and filter).
  void presentPanelToConvertFiles();
  // Encrypts every member of the given archive with the password (none: the empty one), on its queue.
  void encryptArchive(QXZipArchive* archive, const QString& password);
  // 1 test, 2 detailed test; refused for types that cannot be tested and for an empty archive.
  void testFiles(int option);
  void presentPanelToShowDiagnostic() { testFiles(1); }
  void presentPanelToShowDetailedDiagnostic();
  // The report of a finished test: its text and how many of its first characters are the tip.
  static QString testReport(int option, bool success, const QStringList& messages, const QStringList& summary,
                            const QStringList& errors, const QString& tip, int* redLength);
  void presentPanelToRenameFiles();
  void showRenameSheetForArchive(QXZipArchive* archive, const EntryPtr& entry) override;
  // A name edited in place in a content view: the whole new name of the first selected entry.
  void viaViewInterfaceToRenameFiles(const QString& name);
  void renameSheetEnded(const QString& targetPath, int returnCode, const EntryPtr& entry) override;
  void renameToBurnSheetEnded(const QString& name, int returnCode) override;
  void presentPanelToMoveFiles();
  void showMoveSheetForArchive(QXZipArchive* archive, const EntryList& entries) override;
  void moveSheetEnded(const QStringList& newPaths, int returnCode, const EntryList& entries) override;
  void presentAddFolderSheet();
  // The folder a new folder goes into.
  QXZipFolder* addFolderParent();
  bool isNewFolderNameValid(const QString& name, const QXZipFolder* parent, QString* reason) override;
  void addFolderSheetDismissed(QXZipFolder* parent, const QString& name, int returnCode) override;
  // The path of the folder made only to give the move sheet a target.
  static QString temporaryMoveFolderPath() { return QStringLiteral("new folder/"); }
  // Loads another archive into this window; false when it did not (a question cancelled, busy, not
  // burned, a save that failed).
  bool loadRecentArchiveWithUrl(const QString& path);
  // The save panel for an unsaved new archive; then(true) once the copy is written, then(false) when
  // the panel was cancelled or the copy failed.
  void presentPanelToSaveUntitleFile(std::function<void(bool saved)> then = {});

  // The archive's own file: the confirmation ("Move "x" to trash?", Return cancels), then the delete:
  // the file goes to the Trash first; only then the cloud copy and its recent entry go and the window
  // closes. A Trash that refuses keeps all of it, with its error shown.
  void presentPanelToDeleteZipArchive();
  bool deleteZipArchive();
  void presentPanelToRenameZipArchive();
  void reDoPresentPanelToRenameZipArchive() override { presentPanelToRenameZipArchive(); }
  // The name without extension; the file keeps its folder and extension. A failed move is shown and
  // changes neither the cloud copy nor its recent entry.
  void renameZipArchiveWithNewName(const QString& name);

  // ---- burning (QXZipArchiveViewControllerBurn.cpp) ----
  // Burn mode of the zip bar (its sheets' answers come here) or status mode; either clears the mark.
  void showBurnZipBar(bool show);
  // A new, never-saved archive with entries is named first (the rename sheet's burn form); then, or
  // else at once, the burn sheet.
  void presentBurnSheet();
  void beginBurnSheet();
  // Moves the archive to the name (its folder and extension kept), then shows the burn sheet whether
  // the move went well or not.
  void renameZipArchiveToBurnWithNewName(const QString& name);
  // 1 (closed after a complete burn) marks the archive burned; any other code changes nothing.
  void burnSheetDismissed(int returnCode);

  // ---- e-mail (QXZipArchiveViewControllerEmail.cpp) ----
  // What sent a sharing command; its share source is "Ribbon", "ActionsMenu", "ActionsPane" or none.
  enum class ShareSender { ToolbarGroup, MenuItem, Button, Other };
  static QString shareSourceForSender(ShareSender sender);
  // The photo-size sheet's first choice: 0 without the action pane's resize, else its size + 1.
  int photoSizeIndex() const;
  // The widgets' photo-size sheet, shown with a size; done(code, chosen size), code 1 for Compose.
  struct EmailSheets {
    std::function<void(int size, std::function<void(int code, int size)> done)> beginPhotoSizeSheet;
  };
  EmailSheets emailSheets;
  // Mails the archive: the network and split checks, then the photo-size sheet for an archive with
  // pictures that may be changed (read-only ones go as they are), then the e-mail operation.
  void composeMailAndOrderFront(ShareSender sender);
  void resizeImagesSheetDismissed(int returnCode, int size, const QString& shareSource, const QString& shareType);
  // Converts the selected entries into a new archive and mails it (the photo-size sheet first when
  // pictures are among them; the entries selected when it ends go); nothing selected, nothing.
  void presentPanelToConvertAndMailFiles();
  void convertAndEmailFiles(const EntryList& files, int resizeOption);
  // The files to mail in a new archive (paths or file URLs; the base URL is not read): a resize run of
  // their pictures into copies for a size index (1 to 6; other values copy nothing), whose finish adds
  // what it answers with the password while the window is in its add-then-mail state.
  void resizeImagesFromURLs(const QStringList& urls, int imageQuality, const QString& baseURL, const QString& password);
  void resizeImagesFromPath(const QStringList& paths, int imageQuality, const QString& basePath, const QString& password);
  // The end of a resize run: its files are added while the window is to mail them.
  void resizeOperationFinished(QXResizeOperation* operation);

  // What menu and toolbar validation reads, gathered once per pass.
  MenuValidationState menuValidationState(int clipboardFileCount) const;
  // Whether the command of the action name may run now, by the rule of its menu item, or, for a
  // toolbar item (and its pop-up's items), by the toolbar's rule where it has one.
  bool validateCommand(const QString& action, bool toolbarItem) const;

  // ---- Quick Look, Get Info, Open With and installing (QXZipArchiveViewControllerOpen.cpp) ----
  // Quick Look of the selection; while the preview window is up it closes, and when the selection is
  // not the one it shows, previews the selection anew half a second later.
  void togglePreviewPanelShown();
  void closeQLForUpdatedFiles();
  std::shared_ptr<QXPreviewOperation> previewOperation() const { return previewOperation_; }
  void showGetInfoWindow();
  // Open or Install, by the title validation gave the command.
  void openSelection(const QString& senderTitle);
  // The selection: installers installed, the others opened with the application (a desktop entry's id
  // or path; "" for the default application).
  void openSelectionWith(const QString& application);
  // Opens the entries: a link among them shows its alert and opens nothing.
  // requiredType: the copies open only when their content is of that kind (a package being installed).
  void openFiles(const EntryList& entries, const QString& application = QString(), const QString& requiredType = QString());
  void performOpenEnclosingFolder();
  void installFromArchive(const EntryList& entries);
  // An AppImage: extracted into the folder the user confirms, then made executable for its owner.
  void installAppToApplicationsFolder(const EntryList& entries);
  void selectedInstaller(const EntryPtr& entry) { installFromArchive({entry}); }
  // What the widgets show for these commands: the Get Info windows of the entries (and their end), and
  // the installer picker (its choice, null when none was made).
  struct OpenCommandSheets {
    std::function<void(const EntryList& entries)> showGetInfoWindows;
    std::function<EntryPtr(const EntryList& installers)> runInstallerPicker;
    // The window closes: its Get Info windows go.
    std::function<void()> dropGetInfoWindows;
  };
  OpenCommandSheets openSheets;
  // ---- editing opened entries in place (InPlaceEditing) ----
  void initInPlaceEditing();
  void triggerScanForChanges();
  InPlaceEditing* inPlaceEditing() const { return inPlaceEditing_.get(); }
  // Queues the update of the entry from its edited copy.
  void updateEntryWithContentsAtPath(const EntryPtr& entry, const QString& copy);
  // ---- the touch bar (ArchiveTouchBar) ----
  // The window's bar, made for the state of the moment when the platform has touch bars (else null).
  TouchBar* touchBar();
  int touchBarType() const { return touchBarType_; }
  // The bar of a popover item: its scrolling row's buttons (null when the platform has none).
  std::unique_ptr<TouchBar> makePopoverBar(const QString& identifier);
  int getQVTouchbarStatus();
  // A touch-bar button's action by name; the window's own actions run here, the others go to
  // touchBarCommand (the window's place commands).
  void performTouchBarAction(const QString& action, int tag, const QString& title);
  std::function<void(const QString& action, const QString& title)> touchBarCommand;
  // Closes the confirmation sheet of that message, already answered (the widgets set it).
  std::function<void(const QString& message)> dismissSheet;
  // A share button: the cloud of the tag (0 Linkora, 1 Google Drive, 2 Dropbox, 3 OneDrive).
  void configureDefaultCloudServiceFromTouchBar(int tag);
  // Makes the account the default share service (signed in first when it is not) and shares through
  // it. No account named: the cloud's only one (none: the cloud's service, which signs one in); with
  // several, touchBarCommand("configureDefaultCloudServiceFromTouchBar:", cloud) offers them.
  void shareThroughDefaultCloudService(const QString& cloudName, const QString& accountIdentifier = {});
  void resetTouchBar();
  void cancelTouchBarButtonAction();
  void deleteFileFromTouchBar();
  // The confirmation sheet up for the touch bar's delete state ends with this answer (kAlertFirstButton
  // delete, +1 cancel); none while no confirmation is up.
  std::function<void(int answer)> endDeleteConfirmation;
  // The toolbar's Quick Look item is enabled (a click in the archive pane); the widgets set it.
  std::function<void()> enableQuickLookToolbarItem;
  void makeQuiklookItemStatusChange() {
    if (enableQuickLookToolbarItem) enableQuickLookToolbarItem();
  }

  // ---- thumbnails ----
  // Queues the preview requests of the folder shown on the shared preview queue (none before the
  // archive has loaded); the collaborators hear of it too.
  void updateFilePreviews();
  // Cancels every preview of every window and waits until the preview queue is empty.
  void cancelPendingFilePreviews();

  // ---- closing the window (QXZipArchiveViewControllerClose.cpp) ----
  // The close checks in order (pending edits, copies still open, busy, not burned, a changed cloud
  // archive, an unsaved new archive); false keeps the window open. Each alert is `alert` while it runs.
  bool windowShouldClose() override;
  // The window goes: its previews stop, its Get Info windows go, the copies of opened entries are
  // removed and forgotten.
  void windowWillClose();
  // The window was resized or moved: whether its frame is to be kept (it fits the screen and the
  // window is not full screen; a move only of a visible window).
  static bool shouldSaveFrameAfterResize(const QRect& frame, const QRect& screen, bool fullScreen);
  static bool shouldSaveFrameAfterMove(bool visible) { return visible; }
  // The window became active: the control and the View menu follow its selected segment.
  void windowDidBecomeMain(int selectedSegment) { updateSelectedSegmentAndMainMenuViewTypeStateWithType(selectedSegment); }
  void setCloseSaveController(std::unique_ptr<CloseSavePrompt> prompt) { closeSave_ = std::move(prompt); }
  CloseSavePrompt* closeSaveController() const { return closeSave_.get(); }
  // Paths of the temporary copies of opened entries.
  const QSet<QString>& temporaryOpenedFiles() const { return temporaryOpenedFiles_; }
  void addTemporaryOpenedFile(const QString& path) { temporaryOpenedFiles_.insert(path); }
  bool needUpdateFiles() const { return needUpdateFiles_; }
  void setNeedUpdateFiles(bool need) { needUpdateFiles_ = need; }
  bool isScanningForChanges() const { return scanning_; }
  QDateTime fileModificationDate() const { return fileModificationDate_; }
  // The alert of the close checks while it runs ("" otherwise).
  QString alert() const { return alert_; }

  // ---- operation delegate ----
  void archivingOperationStartedArchivingFileCount(QXZipOperation* operation, int64_t count) override;
  void archivingOperationHasRemainingFileCount(QXZipOperation* operation, int64_t remaining, int64_t progress) override;
  void archivingOperationHasCompletedCount(QXZipOperation* operation, int64_t completed, int64_t total,
                                           int64_t progress) override;
  void archivingOperationFinished(QXZipOperation* operation) override;
  void archivingOperationCancelled(QXZipOperation* operation) override;
  std::optional<int> replacePromptForOperation(QXZipOperation* operation, const QString& fileName) override;
  std::optional<int> replacePromptForOperation(QXZipOperation* operation, const QString& caption, const QString& message,
                                               const QString& title, bool multipleFileMode) override;
  std::optional<int> overwritePromptForOperation(QXZipOperation* operation, const QString& caption,
                                                 const QString& message, const QString& title) override;
  std::optional<int> retryPromptForOperation(QXZipOperation* operation, const QString& caption, const QString& message,
                                             const QString& title) override;
  int64_t lastProgressPercent() const { return lastProgressPercent_; }

 signals:
  // The first add into an archive made from the drop window ended well.
  void dragNDropAddFinished(QXZipArchive* archive);
  void viewTypeChanged(int type);
  // The view of a type is to take the keyboard focus.
  void firstResponderRequested(int type);
  void representedObjectChanged();
  void selectedObjectsChanged();
  void menuStateChanged();
  void flowReloadRequested();
  // The load failed, or a later one loaded (loadFailure() tells which).
  void loadFailureChanged();
  // The document's file is another one, or has another name (the window's title follows).
  void archiveFileChanged();
  // The action pane shows its one-click destination anew (the selection was cleared).
  void ocuMenuRequested();

 private:
  void selectionDidChange();
  void setRepresentedObject(QXZipEntry* folder);
  void walkInstallers(const EntryList& entries);
  void onFolderRemoved(QXZipFolder* survivor);
  void applyTotals();

  QXZipArchive* archive_;
  // Operations hold the controller as their delegate and may report after the document went.
  QPointer<QXZipArchive> alive_;
  LoadFailure loadFailure_ = LoadFailure::None;
  std::shared_ptr<WindowHost> collaborators_;
  QPointer<ArchiveWindowController> window_;
  QStringList steps_;
  EntrySortDescriptor sort_;
  EntryObjectController* array_;
  EntryObjectController* tree_;
  EntryObjectController* flat_;
  QXZipBarController zipBar_;
  UnzipSelectionBarController unzipBar_;
  int viewType_ = 0;
  int shownViewType_ = -1;
  EntryPtr shown_;
  NavigationHistory history_;
  FileMenuState fileMenu_;
  ToolbarState toolbar_;
  QList<QXZipEntry*> installers_;
  // installers_ holds the walk of installersRoot_'s tree, until a change of the tree makes it stale.
  bool installersStale_ = true;
  const QXZipRootFolder* installersRoot_ = nullptr;
  bool emailAfterAdd_ = false;
  QString resizeBasePath_;  // the base path the last resize run was given
  bool placeholderAccessible_ = true;
  bool needUpdateFiles_ = false;
  QString encryptPassword_;
  bool fromDragNDrop_ = false;
  QDateTime modificationDateWhenOpen_;
  QDateTime fileModificationDate_;
  QSet<QString> temporaryOpenedFiles_;
  std::unique_ptr<CloseSavePrompt> closeSave_;
  QString alert_;
  bool scanning_ = false;
  // The checks let the window go: a close that follows (the quit closing what it asked) asks no more.
  bool closeApproved_ = false;
  int runCloseAlert(const AlertRequest& request);
  bool closeAfterCloudCheck();
  void uploadBeforeClose();
  std::function<void()> activeZipPaneBlock_;
  AddNameCheck nameCheck_;
  std::unique_ptr<OperationPrompts> prompts_;
  int64_t lastProgressPercent_ = 0;
  bool hasDuplicateReferences_ = false;
  bool showNameAlert(AddNameCheck::Result result);
  std::optional<QString> lostPath_;
  bool sortingDeferred_ = false;
  void updateDynamicSorting();
  bool busyAlertPending_ = false;
  void showBusyAlertOnceNoPanel();
  bool deleteFile_ = false, deleteZip_ = false;
  std::shared_ptr<QXPreviewOperation> previewOperation_;
  QStringList previewedPaths_;  // the selection the preview window was opened for
  std::shared_ptr<InPlaceEditing> inPlaceEditing_;
  std::unique_ptr<TouchBar> touchBar_;
  std::shared_ptr<ArchiveCloudService> cloudService_;
  int touchBarType_ = -1;
  QMetaObject::Connection focusConnection_;
  // The copies of a finished open go to the in-place editing.
  void registerNewlyOpenedFiles(QXOpenOperation* operation);
  void loadArchiveIntoWindow(const QString& path);
  // The archive's file was renamed: its recent entry and the window's title follow.
  void archiveFileRenamed(const QString& oldPath, const QString& newPath);
  // A load into the window ended: its file goes into the recent list, or, when it failed and the
  // document went back to what it showed, the window goes back to the layout it had.
  struct PendingLoad {
    QString path;
    int windowMode = -1;
  };
  std::optional<PendingLoad> pendingLoad_;
  void loadIntoWindowEnded(const QXLoadOperation& load);
  void uploadUnzipped(const QString& work, const PickerItemRef& folder);
  void recordUploadedArchive(const UploadedFileLookup& lookup, const PickerItemRef& file);
  void recordUploadedArchiveForAccount(const UploadedFileLookup& lookup, const PickerItemRef& file, const QString& account);
  void removeTemporaryMoveFolder();
  // The Delete / Cancel confirmation (Return cancels) with its flag up while it runs.
  void confirmDelete(AlertRequest alert, bool* flag, std::function<void()> confirmed);
};

}  // namespace quova
