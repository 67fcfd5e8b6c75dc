// The shared run cycle of the picture tools.
#include "sharing/PictureOperation.h"

#include <QDir>
#include <QFileInfo>

#include "documents/DocumentStrings.h"
#include "documents/MainHop.h"
#include "platform/SystemLog.h"
#include "sharing/PictureFiles.h"
#include "shell/TemporaryFolders.h"

namespace quova {

// Runs a subclass's work() and turns its outcome into the success flag, a log line and, if wanted,
// an alert. The work can pass each file through eachFile(), which either overwrites in place or
// writes into a new temporary folder. The path list and base folder switch to that folder after
// the last file has succeeded, so a failed or cancelled run leaves them as they were.
bool PictureOperation::runHere() {
  operateOnArchive(zipArchive());
  return success();
}

QString PictureOperation::failureText() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

QStringList PictureOperation::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}
QString PictureOperation::basePath() const {
  std::lock_guard lock(mutex_);
  return basePath_;
}
void PictureOperation::setBasePath(const QString& basePath) {
  std::lock_guard lock(mutex_);
  basePath_ = basePath;
}

void PictureOperation::operateOnArchive(QXZipArchive*) {
  {
    std::lock_guard lock(mutex_);
    // Cleared first, so a text left by an earlier run is not reported for this one.
    failure_.clear();
  }
  const bool ok = work();
  setSuccess(ok);
  if (ok) return;
  const QString text = failureText();
  // A run that ends without a text, such as a cancelled one, is unsuccessful but neither logged
  // nor alerted.
  if (text.isEmpty()) return;
  SystemLog::shared().write(text);
  if (displayAlertOnError()) showErrorMessage(text, 30, localizedString("Error"), false);
}

bool PictureOperation::fail(const QString& text) {
  std::lock_guard lock(mutex_);
  failure_ = text;
  return false;
}

void PictureOperation::reportStarted() {
  hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
}

void PictureOperation::reportProgress(qsizetype index, qsizetype count) {
  // The index counts from 0 and is sent after its file is done: three files report 0, 33 and 66. A
  // count of 0 gives 0 instead of a division by zero.
  const int percent = count > 0 ? int(float(index) * 100.0f / float(count)) : 0;
  hopAndWait([this, percent] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, percent});
  });
}

bool PictureOperation::eachFile(const std::function<QString(const QString& path, const QString& target)>& each) {
  const bool overwrite = overwriteFiles();
  const QString base = basePath();
  QString output;
  if (!overwrite) {
    output = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvRO.XXXXXX");
    if (output.isEmpty()) return fail(pictures::writeFailure("qvRO", QStringLiteral("no temporary folder could be made")));
  }
  // A new folder goes again when the run does not end well: no half-made output is left to add.
  auto abandon = [&](const QString& text) {
    // When overwriting, no folder was made and nothing is removed; files already rewritten stay
    // changed.
    if (!output.isEmpty()) QDir(output).removeRecursively();
    return text.isEmpty() ? false : fail(text);
  };
  const QStringList list = pictures::preprocessPaths(paths());
  for (qsizetype i = 0; i < list.size(); ++i) {
    // Checked before each file, so a cancel lets the current file finish.
    if (isCancelled()) return abandon({});
    const QString& path = list[i];
    // With base "/in", "/in/a/b.png" goes to "a/b.png" below the new folder; its parent is made
    // first because `each` gets just a file path.
    const QString target = overwrite ? path : pictures::reroot(path, base, output);
    if (!overwrite) {
      const QString parent = QFileInfo(target).path();
      if (!QDir().mkpath(parent)) return abandon(pictures::writeFailure(parent, QStringLiteral("the folder could not be made")));
    }
    const QString failure = each(path, target);
    if (!failure.isEmpty()) return abandon(failure);
    reportProgress(i, list.size());
  }
  if (!overwrite) {
    std::lock_guard lock(mutex_);
    // The paths as given are moved, not the expanded list, so a folder stays one entry.
    for (QString& f : paths_) f = pictures::reroot(f, base, output);
    basePath_ = output;
  }
  return true;
}

}  // namespace quova
