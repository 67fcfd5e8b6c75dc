// The cloud picker: the open and save panel of cloud accounts, shown as a window-modal sheet on the
// sender's window through the prompter. An owner sets the service (and account), the mode and its
// archive, shows the picker with a handler, and reads the picked objects, the folder, the typed save
// name and the accessories once the handler ran with the code. The window is built in code: the top box
// (save name and format), the middle box (back and forward, the view types, the service selector, New
// Folder, the icon, list and column views, the sign-in page of a signed-out service) and the bottom box
// with the mode's panel. The state and its rules are CloudPickerState's; this class turns events into
// its calls. One controller is kept per service and reused for every showing. The window sits on the
// sender's window while shown but stays the controller's: when that window goes first, the picker takes
// its window back (a sheet then showing ends unanswered).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/documents/QXZipArchive.h"
#include "core/picker/CloudPickerState.h"
#include "ui/picker/QXPickerWindow.h"

class QAbstractItemView;
class QButtonGroup;
class QColumnView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace quova {

class QXCloudPickerOutlineView;
class PickerIconView;
class PickerEncryptionChoice;
class QXEncryptAccessoryViewController;
class QXPickerWindow;
class QXUnzipAccessoryViewController;
class QXZipAndEmailAccessoryViewController;
class QXZipArchive;
class QXListWindowView;
class TouchBar;

class QXPickerWindowController : public QObject {
  Q_OBJECT
 public:
  using CompletionHandler = std::function<void(int code)>;
  explicit QXPickerWindowController(QObject* parent = nullptr);
  ~QXPickerWindowController() override;

  CloudPickerState& state() { return *state_; }

  void setPickerCloudServiceName(const QString& name) { state_->setPickerCloudServiceName(name); }
  void setCloudIdentifier(const QString& id) { state_->setCloudIdentifier(id); }
  void setPickerStyleMask(int mode);
  int pickerStyleMask() const { return state_->pickerStyleMask(); }
  void setZipArchive(QXZipArchive* archive) { zipArchive_ = archive; }
  // The add mode's encryption choice, read when the picker shows and set as the user changes it.
  void setEncryptionChoice(std::weak_ptr<PickerEncryptionChoice> choice) { encryption_ = std::move(choice); }
  void setIsSourceList(bool on) { state_->setIsSourceList(on); }
  void setCloudService(const CloudServicePtr& service) { cloudService_ = service; }
  void setExpandedModeBlock(std::function<void()> block) { expandedModeBlock_ = std::move(block); }
  // Why the sidebar's sign-in window is shown (what its sign-in posts).
  void setSignInPurpose(bool addCloud, bool recentCloudFile) {
    signInAddsCloud_ = addCloud;
    signInForRecentFile_ = recentCloudFile;
  }

  // Shows the picker in the current mode as a sheet on the sender's window (none: on no window); the
  // archive is the sender's (none for the job window, the duplicate finder and the sharing wizard).
  void showWindow(QWidget* senderView, QXZipArchive* senderArchive, CompletionHandler handler);
  bool isShowing() const { return showing_; }

  QList<PickerItemRef> selectedObjects() const { return state_->selectedObjects(); }
  std::optional<PickerItemRef> currentRootFolder() const { return state_->currentRootFolder(); }
  QString currentCloudServiceName() const { return state_->currentCloudServiceName(); }
  QString saveAsThisNameText() const;
  QString saveAsExtension() const { return state_->saveAsExtension(); }
  QXEncryptAccessoryViewController* encryptAccessoryViewController() const { return encrypt_; }
  QXUnzipAccessoryViewController* unzipAccessoryViewController() const { return unzip_; }
  QXZipAndEmailAccessoryViewController* zipAndEmailAccessoryViewController() const { return zipAndEmail_; }

  // Actions.
  void closePicker();
  void addFilesFromCloud();
  void openZipFromCloud();
  void saveZipToCloud();
  void unzipFilesFromCloud();
  void selectJobSaveFolder();
  void addFilesToJob();
  void addFoldersToDFF();
  void touchbarCancelButtonAction();
  void changeDisplayedCloudService(const QString& name);
  void loginCurrentCloudService();
  void goBack();
  void goForward();
  void viewIcons();
  void viewList();
  void viewTree();
  void sortByColumn(int tag);
  void saveAsAction(int item);
  void createFolderToCloud();
  void presentPanelToRenameItem();
  void presentPanelToDeleteItems();
  bool validateMenuItem(const QString& action) const;
  void doubleClick();
  // The save name and format for an archive's file name.
  void setSaveNameFromArchiveName(const QString& fileName);

  // The selected objects of the icon or column view (the list view: its selected rows).
  QList<PickerItemRef> selectedItems() const;
  std::optional<PickerItemRef> activeItem() const;

  // The window's parts.
  QXPickerWindow* pickerWindow() const { return window_; }
  QWidget* topBox() const { return topBox_; }
  QWidget* bottomBox() const { return bottomBox_; }
  QWidget* panel(const QString& name) const;
  QWidget* bottomPanel() const { return currentPanel_; }
  QXCloudPickerOutlineView* listView() const { return list_; }
  PickerIconView* iconView() const { return icons_; }
  QColumnView* treeView() const { return columns_; }
  QAbstractItemView* currentView() const;
  QLineEdit* saveAsThisName() const { return saveName_; }
  QComboBox* saveAsPopupButton() const { return format_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* openButton() const { return open_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* unzipButton() const { return unzipButton_; }
  QPushButton* newFolderButton() const { return newFolder_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  QButtonGroup* viewSelectionControl() const { return viewTypes_; }
  QButtonGroup* serviceSelector() const { return services_; }
  QWidget* signInPage() const { return signInPage_; }
  QMenu* contextMenu() const { return menu_; }
  // The touch bar of the showing (only where the platform has touch bars).
  TouchBar* touchBar();
  QPushButton* touchbarButton(const QString& name) const;
  // The sign-in window of the sidebar use.
  QWidget* listWindow() const { return listWindow_; }
  QXListWindowView* listWindowCloudLoginView() const { return loginView_; }
  void closeListWindowAction();

 private:
  void build();
  QWidget* makePanel(const QString& name, const QString& confirmTitle, QPushButton** confirm, QWidget** inside);
  void setViewToBottomBox(QWidget* view);
  void applyModePanel(int mode);
  void configureAddFiles(QXZipArchive* archive);
  void configureSave(QXZipArchive* archive);
  void configSaveAsWithArchiveName(const QString& name);
  // The save accessory's format, encryption and filter follow the chosen format.
  void followSaveFormat();
  void saveNameChanged();
  void updateSignInState(bool signedIn);
  void updateBackNForwardControl();
  void endSheet(int code);
  void sheetDidEnd(int code);
  picker::PickInput pickInput() const;
  QList<QModelIndex> listSelectedRows() const;
  void filterListSelection();
  void enterActiveFolderOrOpen(bool fromIcons);
  bool confirmSignedIn();
  void showSignInWindow(QWidget* senderView);
  void closeAction();
  void startLinkoraSignIn(bool sidebar);
  void showDialogForRename(const PickerItemRef& item);
  void showDialogForCreateNewFolder(const PickerItemRef& target, const QString& untitled);
  void alert(const QString& message, const QString& informative);
  void watchSenderWindow(QWidget* senderWindow);
  void senderWindowDestroyed();

  std::unique_ptr<CloudPickerState> state_;
  QPointer<QXPickerWindow> window_;
  QWidget *topBox_ = nullptr, *middleBox_ = nullptr, *bottomBox_ = nullptr, *currentPanel_ = nullptr;
  QMap<QString, QPointer<QWidget>> panels_;
  QWidget *insideAdd_ = nullptr, *insideSave_ = nullptr, *insideUnzip_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QXCloudPickerOutlineView* list_ = nullptr;
  PickerIconView* icons_ = nullptr;
  QColumnView* columns_ = nullptr;
  QWidget* signInPage_ = nullptr;
  QLabel* signInPicture_ = nullptr;
  QPushButton* signInButton_ = nullptr;
  QLineEdit* saveName_ = nullptr;
  QComboBox* format_ = nullptr;
  QPushButton *save_ = nullptr, *open_ = nullptr, *add_ = nullptr, *unzipButton_ = nullptr, *newFolder_ = nullptr;
  QToolButton *back_ = nullptr, *forward_ = nullptr;
  QButtonGroup* viewTypes_ = nullptr;
  QButtonGroup* services_ = nullptr;
  QMenu* menu_ = nullptr;
  QXEncryptAccessoryViewController* encrypt_ = nullptr;
  QXUnzipAccessoryViewController* unzip_ = nullptr;
  QXZipAndEmailAccessoryViewController* zipAndEmail_ = nullptr;
  std::unique_ptr<TouchBar> touchBar_;
  QMap<QString, QPushButton*> touchButtons_;
  QPointer<QXZipArchive> zipArchive_;
  std::weak_ptr<PickerEncryptionChoice> encryption_;
  CloudServicePtr cloudService_;
  std::function<void()> expandedModeBlock_;
  bool signInAddsCloud_ = false, signInForRecentFile_ = false;
  CompletionHandler handler_;
  bool showing_ = false;
  std::optional<int> endCode_;
  QList<QPersistentModelIndex> lastListSelection_;
  bool filtering_ = false;
  QPointer<QDialog> listWindow_;
  QXListWindowView* loginView_ = nullptr;
  QMetaObject::Connection keyWatch_;
  QMetaObject::Connection senderWatch_;
};

}  // namespace quova
