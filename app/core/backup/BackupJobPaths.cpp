// The path composition of a job's archive. English weekday names come from the C locale, so the path
// does not depend on the user's language.
#include "core/backup/BackupJobPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/Clock.h"

namespace quova {
namespace {

QString englishWeekday(const QDateTime& now) { return QLocale::c().dayName(now.date().dayOfWeek(), QLocale::LongFormat); }

// The account database is asked first, by the real user id, so the name does not hang on the
// environment. USER is read only when the lookup gives no entry or no name. If that is unset too
// the result is empty, and combineZipPath() then leaves the sub-folder out.
QString loginName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
    return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

}  // namespace

QString BackupJobPaths::subFolderString(int option, const QDateTime& now) {
  switch (option) {
    case 0: return englishWeekday(now);
    case 1: return QLocale::c().toString(now, "dd");
    case 2: return QLocale::c().toString(now, "MM");
    case 3: return loginName();
    default: return {};
  }
}

// Option 0 and unknown options give an empty text, so the archive keeps its plain name from run to
// run. Option 4 at 14:07:09 on 5 March 2024 gives "2024-03-05-02-07-09".
QString BackupJobPaths::appendedText(int option, const QDateTime& now) {
  const QLocale c = QLocale::c();
  // Qt's "hh" is the 24-hour clock unless a day period is in the format: the 12-hour hour is made here.
  const int h12 = now.time().hour() % 12 == 0 ? 12 : now.time().hour() % 12;
  // Padded to two digits so that the parts keep a fixed width: hour 14 becomes 2 and then "02",
  // and hour 0 becomes "12".
  const QString hh = QString("%1").arg(h12, 2, 10, QChar('0'));
  switch (option) {
    case 1: return c.toString(now, "yy-MM-dd");
    case 2: return c.toString(now, "yyyy-MM-dd");
    case 3: return hh + c.toString(now, "-mm-ss");
    case 4: return c.toString(now, "yyyy-MM-dd-") + hh + c.toString(now, "-mm-ss");
    case 5: return englishWeekday(now);
    case 6: return c.toString(now, "dd");
    default: return {};
  }
}

QString BackupJobPaths::extension(int format) {
  switch (format) {
    case 0: return "zip";
    case 1: return "zipx";
    case 2: return "lha";
    default: return {};
  }
}

// The same two conditions choose the branch in combineZipPath(); change them together, or the
// answer no longer fits the path.
bool BackupJobPaths::usesSubfolder(const BackupJobSettings& job, const QDateTime& now) {
  return job.needSubfolder && !subFolderString(job.subfolderOption, now).isEmpty();
}

QString BackupJobPaths::combineZipPath(const BackupJobSettings& job, bool editMode) {
  return combineZipPath(job, editMode, Clock::shared().now());
}

// A single `now` serves both the appended text and the sub-folder, so a call around midnight
// cannot mix two days.
QString BackupJobPaths::combineZipPath(const BackupJobSettings& job, bool editMode, const QDateTime& now) {
  const QString append = appendedText(job.zipAppendOption, now);
  const QString ext = extension(job.compressionFormat);
  const QString sub = subFolderString(job.subfolderOption, now);
  QString path;
  if (!sub.isEmpty() && job.needSubfolder) {
    // The one call with several arguments fills all places in a single pass, so a "%1" inside a
    // folder or job name stays as it is. Nothing is put between the name and the appended text:
    // "/B", Monday, "Docs" and option 2 give "/B/Monday/Docs2024-03-04.zip".
    path = QString("%1/%2/%3%4.%5").arg(job.zipPath, sub, job.zipName, append, ext);
    const QString folder = QFileInfo(path).absolutePath();
    if (!editMode && !QFileInfo::exists(folder)) QDir().mkpath(folder);
  } else {
    path = QString("%1/%2%3.%4").arg(job.zipPath, job.zipName, append, ext);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
  }
  return path;
}

}  // namespace quova
