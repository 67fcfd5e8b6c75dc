// The shared run cycle of the picture tools.
#include "core/sharing/PictureOperation.h"

#include <QDir>
#include <QFileInfo>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/sharing/PictureFiles.h"
#include "platform/SystemLog.h"

namespace quova {

// Runs one picture job from start to end and keeps its outcome. runHere enters operateOnArchive,
// which clears the last outcome, calls the subclass's work() and turns a recorded failure into a
// log line and, where wanted, an alert. A subclass can hand its files to eachFile, which calls
// back for each one and records a stop through fail and setUntouched. One mutex guards the paths,
// the base path, the failure and the untouched list; the base path and the overwrite flag have to
// be set before the run, because eachFile reads them at its start.
bool PictureOperation::runHere() {
  operateOnArchive(zipArchive());
  return success();
}

QString PictureOperation::failureText() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

QStringList PictureOperation::untouched() const {
  std::lock_guard lock(mutex_);
  return untouched_;
}

void PictureOperation::setUntouched(const QStringList& files) {
  std::lock_guard lock(mutex_);
  untouched_ = files;
}

void PictureOperation::trackFeatureConversion(const QString& type) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent("feature.conversion", {{"conversion-type", type}});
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

// The mutex is let go before work() runs: work() reaches paths(), fail() and setUntouched(), which
// lock the same non-recursive mutex and would deadlock.
void PictureOperation::operateOnArchive(QXZipArchive*) {
  {
    std::lock_guard lock(mutex_);
    failure_.clear();
    untouched_.clear();
  }
  const bool ok = work();
  setSuccess(ok);
  if (ok) return;
  const QString text = failureText();
  // A cancelled walk returns false without calling fail(), so an empty text ends the run
  // unsuccessfully but without a log line or an alert.
  if (text.isEmpty()) return;
  SystemLog::shared().write(text);
  if (displayAlertOnError()) showErrorMessage(text, 30, localizedString("Error"), false);
}

// The result is always false, so a caller can record the text and leave work() in one return
// statement.
bool PictureOperation::fail(const QString& text) {
  std::lock_guard lock(mutex_);
  failure_ = text;
  return false;
}

void PictureOperation::reportStarted() {
  hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
}

void PictureOperation::reportProgress(qsizetype index, qsizetype count) {
  // Three files report 0, 33 and 66, so the last report stays below 100. A count of zero gives 0
  // instead of a division by zero.
  const int percent = count > 0 ? int(float(index) * 100.0f / float(count)) : 0;
  hopAndWait([this, percent] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, percent});
  });
}

bool PictureOperation::eachFile(
    const std::function<QString(const QString& path, const QString& target, const WorkFolder& folder)>& each) {
  const bool overwrite = overwriteFiles();
  QString base = basePath();
  while (base.size() > 1 && base.endsWith('/')) base.chop(1);
  const QStringList list = pictures::preprocessPaths(paths());
  QString output;
  if (!overwrite) {
    output = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvRO.XXXXXX");
    if (output.isEmpty()) {
      setUntouched(list);
      return fail(pictures::writeFailure("qvRO", QStringLiteral("no temporary folder could be made")));
    }
  }
  const WorkFolder folder(overwrite ? base : output);
  // A new folder goes again when the run does not end well: no half-made output is left to add.
  auto abandon = [&](qsizetype from, const QString& text) {
    // In place, files before the stop are already replaced, so the list starts at the one that
    // stopped: a stop at index 2 of 5 leaves the last three. For a new folder the whole list
    // counts, since its output is deleted here.
    if (!output.isEmpty()) QDir(output).removeRecursively();
    setUntouched(overwrite ? list.mid(from) : list);
    return text.isEmpty() ? false : fail(text);
  };
  if (!folder.isValid()) return abandon(0, pictures::writeFailure(base, QStringLiteral("there is no work folder to write in")));
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return abandon(i, {});
    const QString& path = list[i];
    QString target = path;
    if (!overwrite) {
      // With base "/a" and output "/t/new", "/a/b/c.png" becomes "/t/new/b/c.png". The path is
      // cleaned before the prefix check below, so a ".." that climbs out of the output folder
      // shows up there and ends the run.
      target = QDir::cleanPath(pictures::reroot(path, base + "/", output + "/"));
      if (!path.startsWith(base + "/") || !target.startsWith(output + "/"))
        return abandon(i, pictures::writeFailure(path, QStringLiteral("it does not lie in the folder it was given with")));
      const QString parent = QFileInfo(target).path();
      if (!QDir().mkpath(parent)) return abandon(i, pictures::writeFailure(parent, QStringLiteral("the folder could not be made")));
    }
    QString failure;
    if (!pictures::isLink(path)) {
      failure = each(path, target, folder);
    } else if (!overwrite) {
      // Into a new folder (the user's own files): a picture or PDF link is read as the file it leads
      // to and written there as a file; any other link is copied as the link it is.
      const QFileInfo link(path);
      // Empty for a link whose target does not exist; such a link is then copied as a link.
      const QString resolved = link.canonicalFilePath();
      QString why;
      if (pictures::isPictureOrPdfPath(path) && !resolved.isEmpty() && QFileInfo(resolved).isFile())
        failure = each(resolved, target, folder);
      else if (!folder.copyIn(path, target, &why))
        failure = pictures::writeFailure(target, why);
    }  // in place a link stays as it is: nothing is written through it
    if (!failure.isEmpty()) return abandon(i, failure);
    reportProgress(i, list.size());
  }
  // Reached after every file succeeded, so the paths do not point into a folder that abandon has
  // removed.
  if (!overwrite) {
    std::lock_guard lock(mutex_);
    for (QString& f : paths_) f = pictures::reroot(f, base, output);
    basePath_ = output;
  }
  return true;
}

}  // namespace quova
