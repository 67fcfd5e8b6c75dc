// The shared run cycle of the picture tools.
#include "sharing/PictureOperation.h"

#include "documents/DocumentStrings.h"
#include "documents/MainHop.h"
#include "platform/SystemLog.h"

namespace quova {

bool PictureOperation::runHere() {
  operateOnArchive(zipArchive());
  return success();
}

QString PictureOperation::failureText() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

void PictureOperation::operateOnArchive(QXZipArchive*) {
  {
    std::lock_guard lock(failureMutex_);
    failure_.clear();
  }
  const bool ok = work();
  setSuccess(ok);
  if (ok) return;
  const QString text = failureText();
  SystemLog::shared().write(text);
  if (displayAlertOnError() && !text.isEmpty()) showErrorMessage(text, 30, localizedString("Error"), false);
}

bool PictureOperation::fail(const QString& text) {
  std::lock_guard lock(failureMutex_);
  failure_ = text;
  return false;
}

void PictureOperation::reportStarted() {
  hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
}

void PictureOperation::reportProgress(qsizetype index, qsizetype count) {
  const int percent = count > 0 ? int(float(index) * 100.0f / float(count)) : 0;
  hopAndWait([this, percent] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, percent});
  });
}

}  // namespace quova
