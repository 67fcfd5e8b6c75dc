// The program's tools and menu services over the real windows and runs.
#include "program/controller/ProgramHosts.h"
#include "ui/transfers/QXDownloadFromCloudProgressWindowController.h"

#include "core/picker/PickerModes.h"
#include "ui/picker/QXPickerWindowController.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "base/shell/Reachability.h"
#include "base/shell/ShellSettings.h"
#include "core/backup/BackupWizardHost.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/deletion/QXScheduleForDeletionOperation.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "program/controller/ProgramBackupRunnerHost.h"
#include "program/controller/QXDocumentController.h"
#include "ui/backup/QXBackupWindowController.h"
#include "ui/deletion/QXScheduleForDeletionFailedDetailWindowController.h"
#include "ui/deletion/QXScheduleForDeletionWindowController.h"
#include "ui/dff/QXDuplicateFileFinderController.h"
#include "ui/dff/QXDuplicateFileFinderResultController.h"
#include "ui/sharing/QXZipAndEmailPanel.h"
#include "ui/vaultsend/QXVaultsendController.h"

#include "core/install/QXAppSetup.h"

#include "base/shell/QXLogger.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/updates/QXUpdateNotificationController.h"

namespace quova {

void ProgramToolHost::runBackup(const QString& jobPath, bool showWindow, const QString& source) {
  QXLog_(QString("Running job %1 (%2)").arg(jobPath, source));
  runJob(jobPath, showWindow, source);
}

namespace {

// The wizard's view of the document controller.
class ProgramBackupWizardHost final : public BackupWizardHost {
 public:
  void setController(QXDocumentController* controller) { controller_ = controller; }
  void addRecentBackup(const QString& path) override {
    if (controller_) controller_->addRecentBackup(path);
  }
  // The controller leaves full screen first and waits for it.
  void runBackup(const QString& path, bool showWindow, const QString& source) override {
    if (!controller_) return;
    // The lambda may run after this call has returned, so it holds a guarded pointer: if the
    // controller has been destroyed by then, the job is not started.
    QPointer<QXDocumentController> c = controller_;
    controller_->leaveFullScreenThen([c, path, showWindow, source] {
      if (c) c->runBackup(path, showWindow, source);
    });
  }

 private:
  QPointer<QXDocumentController> controller_;
};

}  // namespace

// Returns false only for a job the wizard finds invalid; true says nothing about whether the user
// finished it. With showIfValid false the call is a plain validity check that shows no wizard.
bool ProgramToolHost::openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) {
  // The host outlives the wizard: a run after Finish starts half a second after the wizard has ended.
  static ProgramBackupWizardHost host;
  // The host is built once, so the controller is set again at each call; with a null one both host
  // calls do nothing.
  host.setController(QXDocumentController::shared());
  std::unique_ptr<QXBackupWindowController> wizard =
      jobPath.isEmpty() ? std::make_unique<QXBackupWindowController>(&host)
                        : std::make_unique<QXBackupWindowController>(&host, jobPath);
  if (wizard->isInvalid()) return false;
  wizard->setSource(source);
  if (showIfValid) {
    QXLog_("Job wizard shown for " + (jobPath.isEmpty() ? QString("a new job") : jobPath));
    wizard->showModal();
  }
  return true;
}

void ProgramToolHost::doScheduleForDeletion(std::function<void(const QMap<QString, QString>&)> done) {
  // The run's cloud entries reach their accounts as a job's cloud records do.
  auto serviceFor = [](const QString& cloud, const QString& identifier) {
    // Only these two fields are filled. With displayName empty, serviceForRecord can match no
    // account by e-mail address and falls through to the lookup by identifier, except for Linkora,
    // which it answers first.
    CloudFileRecord record;
    record.cloud = cloud;
    record.identifier = identifier;
    return ProgramBackupRunnerHost::serviceForRecord(record);
  };
  // Evaluated whenever the operation asks, not once here. Both a missing Reachability object and
  // status 0 count as offline.
  auto reachable = [] {
    const auto r = Reachability::reachabilityWithHostName(ShellSettings::webHost());
    return r && r->currentReachabilityStatus() != 0;
  };
  // The run has to outlive this call, so the application object is its parent until the completion
  // block disposes of it.
  auto* run = new QXScheduleForDeletionOperation(serviceFor, reachable, qApp);
  run->doScheduleForDeletionWithCompletionBlock([run, done = std::move(done)](const QMap<QString, QString>& failed) {
    // Deletion is deferred because the run itself is calling this block. `done` is called
    // unchecked, so callers must pass a callable one.
    run->deleteLater();
    done(failed);
  });
}
void ProgramToolHost::removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) {
  QXScheduleForDeletionHelper::removeScheduledItemsBeforeCurrentTime(keep);
}
void ProgramToolHost::addFailedInfo(const QMap<QString, QString>& failed) {
  QXScheduleForDeletionHelper::addFailedInfo(failed);
}
void ProgramToolHost::showScheduleForDeletionWindow() {
  QXScheduleForDeletionWindowController window;
  window.showModal();
}
void ProgramToolHost::showScheduleForDeletionFailedDetailWindow() {
  QXScheduleForDeletionFailedDetailWindowController window;
  window.showModal();
}
// One task manager at a time: a second command brings it to the front.
void ProgramToolHost::showDuplicateFileFinderWindow() {
  // The guarded pointer turns null when the controller is destroyed, and the next command then
  // makes a new one.
  static QPointer<QXDuplicateFileFinderController> manager;
  if (!manager) manager = new QXDuplicateFileFinderController;
  manager->present();
}
// A scheduled run's task is kept until the task's next scheduled run.
void ProgramToolHost::runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString&)> ended) {
  static QMap<QString, std::shared_ptr<QXDuplicateFileFinderOperation>> kept;
  auto task = std::make_shared<QXDuplicateFileFinderOperation>(taskPath);
  // An invalid task is reported at once through `ended`, before `kept` is touched, so an earlier
  // task held for the same path stays.
  if (task->isInvalid) {
    QXLog_(QString("Not a duplicate-finder task: %1").arg(taskPath));
    if (ended) ended(QString("'%1' does not appear to be a valid duplicate-finder task file.").arg(taskPath));
    return;
  }
  QXLog_(QString("Running duplicate-finder task %1").arg(taskPath));
  kept[taskPath] = task;
  // Its groups are in the results file once it has answered; the results window reads them from there.
  std::weak_ptr<QXDuplicateFileFinderOperation> ran = task;
  // The block holds the task weakly: a strong pointer inside a block that the task may store would
  // keep the task alive through itself.
  task->runWithCompletionBlock([ran, ended](QList<DffGroupPtr>, bool listed) {
    auto t = ran.lock();
    if (t) t->result.clear();
    // An empty text means success. Otherwise `ended` gets the task's last notice, or the fixed
    // sentence when the task no longer exists.
    if (ended) ended(listed ? QString() : t ? t->lastNotice() : QString("The duplicate finder's run failed."));
  });
  task->removeStartDate();
}
int ProgramToolHost::duplicateGroupsOfTask(const QString& taskPath) {
  // Nothing is run: a temporary operation is built from the path, and the groups it holds after
  // construction are counted.
  return int(QXDuplicateFileFinderOperation(taskPath).result.size());
}
// The window owns its task and deletes itself when closed.
void ProgramToolHost::showDuplicateFileFinderResults(const QString& taskPath) {
  auto task = std::make_shared<QXDuplicateFileFinderOperation>(taskPath);
  (new QXDuplicateFileFinderResultController(task))->present();
}
// One wizard at a time; its window deletes itself when closed and the controller then forgets it.
// An open wizard keeps its own files.
void ProgramToolHost::showVaultsendWizard(bool, const QStringList& files) {
  static QPointer<QXVaultsendController> wizard;
  if (!wizard) {
    QXVaultsendController::Host host;
    // The controller is looked up when the wizard asks, not when it is made. The answer is null
    // without a controller or when the document is not a QXZipArchive.
    host.newDocument = [](const QString& name) -> QXZipArchive* {
      QXDocumentController* c = QXDocumentController::shared();
      return c ? qobject_cast<QXZipArchive*>(c->newDocumentForVaultsend(name)) : nullptr;
    };
    host.windowClosed = [] {
      if (QXDocumentController* c = QXDocumentController::shared()) c->resetVaultsendController();
    };
    wizard = new QXVaultsendController(std::move(host), files);
  }
  wizard->present();
}
bool ProgramToolHost::runZipAndEmailPanel(ZipAndEmailChoice* choice) {
  QXZipAndEmailPanel panel;
  // Any result but 1 counts as not confirmed and leaves `choice` untouched. A null `choice` is
  // allowed; the caller then learns only whether the panel was confirmed.
  if (panel.runModal() != 1) return false;
  if (choice) {
    choice->archiveType = panel.selectedArchiveType();
    choice->archiveExtension = panel.selectedArchiveTypeExtension();
    choice->fileURLs.clear();
    for (const QString& url : panel.fileURLs()) choice->fileURLs << QUrl(url).toLocalFile();
    choice->baseURL = QUrl(panel.baseURL()).toLocalFile();
    choice->password = panel.password();
    choice->resizeOption = panel.selectedResizeOption();
    choice->filterIndex = panel.selectFilterIndex();
  }
  return true;
}

void ProgramMenuHost::showPreferences() { preferences_().showWindow(); }
void ProgramMenuHost::showWatermarkSetting() { preferences_().showWatermarkSetting(); }
void ProgramMenuHost::showFilterSetting() { preferences_().showFilterSetting(); }
void ProgramMenuHost::checkForUpdates() { updates_.checkForUpdates(true); }
bool ProgramMenuHost::uninstallFromApplications() { return QXAppSetup::appSetup().uninstallFromApplications(); }
void ProgramMenuHost::uninstallFromDock() { QXAppSetup::appSetup().uninstallFromDock(); }
void ProgramMenuHost::uninstallContextMenu() { QXAppSetup::appSetup().uninstallContextMenu(); }
void ProgramMenuHost::cleanupInstallation() { QXAppSetup::appSetup().cleanup(); }

// Made at first use and kept, so the visible window and the download delegate are one object.
std::shared_ptr<QXDownloadFromCloudProgressWindowController> ProgramProgressWindow::window() {
  if (!window_) window_ = std::make_shared<QXDownloadFromCloudProgressWindowController>();
  return window_;
}

void ProgramProgressWindow::orderFront() {
  auto w = window();
  w->show();
  w->raise();
}

void ProgramProgressWindow::hide() {
  // Uses the member directly, since window() would build a window just to hide it.
  if (window_) window_->hide();
}

// Creates the window if needed without showing it. The returned pointer shares ownership, so a
// download can hold its delegate.
std::shared_ptr<QXZipOperationDelegate> ProgramProgressWindow::downloadDelegate() { return window(); }

// Constructor and destructor are defined here, where QXPickerWindowController is a complete type,
// as destroying the owned pickers requires.
ProgramCloudPicker::ProgramCloudPicker() = default;
ProgramCloudPicker::~ProgramCloudPicker() = default;

// Null until show() has been called for that cloud. find() is used because operator[] would add an
// empty entry for each name asked about.
QXPickerWindowController* ProgramCloudPicker::pickerOf(const QString& cloudName) const {
  auto it = pickers_.find(cloudName);
  return it == pickers_.end() ? nullptr : it->second.get();
}

void ProgramCloudPicker::show(const QString& cloudName, const QString& accountIdentifier,
                              std::function<void(int, QList<PickerItemRef>)> done) {
  // One picker per cloud name, reused for later calls; operator[] adds an empty slot that is
  // filled right below.
  auto& picker = pickers_[cloudName];
  if (!picker) {
    picker = std::make_unique<QXPickerWindowController>();
    picker->setPickerCloudServiceName(cloudName);
  }
  QXPickerWindowController* p = picker.get();
  // Set at every call because accounts share the picker: opening Dropbox for account A and then B
  // uses the same window with B's identifier.
  p->setCloudIdentifier(accountIdentifier);
  // In `picker::` the compiler looks only for namespaces and types, so the local variable of the
  // same name does not get in the way.
  p->setPickerStyleMask(picker::kModeOpen);
  p->showWindow(nullptr, nullptr, [p, done = std::move(done)](int code) {
    // The code is passed on whatever it is, but the selection is read only for kCodeOpen; other
    // endings deliver an empty list.
    if (done) done(code, code == picker::kCodeOpen ? p->selectedObjects() : QList<PickerItemRef>{});
  });
}

}  // namespace quova
