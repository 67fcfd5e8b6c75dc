// The base of every piece of archive work: one run cycle (work, error alert, finished message,
// after-work), the relay of the engine's progress to the delegate on the main thread, cancellation,
// the error-alert policy, and the answers to the engine's messages and prompts (QXZipOperationPrompts.cpp).
//
// The operation is the engine's delegate only while it runs: main() sets the chosen engine delegate
// before the work and clears it after, so a call of another operation never reaches this one.
// Cancelling an operation that has not started only takes it off the queue; cancelling a running one
// also aborts its engine call. A prompt blocks the operation's thread until the main-thread handler has
// stored the answer: the pending mark is set under the lock, the lock is released while the sheet is
// presented, and the thread then waits for the mark to clear. A fatal message of the engine ends the
// run: its alert is held until the run's end and then says the reason the run failed with, as a
// script's answer does.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/documents/QXZipOperationDelegate.h"
#include "platform/Operation.h"
#include "platform/Prompter.h"
#include "qvengine/QvArchive.h"

namespace quova {

class QXZipArchive;
class QXPasswordSheet;
class QXErrorAlert;

class QXZipOperation : public Operation, public QvArchiveDelegate {
 public:
  explicit QXZipOperation(QXZipArchive* archive);
  ~QXZipOperation() override;

  QXZipArchive* zipArchive() const { return archive_; }
  // The object the engine talks to while this operation runs (the operation itself by default).
  void setEngineDelegate(QvArchiveDelegate* delegate) { engineDelegate_.store(delegate); }

  std::shared_ptr<QXZipOperationDelegate> delegate() const;
  void setDelegate(std::shared_ptr<QXZipOperationDelegate> delegate);
  bool displayAlertOnError() const { return displayAlertOnError_.load(); }
  void setDisplayAlertOnError(bool display) { displayAlertOnError_.store(display); }
  bool success() const { return success_.load(); }
  void setSuccess(bool success) { success_.store(success); }
  bool errorWasDisplayed() const { return errorWasDisplayed_.load(); }
  QString password() const;
  void setPassword(const QString& password);
  QvErrorRef lastError() const;
  void setLastError(QvErrorRef error);
  QString lastMessage() const;
  void setLastMessage(const QString& message);
  void setAfterOperation(std::function<void()> block);
  virtual QString caption() const { return {}; }
  virtual QString description() const;
  // What the message handler needs to know of the concrete class.
  virtual bool isAddFilesOperation() const { return false; }
  virtual bool isFilePreviewOperation() const { return false; }

  // Takes a waiting operation off the queue, or aborts a running one's engine call; then tells the
  // delegate archivingOperationCancelled and marks the operation cancelled.
  virtual void cancel();
  // Records the run's error and shows its alert (unless displayAlertOnError is off).
  void showError(const QvErrorRef& error, QXZipArchive* archive);
  // Sends one delegate message chosen by name (main thread); unknown names do nothing.
  void performDelegateSelectorWithArguments(const QVariantList& arguments);
  // Records a message as the run's error and queues its alert (held while a panel is key).
  void showErrorMessage(const QString& message, int64_t level, const std::optional<QString>& title, bool includeHead);
  // An error alert for the error: the subclass's own alert for codes 30, 256 and 257, else the plain
  // "Operation failed" one (QXZipOperationErrorAlert.cpp).
  std::shared_ptr<QXErrorAlert> createQXErrorAlertWithError(const QvErrorDescription& error);
  // Shows the alert on the document's window, waits on the operation's thread until it is dismissed,
  // then runs the after-operation block.
  void showErrorAlert(const std::shared_ptr<QXErrorAlert>& alert, QXZipArchive* archive);
  void errorAlertDismissed(QXErrorAlert* alert);

  // Engine callbacks.
  void operationStarted(QvArchive& archive) override;
  void operationPercentComplete(QvArchive& archive, int64_t percent) override;
  void operationFinished(QvArchive& archive) override;
  void passwordVerified(const std::string& password, const std::string& fileName) override;
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                         int promptOption) override;
  // A member whose name climbs out of the target folder with ".." is skipped, never written, and the
  // others extracted; the run ends with one warning naming the first few skipped and counting the rest.
  std::optional<int> dotDotPromptForFileName(const std::string& target) override;
  // The members the finished run left out for climbing out of the target folder: their count and the
  // first few targets (kept after the run's warning).
  qint64 membersLeftOutCount() const;
  QStringList membersLeftOut() const;
  std::optional<int> promptsForDiskId(QvArchive& archive, int64_t diskId, const std::string& message) override;
  std::optional<int> promptsForDiskOne(QvArchive& archive, const std::string& message) override;
  std::optional<std::string> extractLocationOfPartId(QvArchive& archive, int64_t partId,
                                                     const std::vector<std::string>& files) override;

  // Main-thread end handlers of the prompts.
  void passwordSheetDismissed(int returnCode);
  void passwordConfirmationSheetDismissed(int returnCode);
  void diskAlertDidEnd(int returnCode);
  // The part panel's check of a chosen folder: true (and partPath set) when it holds a wanted name.
  bool validatePartFolder(const QString& folder);
  void partPanelDidEnd(bool ok);

  // The password sheet, made on first use (main thread).
  QXPasswordSheet* passwordSheet();
  QXPasswordSheet* passwordConfirmationSheet();
  QString partPath() const;
  QStringList searchFileList() const;

 protected:
  // How many members this run skipped for climbing out of the target folder.
  qint64 skippedClimbingOutCount();
  void main() override;
  // Makes this operation (or its engine delegate) the delegate of the document's engine object, also
  // of one the run put in place of the first.
  void attachToEngine();
  virtual void operateOnArchive(QXZipArchive*) {}
  virtual void afterOperateOnArchive(QXZipArchive*) {}
  virtual void cancelOperationOnArchive(QXZipArchive* archive);
  virtual AlertRequest createErrorAlertWithError(const QvErrorDescription& error);
  // The warning of code 29, shared by the changes that meet a name the archive already holds.
  static AlertRequest nameTakenWarning();
  // Runs present on the main thread, then blocks until an end handler has given the answer.
  void presentAndWait(const std::function<void()>& present);
  void giveAnswer();
  // Begins the password sheet on the document and waits for it (operation thread); 1 after OK. The
  // sheet's end stores the password in the operation and the document (QXZipOperationSheets.cpp).
  int askPasswordSheet();

 private:
  // The warning for members skipped by dotDotPromptForFileName that the engine did not report itself.
  void reportSkippedClimbingOut();
  // Shows the fatal message's alert held during the run, with the run's reason.
  void showHeldFatalAlert();
  void showAlertSheet(const AlertRequest& alert, bool holdBehindPanel, std::function<void()> after);
  void presentPasswordSheet(const QString& fileName);
  void presentPartPanel(const std::vector<std::string>& files);

  QXZipArchive* const archive_;
  std::atomic<QvArchiveDelegate*> engineDelegate_{nullptr};
  std::atomic<bool> displayAlertOnError_{true};
  std::atomic<bool> success_{false};
  std::atomic<bool> errorWasDisplayed_{false};
  std::atomic<bool> running_{false};  // within main(), where a fatal message's alert waits for the end
  // The percentage the delegate was last told: the engine repeats it for every file.
  std::atomic<int64_t> lastPercent_{-1};
  mutable std::mutex mutex_;  // guards the fields below
  std::shared_ptr<QXZipOperationDelegate> delegate_;
  QString password_;
  QvErrorRef lastError_;
  QString lastMessage_;
  std::function<void()> afterOperation_;
  std::optional<QString> tempMessage_;
  std::optional<AlertRequest> heldFatal_;
  static constexpr qsizetype kNamedSkips = 10;
  QStringList skippedClimbingOut_;  // the first kNamedSkips
  qint64 skippedClimbingOutCount_ = 0;
  QStringList leftOut_;  // what the last report named, and its count
  qint64 leftOutCount_ = 0;
  int64_t response_ = 0;
  bool haveTriedPreviousPassword_ = false;
  QString partPath_;
  QStringList searchFileList_;
  int64_t nextPart_ = 0;
  bool diskChanged_ = false;

  std::mutex waitMutex_;
  std::condition_variable waitCondition_;
  bool pending_ = false;

  QPointer<QXPasswordSheet> passwordSheet_;
  QPointer<QXPasswordSheet> confirmationSheet_;
};

}  // namespace quova
