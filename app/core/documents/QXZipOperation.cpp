// The run cycle, the progress relay, cancellation and the run's error alert.
#include "core/documents/QXZipOperation.h"

#include <QTimer>

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

// The archive may be null, which is why its uses below are guarded.
QXZipOperation::QXZipOperation(QXZipArchive* archive) : archive_(archive) {
  if (archive_) archive_->showCurrentFileName = false;
}

// The last reference may be dropped away from the main thread, so the sheets are deleted later by
// their own event loop. A sheet already gone reads as null through its QPointer.
QXZipOperation::~QXZipOperation() {
  if (passwordSheet_) passwordSheet_->deleteLater();
  if (confirmationSheet_) confirmationSheet_->deleteLater();
}

// Returns an owning copy taken under the lock, so the delegate outlives the caller's use of it
// even if setDelegate replaces it meanwhile.
std::shared_ptr<QXZipOperationDelegate> QXZipOperation::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}
void QXZipOperation::setDelegate(std::shared_ptr<QXZipOperationDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}
QString QXZipOperation::password() const {
  std::lock_guard lock(mutex_);
  return password_;
}
void QXZipOperation::setPassword(const QString& password) {
  std::lock_guard lock(mutex_);
  password_ = password;
}
QvErrorRef QXZipOperation::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}
void QXZipOperation::setLastError(QvErrorRef error) {
  // Every error the run keeps carries its text, so alerts and scripts never show a bare number.
  error = archive_ ? archive_->describedError(error) : withEngineText(error);
  // Taken after the text has been added, so the lock is not held during the call into the archive.
  std::lock_guard lock(mutex_);
  lastError_ = std::move(error);
}
QString QXZipOperation::lastMessage() const {
  std::lock_guard lock(mutex_);
  return lastMessage_;
}
void QXZipOperation::setLastMessage(const QString& message) {
  std::lock_guard lock(mutex_);
  lastMessage_ = message;
}
void QXZipOperation::setAfterOperation(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  afterOperation_ = std::move(block);
}
QString QXZipOperation::partPath() const {
  std::lock_guard lock(mutex_);
  return partPath_;
}
QStringList QXZipOperation::searchFileList() const {
  std::lock_guard lock(mutex_);
  return searchFileList_;
}

// Class name as the runtime gives it for the concrete type, then the object's address in
// hexadecimal, to tell operations apart in the log.
QString QXZipOperation::description() const {
  return QString("<%1: 0x%2>").arg(typeid(*this).name()).arg(quintptr(this), 0, 16);
}

// Asks the archive for its engine afresh, since a run may have replaced it. Without an archive or
// engine it does nothing.
void QXZipOperation::attachToEngine() {
  if (QvArchive* engine = archive_ ? archive_->qvArchive() : nullptr)
    engine->setDelegate(engineDelegate_.load() ? engineDelegate_.load() : this);
}

// Runs on the operation's thread. The flags are reset before the work, the alerts follow it, and
// the engine's delegate is cleared before the finished message is posted.
void QXZipOperation::main() {
  attachToEngine();
  QXLog_(description() + " started");
  setLastMessage(QString());
  errorWasDisplayed_.store(false);
  running_.store(true);
  operateOnArchive(archive_);
  // Cleared before the held alert is shown, because running_ marks the time in which a fatal alert
  // has to wait.
  running_.store(false);
  showHeldFatalAlert();
  reportSkippedClimbingOut();
  // The main thread reads these facts while the queue is busy.
  if (archive_) archive_->refreshEngineFacts();
  const QvErrorRef error = lastError();
  // showError sets errorWasDisplayed_, so an error the work has already shown through it does not
  // get a second alert here.
  if (displayAlertOnError() && error && !errorWasDisplayed_.load()) showError(error, archive_);
  QXLog_(description() + " finished");
  // The engine the run ended with (a load may have gone back to another file).
  if (QvArchive* engine = archive_ ? archive_->qvArchive() : nullptr) engine->setDelegate(nullptr);
  // The owning pointer keeps the operation alive until the posted block has run on the main
  // thread.
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  hopLater([self] { self->performDelegateSelectorWithArguments({"archivingOperationFinished:"}); });
  afterOperateOnArchive(archive_);
}

void QXZipOperation::showHeldFatalAlert() {
  std::optional<AlertRequest> alert;
  {
    std::lock_guard lock(mutex_);
    // Swapping takes the alert out under the lock and leaves heldFatal_ empty, so it is shown once
    // and a later run does not find it again.
    alert.swap(heldFatal_);
  }
  if (!alert) return;
  // The reason the run failed with, after the engine's own words, unless they already hold it.
  if (const QvErrorRef error = lastError(); error && error->code() > 0 && error->code() != 8) {
    const QString reason = engineErrorText(*error).trimmed();
    const QString said = alert->informativeText.trimmed();
    if (!reason.isEmpty() && !said.contains(reason)) alert->informativeText = said + " (" + reason + ")";
  }
  showAlertSheet(*alert, true, {});
}

void QXZipOperation::cancelOperationOnArchive(QXZipArchive* archive) {
  if (archive) archive->abortRunningOperation();
}

void QXZipOperation::cancel() {
  // Only a running operation owns the engine call in progress.
  if (isExecuting()) cancelOperationOnArchive(archive_);
  // Called directly on the thread that cancels, without a hop, and before the base class marks the
  // operation cancelled.
  if (auto d = delegate()) d->archivingOperationCancelled(this);
  Operation::cancel();
}

// The text has a place for a name that is not known here, so a sentence ending in ": %1%" ends in
// a full stop instead.
AlertRequest QXZipOperation::nameTakenWarning() {
  AlertRequest alert;
  alert.message = localizedString("Warning");
  alert.informativeText = localizedString("627").replace(": %1%", ".");
  return alert;
}

// An error without a description is shown by its number, for example "error 12". Subclasses
// override this to word their own alerts.
AlertRequest QXZipOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  AlertRequest alert;
  alert.message = localizedString("kInternalErrorAlertMessageText");
  alert.informativeText = localizedString("kInternalErrorAlertInformativeTextFormat")
                              .replace("%@", QString::fromStdString(error.localizedDescription().value_or(
                                                 "error " + std::to_string(error.code()))));
  return alert;
}

namespace {
// Begins the alert on the archive's window; while a panel is the key window it tries again later, so
// the alert appears once the panel has closed.
void beginAlertWhenNoPanel(QPointer<QXZipArchive> archive, AlertRequest alert, bool holdBehindPanel,
                           std::function<void()> after) {
  Prompter& prompter = Prompter::shared();
  if (holdBehindPanel && prompter.keyWindowIsPanel()) {
    // Tries again every 100 ms with copies of its arguments, since this call has returned by then.
    QTimer::singleShot(100, [=] { beginAlertWhenNoPanel(archive, alert, holdBehindPanel, after); });
    return;
  }
  // Looked up when the alert begins: an archive destroyed during the wait reads as null, and the
  // alert then has no window.
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  // The block runs whichever button ended the alert.
  prompter.beginAlertSheet(window, alert, [after](int) {
    if (after) after();
  });
}
}  // namespace

// The posted block copies what it needs and does not use the operation, so the alert can still
// appear after the operation is gone.
void QXZipOperation::showAlertSheet(const AlertRequest& alert, bool holdBehindPanel, std::function<void()> after) {
  QPointer<QXZipArchive> archive(archive_);
  hopLater([=] { beginAlertWhenNoPanel(archive, alert, holdBehindPanel, after); });
}

// With alerts turned off this returns before setLastError, so the error is not recorded here
// either.
void QXZipOperation::showError(const QvErrorRef& error, QXZipArchive* archive) {
  if (!displayAlertOnError() || !error) return;
  setLastError(error);
  errorWasDisplayed_.store(true);
  // Code 8 is recorded and marked as displayed, but shows no alert and does not pass on the
  // after-operation block.
  if (error->code() == 8) return;
  // Read back because setLastError stores a version of the error with its text added.
  const QvErrorRef described = lastError();
  std::function<void()> after;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and run later without it, once the alert has been dismissed.
    after = afterOperation_;
  }
  AlertRequest alert;
  if (error->code() == 1144) {
    alert.message = localizedString("Error");
    alert.informativeText = localizedString("No files were found for this operation - Nothing to do.(%@)")
                                .replace("%@", archive ? archive->filePath() : QString());
  } else {
    alert = createErrorAlertWithError(described ? *described : *error);
  }
  // Not held behind a panel, unlike the fatal alert of showHeldFatalAlert.
  showAlertSheet(alert, false, after);
}

// The first argument is the message name and the rest are its values; a missing value reads as 0
// or an empty string.
void QXZipOperation::performDelegateSelectorWithArguments(const QVariantList& arguments) {
  if (arguments.isEmpty()) return;
  const QString name = arguments.value(0).toString();
  const auto d = delegate();
  // Handled before the delegate is tested, because the sheet is presented by the operation itself
  // and needs no delegate.
  if (name == "password:forFilename:promptOption:") {
    QXPasswordSheet* sheet = passwordConfirmationSheet();
    sheet->setPassword(password());
    sheet->setFileName(arguments.value(1).toString());
    QWidget* window = archive_ ? archive_->windowForSheet() : nullptr;
    Prompter::shared().beginDialogSheet(window, sheet, [this](int code) { passwordConfirmationSheetDismissed(code); });
    return;
  }
  if (!d) return;
  if (name == "archivingOperation:startedArchivingFileCount:")
    d->archivingOperationStartedArchivingFileCount(this, arguments.value(1).toInt());
  else if (name == "archivingOperation:hasRemainingFileCount:progress:")
    d->archivingOperationHasRemainingFileCount(this, arguments.value(1).toInt(), arguments.value(2).toInt());
  else if (name == "archivingOperationFinished:")
    d->archivingOperationFinished(this);
  else if (name == "correctPassword:forFile:")
    d->correctPassword(arguments.value(1).toString(), arguments.value(2).toString());
}

// Called by the engine, and returns after the main thread has told the delegate. The file count
// passed is 0.
void QXZipOperation::operationStarted(QvArchive&) {
  hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
}

void QXZipOperation::operationPercentComplete(QvArchive&, int64_t percent) {
  // A repeat tells the delegate nothing new; each hop holds the engine's worker until the main thread runs it.
  if (lastPercent_.exchange(percent) == percent) return;
  hopAndWait([this, percent] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, qint64(percent)});
  });
}

// Nothing to do here, as main() sends the finished message once the whole run is over.
void QXZipOperation::operationFinished(QvArchive&) {}

void QXZipOperation::passwordVerified(const std::string& password, const std::string& fileName) {
  const QString p = QString::fromStdString(password), f = QString::fromStdString(fileName);
  // Capturing the local strings by reference works because hopAndWait returns after the block has
  // run; a later hop would need copies.
  hopAndWait([&] { performDelegateSelectorWithArguments({"correctPassword:forFile:", p, f}); });
}

// Made again if the earlier sheet has been deleted, since the QPointer is then null.
QXPasswordSheet* QXZipOperation::passwordSheet() {
  if (!passwordSheet_) passwordSheet_ = new QXPasswordSheet(false);
  return passwordSheet_;
}

// A separate sheet from passwordSheet(), so each keeps its own state and dismissal handler.
QXPasswordSheet* QXZipOperation::passwordConfirmationSheet() {
  if (!confirmationSheet_) confirmationSheet_ = new QXPasswordSheet(true);
  return confirmationSheet_;
}

}  // namespace quova
