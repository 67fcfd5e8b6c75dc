// The controller host: each call goes to the part of the program that does it.
#include "program/script/ScriptHost.h"

#include <QTimer>

#include "base/analytics/QXTallyportHelper.h"
#include "core/documents/QXChooseFilesForAddController.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/QXEmailOperation.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXDragNDropWindowController.h"
#include "program/controller/QXWelcomeController.h"
#include "program/controller/ToolHost.h"
#include "ui/sharing/QXEmailImageResizeController.h"
#include "ui/window/QXAddCompleteController.h"

namespace quova {

// Carries out script commands by passing them on. Tools and the list of scripted archives go to
// the document controller, which this host does not own and which must outlive it. Events, the job
// wizard and the welcome flag go to shared objects. Dialogs live on the stack for one call, and
// their results are read before they are destroyed.
void ProgramScriptHost::trackEvent(const QString& event, const QVariantMap& data) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(event, data);
}

void ProgramScriptHost::runBackup(const QString& path, bool showWindow, const QString& source) {
  controller_->runBackup(path, showWindow, source);
}

void ProgramScriptHost::runDuplicateFileFinder(const QString& path, std::function<void(const QString&)> ended) {
  controller_->runDuplicateFileFinder(path, std::move(ended));
}

void ProgramScriptHost::runScheduleForDeletion() { controller_->runScheduleForDeletion(); }

void ProgramScriptHost::startVaultsendFromScriptWithFiles(const QStringList& files) {
  controller_->startVaultsendFromScriptWithFiles(files);
}

bool ProgramScriptHost::editJob(const QString& path, const QString& source) {
  // The command answers once the job is known to be one; the wizard then runs its own loop, so the
  // caller does not wait for it to close.
  if (!ToolHost::shared().openBackupWizard(path, source, false)) return false;
  // Both strings are captured by value because the caller's references may be gone when the timer
  // fires. The wizard's second answer is dropped, since the caller already has its true.
  QTimer::singleShot(0, [path, source] { ToolHost::shared().openBackupWizard(path, source, true); });
  return true;
}

std::optional<bool> ProgramScriptHost::toggleWelcome() {
  QXWelcomeController& welcome = QXWelcomeController::welcomeController();
  welcome.setEnabled(!welcome.enabled());
  // Read back after the change, so a flag that was off answers true.
  return welcome.enabled();
}
void ProgramScriptHost::runAddComplete(QXZipArchive* archive) {
  QXAddCompleteController window(archive);
  window.runModal();
}

std::optional<QString> ProgramScriptHost::chooseRecentArchive(QString* password) {
  QXDragNDropWindowController chooser({}, controller_, nullptr);
  const std::optional<QString> chosen = chooser.chooseRecentArchive();
  // Written on both outcomes, so a cancelled chooser clears whatever the caller's string held
  // before. A null pointer means the caller does not want the password.
  if (password) *password = chosen ? chooser.password() : QString();
  return chosen;
}
std::optional<QStringList> ProgramScriptHost::chooseFilesForAdd(QXZipArchive* archive, QString* password) {
  // Takes the chooser's hand-over; the scripted add then adds the files.
  struct Chosen final : QXChooseFilesForAddDelegate {
    // Stays unset unless addFilesToArchive is called, which tells a cancelled chooser from a
    // confirmed one.
    std::optional<QStringList> files;
    QString password;
    void addFilesToArchive(QXZipArchive*, const QStringList& paths, const QString&, const QString& typed, int) override {
      files = paths;
      password = typed;
    }
  } chosen;
  // Declared after `chosen`, so it is destroyed first and its delegate pointer never outlives the
  // delegate.
  QXChooseFilesForAddController chooser;
  chooser.setDelegate(&chosen);
  chooser.setCallFromScript(true);
  chooser.chooseFilesToAddForArchive(archive, nullptr);
  if (password) *password = chosen.files ? chosen.password : QString();
  return chosen.files;
}
std::optional<int> ProgramScriptHost::chooseImageResize() {
  QXEmailImageResizeController sheet;
  if (!sheet.chooseOptionsForImageResize()) return std::nullopt;
  return sheet.imageQualitySelectionIndex();
}
std::shared_ptr<QXZipOperation> ProgramScriptHost::makeEmailOperation(QXZipArchive* archive, int sizeCode) {
  return std::make_shared<QXEmailOperation>(archive, nullptr, sizeCode);
}

// Adding, removing and listing are overridden together so that all three work on the controller's
// list; leaving one to the base class would split the archives between two lists.
void ProgramScriptHost::addScriptedArchive(Document* d) { controller_->addScriptedArchive(d); }
void ProgramScriptHost::removeScriptedArchive(Document* d) { controller_->removeScriptedArchive(d); }
QList<Document*> ProgramScriptHost::scriptedArchives() const { return controller_->scriptedArchives(); }

}  // namespace quova
