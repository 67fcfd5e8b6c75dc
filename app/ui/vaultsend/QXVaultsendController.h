// The secure-sharing wizard's window: step one collects files (panels, drops, a script), step two
// names the archive and chooses attachment or link, the account and the password, step three the
// options; Share runs the share (VaultsendRun) on a wait or rating page that becomes the success or
// failure page, then the survey and thanks pages after a low rating. Pages replace the window's
// content and resize it by the difference, keeping its top edge; the back stack is VaultsendPages.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/documents/QXZipArchive.h"
#include "core/vaultsend/VaultsendChoices.h"
#include "core/vaultsend/VaultsendPages.h"
#include "core/vaultsend/VaultsendRun.h"
#include "ui/picker/QXPickerWindow.h"
#include "ui/picker/QXPickerWindowController.h"
#include "ui/vaultsend/VaultsendViews.h"

namespace quova {

class QXVaultsendItemCellView;
class QXPromptView;
class PickerItemRef;
class QXDownloadFromCloudProgressWindowController;

class QXVaultsendController : public QWidget {
  Q_OBJECT

 public:
  struct Host {
    VaultsendRun::NewDocument newDocument;
    std::function<void()> windowClosed;  // the document controller forgets the wizard
  };

  explicit QXVaultsendController(Host host, const QStringList& scriptFiles = {}, QWidget* parent = nullptr);
  ~QXVaultsendController() override;

  // Shows the window and brings it to the front.
  void present();

  VaultsendViews& views() { return v_; }
  const VaultsendPages& pages() const { return pages_; }
  QStringList items() const { return items_; }
  QString selectPassword() const { return selectPassword_; }
  VaultsendRun* run() const { return run_; }
  QDateTime expireDate() const { return expireDate_; }
  QString saveCopyPath() const { return saveCopyPath_; }
  QXPromptView* fileNameEmptyPromptView() const { return fileNameEmptyPrompt_; }
  QXPromptView* passwordCopiedPromptView() const { return passwordCopiedPrompt_; }
  int lastRateStar() const { return lastRateStar_; }
  bool showRate() const { return showRate_; }
  // The choices the pages hold now, as a run takes them.
  VaultsendChoices choices() const;

  // Pages.
  void setView(VaultsendPage page);
  void pushView(VaultsendPage page);
  void backBtnAction();

  // Step one.
  void addFiles(const QStringList& paths, bool fromDragAndDrop);
  void presentPanelToAddFilesToVaultsend();
  void addItemsFromLocal();
  // The service's cloud picker in its add mode; the confirmed items are downloaded one at a time
  // into a new "qvVS.XXXXXX" folder, whose entries are then listed.
  void addItemsFromCloud(const QString& cloudName, const QString& accountIdentifier);
  QXPickerWindowController* picker(const QString& cloudName);
  // The picker's confirmed items: refused whole when one name is over 255 bytes, else downloaded.
  void downloadPicked(const QList<PickerItemRef>& items, const QString& cloudName);
  QString downloadTempPath() const { return downloadTempPath_; }
  QWidget* downloadProgressWindow() const;
  void removeRow(int row);
  void updateFileSize();
  // A row's view (null past the list); the selected row's is marked 10 ms after the selection changes.
  QXVaultsendItemCellView* rowView(int row) const;
  void tableViewSelectionDidChange();
  // The "+" menus: a title item "+" on top while closed; opening takes it away, clears the items'
  // marks and sets the account items up again (a sub-menu for several accounts); closing puts it back.
  QMenu* addMenu() const { return addMenu_; }
  QMenu* listAddMenu() const { return listAddMenu_; }
  void rebuildAddMenu();
  void menuWillOpen(QMenu* menu);
  void menuDidClose(QMenu* menu);

  // Step two and the cloud pages.
  void continueBtnAction();
  void emailAsAttachment();
  void emailLink();
  void addCloudAccount();
  void cloudListCheckboxAction(int index);
  void showCloudDetailWithCloudName(const QString& cloudName);
  void cloudAccountCheckBoxAction(int index);
  void signOutAccountAction(int index);
  void cloudAccountDone();
  void stepTwoNext();

  // Password.
  void encryptFileCheckboxAction();
  void encryptAction();
  void changePasswordVisibility();
  void copyCurrentPassword();
  void suggestPasswordCheckboxAction();
  void customPasswordCheckboxAction();
  void copySuggestPassword();
  void copyCustomPassword();
  void passwordViewBack();

  // Step three.
  void layOutStepThree();
  void setupWatermarkDefaultSettings();
  void showOptionSettings(VaultsendPage page);
  void watermarkPlacementBtnAction(int index);
  void watermarkDirectionBtnAction(int index);
  void resizeOptionSelect(int size);
  void combinePdfCheckboxAction(bool on);
  void combinePdfBackAction();
  void configDefaultSaveCopyPath();
  void chooseSaveCopyPath();
  void saveCopyBackAction();
  void autoDeleteCheckboxAction(bool on);
  void updateExpireDate(int days);
  void expireDaysTyped(const QString& text);

  // The run and its ending pages.
  void startVaultsend();
  void rateBtnAction(int tag);
  void finish(QObject* sender = nullptr);
  void surveyOptionAction(int index);
  void surveyBack();
  void surveySubmitAction();
  void skipSurvey();
  void privacyPolicyBtnAction();

  static QString privacyPolicyAddress();

 signals:
  // A cloud pick's progress window for its next item is up (where the last one stood).
  void downloadProgressWindowShown(QWidget* window);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void wire();
  void buildAddMenu(QMenu* menu);
  void reloadFileTable();
  static void insertTitleItem(QMenu* menu);
  void ensurePassword();
  void writePasswordLine();
  void downloadNext(const QList<PickerItemRef>& items, int index, const QString& cloudName);
  void showBubble(QXPromptView*& bubble, const QRect& frame, const QString& message);
  void showCompleteMessage(const VaultsendOutcome& outcome);
  void showErrorMessage(const VaultsendOutcome& outcome);
  QStringList imageAndPdfFiles() const;
  QString linkLine(const QString& cloud, const QString& detail) const;
  void setAccountLine(const QString& cloudName, const QString& text);
  QWidget* page(VaultsendPage p) const { return v_.pages.value(p); }

  Host host_;
  VaultsendViews v_;
  VaultsendPages pages_;
  QMenu* addMenu_ = nullptr;
  QMenu* listAddMenu_ = nullptr;
  QStringList items_;
  QStringList scriptAddedFiles_;
  bool nameChanged_ = false;
  QString emailLinkCloudName_, emailLinkCloudIdentifier_;
  QString currentConfigCloudName_;
  QStringList currentCloudIdentifiers_;
  QMap<QString, QString> cloudConfigs_;
  bool configedHistoryCloud_ = false;
  QString selectPassword_;
  bool showPassword_ = false;
  bool addWatermark_ = false, reducePhoto_ = false, convertPdf_ = false, combinePdf_ = false, saveCopy_ = false,
       autoDelete_ = false;
  int placement_ = 0, direction_ = 0;
  double transparency_ = 0.0;
  int resizeOption_ = 3;
  QString saveCopyPath_;
  QDateTime expireDate_;
  bool showRate_ = false;
  int lastRateStar_ = 0;
  bool privacyClicked_ = false;
  QProgressBar* progressBar_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QPushButton* finishBtn_ = nullptr;
  QPointer<VaultsendRun> run_;
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
  QString downloadTempPath_;
  std::shared_ptr<QXDownloadFromCloudProgressWindowController> downloadProgress_;
  QPoint downloadDialogOrigin_;
  QPointer<QWidget> lastDownloadDialog_;
  QXPromptView* fileNameEmptyPrompt_ = nullptr;
  QXPromptView* passwordCopiedPrompt_ = nullptr;
};

}  // namespace quova
