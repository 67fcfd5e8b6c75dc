// One row of the script progress window: the caption of what a scripted operation does, a progress bar
// and a cancel button. The row is the operation's delegate: it follows the progress, leaves the window
// when the operation is cancelled or finished, and answers the operation's replace prompts (a file
// being unzipped through its own replace dialog: 0 Replace, 1 Don't Replace, 5 Stop; duplicate items
// while adding: replace without asking). The operation holds its row as its delegate; the row follows
// the operation weakly (its queue keeps it while it waits and runs), so the two never keep each other.
#pragma once

#include <QPointer>
#include <atomic>
#include <memory>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXZipOperationDelegate.h"

namespace quova {
class QXScriptProgressWindowController;

class QXScriptProgressController : public QXZipOperationDelegate,
                                   public std::enable_shared_from_this<QXScriptProgressController> {
 public:
  // Email marks an e-mail operation, whose class the caption cannot tell.
  enum class Kind { FromOperation, Email };
  static std::shared_ptr<QXScriptProgressController> initWithOperation(std::shared_ptr<QXZipOperation> operation,
                                                                       Kind kind = Kind::FromOperation);
  ~QXScriptProgressController() override;

  // The row's view, made on first use (main thread).
  QWidget* view();
  QLabel* zippingMessage();
  QProgressBar* progress();
  QPushButton* cancelButton();
  QString caption() const;
  std::shared_ptr<QXZipOperation> operation() const { return operation_.lock(); }
  QXZipArchive* archive() const { return archive_.load(); }
  void setArchive(QXZipArchive* archive) { archive_.store(archive); }
  QXScriptProgressWindowController* delegate() const { return delegate_.load(); }
  void setDelegate(QXScriptProgressWindowController* delegate) { delegate_.store(delegate); }
  QXReplaceWindowController* replaceController() const { return replace_; }
  // The row has left its window: it lets go of its operation, view, window and archive.
  void detach();

  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t count) override;
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t remaining, int64_t progress) override;
  void archivingOperationFinished(QXZipOperation*) override;
  void archivingOperationCancelled(QXZipOperation*) override;
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& fileName) override;
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& caption, const QString& message,
                                               const QString& title, bool multipleFileMode) override;
  void cancel();

 private:
  QXScriptProgressController(std::shared_ptr<QXZipOperation> operation, Kind kind);
  void loadView();
  void leave();

  std::weak_ptr<QXZipOperation> operation_;
  Kind kind_;
  std::atomic<QXZipArchive*> archive_{nullptr};
  std::atomic<QXScriptProgressWindowController*> delegate_{nullptr};
  QPointer<QWidget> view_;
  QPointer<QLabel> message_;
  QPointer<QProgressBar> progress_;
  QPointer<QPushButton> cancel_;
  QPointer<QXReplaceWindowController> replace_;
  std::atomic<bool> left_{false};
};

}  // namespace quova
