// The backup job wizard: six pages behind a side bar (items; zip folder; job type, encryption and
// format; zip name; photo steps; schedule, log, e-mail and run), Back, Next and Finish, and the job's
// summary beside the pages. Its settings live in BackupWizardState; its small windows (filter, password,
// schedule, watermark) run through the prompter. Finish writes the job file first (atomically) and only after a
// good write closes the wizard, adds the job to the recent jobs, writes or removes its schedule and,
// from the last page, runs it.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "core/backup/BackupWizardState.h"
#include "ui/backup/BackupSaveToCloudWindow.h"
#include "ui/backup/JobCloudPicker.h"
#include "ui/backup/QXBackupPasswordWindowController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace quova {

class BackupReviewView;
class BackupWizardHost;
class QXBackupFilterWindowController;
class BackupScheduleWindow;
class BackupSubfolderWindow;
class BackupWatermarkWindow;
class Scheduler;
class TouchBar;

class QXBackupWindowController final : public QDialog, public QXBackupPasswordDelegate {
  Q_OBJECT

 public:
  // A new job.
  explicit QXBackupWindowController(BackupWizardHost* host, QWidget* parent = nullptr);
  // The job file to edit; isInvalid() tells whether it read as a job.
  QXBackupWindowController(BackupWizardHost* host, const QString& jobPath, QWidget* parent = nullptr);
  ~QXBackupWindowController() override;

  bool isInvalid() const { return isInvalid_; }
  void setSource(const QString& source) { source_ = source; }
  void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
  // Runs the wizard modally until it ends.
  void showModal();

  const BackupWizardState& state() const { return state_; }
  int currentIndex() const { return currentIndex_; }
  QString reviewText() const;
  QString sampleName() const;

  // Navigation.
  void nextClicked();
  void backClicked();
  void sideBarButtonClicked(int tag);  // 1000 to 1005
  bool checkSettings();
  void finishClicked();

  // Page actions.
  // `directory`: where the panel starts (iCloud Drive's folder for its entries).
  void addItemsFromLocal(const QString& directory = {});
  // The cloud's picker for items to add, on the account ("" for Linkora; an empty identifier of
  // another cloud is an account submenu's parent and does nothing).
  void addItemsFromCloud(const QString& cloudName, const QString& identifier);
  void saveZipToCloud(const QString& cloudName, const QString& identifier);
  void saveLogToCloud(const QString& cloudName, const QString& identifier);
  // The save-a-copy sheet, and the option's row on the last page (hidden for a zip made in the cloud or
  // in iCloud Drive).
  void showSaveToCloudWindow();
  void showSaveCopyTo(bool show);
  void removeItems();  // the selected rows
  void filterSettingAction();
  void saveZipToLocal(const QString& directory = {});
  // The log's folder from an open panel; false when cancelled.
  bool saveLogToLocal(const QString& directory = {});
  void showScheduleOptions();
  void emailAction();
  void watermarkClicked();
  // The sub-folder window, run modally; its OK updates the sample name.
  void subFolderOptionClicked();

  void encryptWithPassword(const QString& password, int method) override;

  QXBackupFilterWindowController* filterWindow() const { return filter_; }
  QXBackupPasswordWindowController* passwordWindow() const { return password_; }
  BackupScheduleWindow* scheduleWindow() const { return schedule_; }
  BackupWatermarkWindow* watermarkWindow() const { return watermarkWindow_; }
  BackupSubfolderWindow* subfolderWindow() const { return subfolderWindow_; }
  BackupSaveToCloudWindow* saveToCloudWindow() const { return saveToCloud_; }
  QMenu* addMenu() const { return addMenu_; }
  // The picker the wizard shows (a test's replacement, else its own picker window).
  JobCloudPicker& cloudPicker();
  QMenu* zipMenu() const { return zipMenu_; }
  QMenu* logMenu() const { return logMenu_; }
  QTableWidget* itemsTable() const { return items_; }
  BackupReviewView* reviewView() const { return review_; }
  QWidget* page(int index) const;

  // The touch bar (only where the platform has touch bars): the watermark or sub-folder window's OK
  // while one is open, else Close, Back, Next and Finish as the window's buttons stand. Discarded
  // whenever the page, the open small window or the finish button may have changed.
  TouchBar* touchBar();
  void resetTouchBar();
  // The touch bar's Close: the close rules of the window's close box.
  void closeBackupWindow();
  bool showingWatermarkSetting() const { return showingWatermarkSetting_; }
  bool showingSubfolderSetting() const { return showingSubfolderSetting_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void build();
  void showState();
  void showPage(int index);
  void updateSample();
  void updateReviewTextView();
  void reloadItems();
  void alert(const QString& informative);
  void applyWatermarkDefaults();
  // The close request's answer: whether the wizard ends.
  bool windowShouldClose();
  bool saveJob(const QString& path);
  void runSaveToCloudSheet();
  void chooseCopyFolder(const QString& cloudName, const QString& identifier);
  void commitSaveToCloud(const BackupSaveToCloudWindow::Values& v);
  void showCopyLine();
  void showLogPlace();
  // Picks a cloud folder for the job; `chosen` gets it (nothing on another code).
  void pickFolder(const QString& cloudName, const QString& identifier,
                  std::function<void(const JobCloudPick&, const JobCloudPick::Item&)> chosen,
                  std::function<void()> otherwise = {});

  BackupWizardHost* host_;
  Scheduler* scheduler_ = nullptr;
  BackupWizardState state_;
  bool isInvalid_ = false;
  QString source_;
  int currentIndex_ = 0;
  bool finished_ = false;

  QXBackupFilterWindowController* filter_ = nullptr;
  QXBackupPasswordWindowController* password_ = nullptr;
  BackupScheduleWindow* schedule_ = nullptr;
  BackupWatermarkWindow* watermarkWindow_ = nullptr;
  BackupSaveToCloudWindow* saveToCloud_ = nullptr;
  BackupSubfolderWindow* subfolderWindow_ = nullptr;
  // The wizard's own pickers, one per cloud, made at first use.
  std::unique_ptr<PickerWindowJobCloudPicker> picker_;
  std::unique_ptr<TouchBar> touchBar_;
  bool showingWatermarkSetting_ = false;
  bool showingSubfolderSetting_ = false;
  bool showedHideSaveCopyToAlert_ = false;
  QMenu* addMenu_ = nullptr;
  QMenu* zipMenu_ = nullptr;
  QMenu* logMenu_ = nullptr;
  QPushButton* saveCopyButton_ = nullptr;
  QLabel* saveCopyLine_ = nullptr;

  QList<QPushButton*> sideBar_;
  QStackedWidget* pages_ = nullptr;
  BackupReviewView* review_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
  QTableWidget* items_ = nullptr;
  QLineEdit* zipPathField_ = nullptr;
  QLabel* location_ = nullptr;
  QComboBox* jobType_ = nullptr;
  QLabel* jobTypeText_ = nullptr;
  QComboBox* encryption_ = nullptr;
  QPushButton* passwordButton_ = nullptr;
  QComboBox* format_ = nullptr;
  QCheckBox* hideProgress_ = nullptr;
  QLineEdit* zipName_ = nullptr;
  QComboBox* append_ = nullptr;
  QCheckBox* subfolderBox_ = nullptr;
  QComboBox* subfolder_ = nullptr;
  QLabel* sample_ = nullptr;
  QCheckBox* resize_ = nullptr;
  QComboBox* resizeSize_ = nullptr;
  QCheckBox* convert_ = nullptr;
  QComboBox* convertFormat_ = nullptr;
  QCheckBox* watermark_ = nullptr;
  QLabel* scheduleLine_ = nullptr;
  QCheckBox* log_ = nullptr;
  QComboBox* logPlace_ = nullptr;
  QToolButton* logFolder_ = nullptr;
  QLabel* logFolderText_ = nullptr;
  QCheckBox* summaryLog_ = nullptr;
  QCheckBox* appendLog_ = nullptr;
  QLabel* emailStatus_ = nullptr;
  QCheckBox* runAfter_ = nullptr;
};

}  // namespace quova
