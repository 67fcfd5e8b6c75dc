// The job log. Writes go through QSaveFile, so a log that is replaced or extended is written beside the
// old one and renamed over it; an old log that is not UTF-8 is left as it is.
#include "core/backup/BackupJobLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupJobPaths.h"
#include "platform/Clock.h"

namespace quova {
namespace {

// A short write is cancelled, so commit() is never reached and the file at path keeps its former
// content.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace

// The methods that touch text_, tmpPath_ or finished_ hold mutex_, so one thread can add lines
// while another reads.
void BackupJobLog::append(const QString& text) {
  std::lock_guard lock(mutex_);
  text_ += text;
}

QString BackupJobLog::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool BackupJobLog::contains(const QString& text) const {
  std::lock_guard lock(mutex_);
  return text_.contains(text);
}

bool BackupJobLog::isEmpty() const {
  std::lock_guard lock(mutex_);
  return text_.isEmpty();
}

QString BackupJobLog::tmpPath() const {
  std::lock_guard lock(mutex_);
  return tmpPath_;
}

bool BackupJobLog::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

QString BackupJobLog::logFileName(const QString& zipPath) {
  const QFileInfo info(zipPath);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf('.');
  // A dot in first place is no extension: "Photos.zip" gives "Photos.log.txt", but ".zip" gives
  // ".zip.log.txt". Only the last extension goes, so "a.tar.gz" gives "a.tar.log.txt".
  return (dot > 0 ? name.left(dot) : name) + ".log.txt";
}

// The C locale keeps the digits the same whatever the user's region.
QString BackupJobLog::dateTime(const QDateTime& t) { return QLocale::c().toString(t, "yyyy/MM/dd HH:mm"); }

// A job with an upload target shows the archive's cloud path instead of the local one. A display
// path of a single backslash counts as the root, so "a.zip" becomes "/a.zip"; with "Docs" it
// becomes "Docs/a.zip".
QString BackupJobLog::zipFileLine(const BackupJobSettings& job, const QString& zipPath, const QDateTime& now) {
  const QString name = QFileInfo(zipPath).fileName();
  if (!job.hasUploadTarget()) return QString("Zip File: %1\n").arg(zipPath);
  const bool sub = BackupJobPaths::usesSubfolder(job, now);
  const QString subName = BackupJobPaths::subFolderString(job.subfolderOption, now);
  if (job.saveZipCloudDisplayPath == "\\")
    return sub ? QString("Zip File: /%1/%2\n").arg(subName, name) : QString("Zip File: /%1\n").arg(name);
  return sub ? QString("Zip File: %1/%2/%3\n").arg(job.saveZipCloudDisplayPath, subName, name)
             : QString("Zip File: %1/%2\n").arg(job.saveZipCloudDisplayPath, name);
}

bool BackupJobLog::start(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath) {
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvAO.XXXXXX");
  const QDateTime now = Clock::shared().now();
  std::lock_guard lock(mutex_);
  tmpPath_ = folder.isEmpty() ? QString() : folder + "/" + logFileName(zipPath);
  // Replaces the text, so anything appended before start() is lost. It is set even when no
  // temporary folder could be made; tmpPath_ is then empty and finish() skips that copy.
  text_ = QString("Job File: %1\n").arg(jobFile) + zipFileLine(job, zipPath, now) +
          QString("Job Started: %1\n").arg(dateTime(now));
  return !folder.isEmpty();
}

QString BackupJobLog::destination(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath) {
  QString folder;
  if (job.logType == 0) folder = QFileInfo(jobFile).absolutePath();
  else if (job.logType == 1) folder = QFileInfo(zipPath).absolutePath();
  else if (job.logType == 2 && (job.logCloudName.isEmpty() || job.logCloudName == "iCloud")) folder = job.logPath;
  // Empty for a log aimed at another cloud and for unknown log types, in which case finish()
  // writes only the temporary copy.
  if (folder.isEmpty()) return {};
  return folder + "/" + logFileName(zipPath);
}

void BackupJobLog::finish(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath) {
  if (!job.needLogging) return;
  QString text, tmp;
  {
    std::lock_guard lock(mutex_);
    // Only the first call writes; later calls return here, so the finish line appears once.
    if (finished_) return;
    finished_ = true;
    text_ += QString("Job Finished: %1\n").arg(dateTime(Clock::shared().now()));
    // Copies are taken so that the file work below runs without the lock and does not hold up
    // append(). Lines added after this point reach no file.
    text = text_;
    tmp = tmpPath_;
  }
  const QByteArray bytes = text.toUtf8();
  if (!tmp.isEmpty()) writeAtomically(tmp, bytes);
  const QString dest = destination(job, jobFile, zipPath);
  // A destination folder that does not exist is not made.
  if (dest.isEmpty() || !QFileInfo(QFileInfo(dest).absolutePath()).isDir()) return;
  if (job.appendLog && QFileInfo::exists(dest)) {
    QFile old(dest);
    if (!old.open(QIODevice::ReadOnly)) return;
    const QByteArray before = old.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString oldText = decoder(before);
    // Writing the text back would turn undecodable bytes into replacement characters for good. The
    // new log then exists only in the temporary copy.
    if (decoder.hasError()) return;
    // The whole log is rewritten, old text first, with the line breaks setting the runs apart.
    writeAtomically(dest, (oldText + "\n\n" + text).toUtf8());
  } else {
    writeAtomically(dest, bytes);
  }
}

}  // namespace quova
