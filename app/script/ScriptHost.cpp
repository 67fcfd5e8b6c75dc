// Every recorded call is one line "name arguments..." in the record and "Script reached: ..." in the log.
#include "script/ScriptHost.h"

#include <QTimer>

#include "analytics/QXTallyportHelper.h"
#include "documents/QXChooseFilesForAddController.h"
#include "documents/QXZipArchive.h"
#include "controller/QXDocumentController.h"
#include "controller/QXWelcomeController.h"
#include "sharing/QXEmailOperation.h"
#include "sharing/widgets/QXEmailImageResizeController.h"
#include "shell/QXLogger.h"
#include "controller/ToolServices.h"
#include "drop/QXDragNDropWindowController.h"
#include "window/widgets/QXAddCompleteController.h"

namespace quova {

// Two hosts for script commands. The recording one notes each call and answers from preset fields;
// the controller one builds on it and hands the work to the application controller, the tool
// services or a dialog. Its dialog and e-mail methods first call the recording version, so those
// calls are noted as well, and drop the preset answer it returns. The mutex guards the list of
// calls, not the preset fields.
QStringList RecordingScriptHost::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingScriptHost::note(const QString& call) {
  {
    // The inner block releases the mutex before the log is written, so logging does not hold up
    // other threads that record or read calls.
    std::lock_guard lock(mutex_);
    calls_ << call;
  }
  QXLog_("Script reached: " + call);
}

void RecordingScriptHost::trackEvent(const QString& event, const QVariantMap& data) {
  QStringList pairs;
  // QVariantMap iterates in key order, so the line does not depend on insertion order: b=2 and a=1
  // give "a=1|b=2". Empty data leaves a trailing space after the event name.
  for (auto it = data.begin(); it != data.end(); ++it) pairs << it.key() + "=" + it.value().toString();
  note("trackEvent " + event + " " + pairs.join('|'));
}

void ControllerScriptHost::trackEvent(const QString& event, const QVariantMap& data) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(event, data);
}

void RecordingScriptHost::runBackup(const QString& path, bool showWindow, const QString& source) {
  // One arg() call with three texts substitutes in a single pass, so a "%2" inside the path stays
  // as it is.
  note(QString("runBackup %1 %2 %3").arg(path, showWindow ? "YES" : "NO", source));
}

void RecordingScriptHost::runDuplicateFileFinder(const QString& path, std::function<void(const QString&)> ended) {
  note("runDuplicateFileFinder " + path);
  // The callback runs before this method returns, on the caller's thread; it may be empty.
  if (ended) ended({});
}

void RecordingScriptHost::runScheduleForDeletion() { note("runScheduleForDeletion"); }

void RecordingScriptHost::startVaultsendFromScriptWithFiles(const QStringList& files) {
  note("startVaultsendFromScriptWithFiles " + files.join(" "));
}

bool RecordingScriptHost::editJob(const QString& path, const QString& source) {
  note("initwithBackupFile " + path);
  note("setSource " + source);
  // A valid job leaves three lines ending in "showModal" and returns true; an invalid one ends in
  // "close" and returns false.
  note(jobIsInvalid ? "close" : "showModal");
  return !jobIsInvalid;
}

std::optional<bool> RecordingScriptHost::toggleWelcome() {
  // With no preset state there is nothing to toggle: the answer is empty and no call is noted. A
  // preset of true becomes false, notes "welcome closeWindow" and returns false.
  if (!welcomeEnabled) return std::nullopt;
  welcomeEnabled = !*welcomeEnabled;
  note(*welcomeEnabled ? "welcome enabled" : "welcome closeWindow");
  return welcomeEnabled;
}

// The archive must not be null, since its name is read for the record; the same holds for the file
// choice and the e-mail operation.
void RecordingScriptHost::runAddComplete(QXZipArchive* archive) { note("runAddComplete " + archive->archiveName()); }

std::optional<QString> RecordingScriptHost::chooseRecentArchive(QString* password) {
  note("chooseRecentArchive");
  // The preset password is written even when the preset choice is empty, unlike in the controller
  // host, which clears it then.
  if (password) *password = recentPassword;
  return recentChoice;
}

std::optional<QStringList> RecordingScriptHost::chooseFilesForAdd(QXZipArchive* archive, QString* password) {
  note("chooseFilesToAddForArchive " + archive->archiveName());
  if (password) *password = filesPassword;
  return filesChoice;
}

std::optional<int> RecordingScriptHost::chooseImageResize() {
  note("chooseOptionsForImageResize");
  return imageResizeChoice;
}

std::shared_ptr<QXZipOperation> RecordingScriptHost::makeEmailOperation(QXZipArchive* archive, int sizeCode) {
  note(QString("email %1 %2").arg(archive->archiveName()).arg(sizeCode));
  // Recording makes no operation, so callers must be ready for a null result.
  return nullptr;
}

void ControllerScriptHost::runBackup(const QString& path, bool showWindow, const QString& source) {
  // controller_ is used without a check here and in the other forwarding methods, so it must be
  // set before a script runs.
  controller_->runBackup(path, showWindow, source);
}

void ControllerScriptHost::runDuplicateFileFinder(const QString& path, std::function<void(const QString&)> ended) {
  controller_->runDuplicateFileFinder(path, std::move(ended));
}

void ControllerScriptHost::runScheduleForDeletion() { controller_->runScheduleForDeletion(); }

void ControllerScriptHost::startVaultsendFromScriptWithFiles(const QStringList& files) {
  controller_->startVaultsendFromScriptWithFiles(files);
}

bool ControllerScriptHost::editJob(const QString& path, const QString& source) {
  // The command answers once the job is known to be one; the wizard then runs its own loop, so the
  // caller does not wait for it to close.
  if (!ToolServices::shared().openBackupWizard(path, source, false)) return false;
  // The lambda copies both strings because the caller's references may be gone when it runs. It
  // needs an event loop on the calling thread and starts after this method has returned true.
  QTimer::singleShot(0, [path, source] { ToolServices::shared().openBackupWizard(path, source, true); });
  return true;
}

std::optional<bool> ControllerScriptHost::toggleWelcome() {
  QXWelcomeController& welcome = QXWelcomeController::welcomeController();
  welcome.setEnabled(!welcome.enabled());
  // The state is read back from the controller, so the script gets what really holds after the
  // change.
  return welcome.enabled();
}
void ControllerScriptHost::runAddComplete(QXZipArchive* archive) {
  RecordingScriptHost::runAddComplete(archive);
  QXAddCompleteController window(archive);
  window.runModal();
}

std::optional<QString> ControllerScriptHost::chooseRecentArchive(QString* password) {
  // Null keeps the recording version from writing its preset password into the caller's string.
  RecordingScriptHost::chooseRecentArchive(nullptr);
  QXDragNDropWindowController chooser({}, controller_, nullptr);
  const std::optional<QString> chosen = chooser.chooseRecentArchive();
  // Without a choice the password is cleared, so the caller does not keep an earlier one.
  if (password) *password = chosen ? chooser.password() : QString();
  return chosen;
}
std::optional<QStringList> ControllerScriptHost::chooseFilesForAdd(QXZipArchive* archive, QString* password) {
  RecordingScriptHost::chooseFilesForAdd(archive, nullptr);
  // Takes the chooser's hand-over; the scripted add then adds the files.
  struct Chosen final : QXChooseFilesForAddDelegate {
    // Stays empty unless the chooser hands files over, which is how a dismissed chooser is told
    // from a choice.
    std::optional<QStringList> files;
    QString password;
    void addFilesToArchive(QXZipArchive*, const QStringList& paths, const QString&, const QString& typed, int) override {
      files = paths;
      password = typed;
    }
  } chosen;
  // Declared after its delegate, so it is destroyed first and its delegate pointer stays valid for
  // its whole life.
  QXChooseFilesForAddController chooser;
  chooser.setDelegate(&chosen);
  chooser.setCallFromScript(true);
  chooser.chooseFilesToAddForArchive(archive, nullptr);
  if (password) *password = chosen.files ? chosen.password : QString();
  return chosen.files;
}
std::optional<int> ControllerScriptHost::chooseImageResize() {
  RecordingScriptHost::chooseImageResize();
  QXEmailImageResizeController sheet;
  // An empty answer means the sheet was not confirmed, which keeps it apart from a chosen index of
  // 0.
  if (!sheet.chooseOptionsForImageResize()) return std::nullopt;
  return sheet.imageQualitySelectionIndex();
}
std::shared_ptr<QXZipOperation> ControllerScriptHost::makeEmailOperation(QXZipArchive* archive, int sizeCode) {
  RecordingScriptHost::makeEmailOperation(archive, sizeCode);
  return std::make_shared<QXEmailOperation>(archive, nullptr, sizeCode);
}

void ControllerScriptHost::addScriptedArchive(Document* d) { controller_->addScriptedArchive(d); }
void ControllerScriptHost::removeScriptedArchive(Document* d) { controller_->removeScriptedArchive(d); }
QList<Document*> ControllerScriptHost::scriptedArchives() const { return controller_->scriptedArchives(); }

}  // namespace quova
