// The task's files and its schedule edits. Edits of the task file replace only the attribute text they
// change, so every other byte stays; a frequency below 1 reads as 1, so stepping to the next start
// always ends.
#include "core/dff/QXDuplicateFileFinderOperation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/shell/QXLogger.h"
#include "core/dff/DffJsonFiles.h"
#include "core/dff/DffSchedule.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/QXDFFHelper.h"
#include "platform/Clock.h"
#include "platform/RegularFileReader.h"
#include "platform/Scheduler.h"

namespace quova {

DffRunHost& DffRunHost::shared() {
  static DffRunHost host;
  return host;
}

QXDuplicateFileFinderOperation::QXDuplicateFileFinderOperation(const QString& path) : bgtFile(path) {
  parseXML();
  loadResult();
  if (!result.isEmpty() && QXDFFHelper::runningList().contains(bgtFile)) QXDFFHelper::removeFromRunningList(bgtFile);
  isRunning = QXDFFHelper::runningList().contains(bgtFile);
}

QXDuplicateFileFinderOperation::~QXDuplicateFileFinderOperation() = default;

void QXDuplicateFileFinderOperation::parseXML() {
  // Only a regular file of a task file's size is read: a pipe or a device is never waited on.
  const RegularFileRead f = readRegularFile(bgtFile, DffTaskFile::kMaxSize);
  if (f.status == RegularFileRead::Status::Missing || f.status == RegularFileRead::Status::Unreadable) return;
  DffTaskFields t;
  if (!f.ok()) t.invalid = true;
  else t = DffTaskFile::read(f.bytes);
  isInvalid = t.invalid;
  if (t.invalid) {
    frequency = 0;
    return;
  }
  name = t.name;
  cstDescription = t.description;
  frequency = qMax<qint64>(t.frequency, 1);
  startTimeInterval = t.startTimeInterval;
  recurse = t.recurse;
  targetFolders = t.targetFolders;
  cloudFolders = t.cloudFolders;
}

void QXDuplicateFileFinderOperation::loadResult() {
  result.clear();
  ignoreList.clear();
  // Only regular files are read (a pipe at their place is never waited on).
  QFile r;
  const int fd = ::open(QFile::encodeName(resultPath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) ::close(fd);
  else if (fd >= 0 && !r.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) ::close(fd);
  if (r.isOpen()) {
    // A large results file is read where it lies rather than copied.
    const qint64 size = r.size();
    if (uchar* mapped = size > 0 ? r.map(0, size) : nullptr) {
      result = DffJsonFiles::parseResults(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)));
      r.unmap(mapped);
    } else {
      result = DffJsonFiles::parseResults(r.readAll());
    }
  }
  const RegularFileRead ignore = readRegularFile(ignorePath(), qint64(256) << 20);
  if (ignore.ok()) ignoreList = DffJsonFiles::parseIgnoreList(ignore.bytes);
}

void QXDuplicateFileFinderOperation::saveResultToBgtFile() { saveResults(resultPath(), result); }

bool QXDuplicateFileFinderOperation::mayReplace(const QString& path, bool ignoreList) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  if (DffJsonFiles::isOwnFile(path, ignoreList)) return true;
  // The task store holds only what the finder made (files of earlier versions carry no mark).
  struct stat store {};
  if (::stat(QFile::encodeName(QXDFFHelper::tasksFolder()).constData(), &store) != 0) return false;
  for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
    struct stat f {};
    if (::stat(QFile::encodeName(folder).constData(), &f) != 0) return false;
    if (f.st_dev == store.st_dev && f.st_ino == store.st_ino) return true;
    if (folder == "/") return false;
  }
}

bool QXDuplicateFileFinderOperation::saveResults(const QString& path, const QList<DffGroupPtr>& groups) {
  if (!mayReplace(path, false)) {
    QXLog_("Duplicate finder: " + path + " is not a results file of the finder; it stays as it is.");
    return false;
  }
  if (groups.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
  return DffJsonFiles::writeResults(path, groups);
}

void QXDuplicateFileFinderOperation::updateIgnoreList(const QList<DffItemPtr>& files) {
  ignoreList.clear();
  for (const DffItemPtr& f : files) ignoreList << f->ignoreKey();
  if (!mayReplace(ignorePath(), true)) {
    QXLog_("Duplicate finder: " + ignorePath() + " is not an ignore file of the finder; it stays as it is.");
    return;
  }
  DffJsonFiles::writeText(ignorePath(), DffJsonFiles::encodeIgnoreList(ignoreList));
}

QString QXDuplicateFileFinderOperation::resultPath() const {
  const QFileInfo i(bgtFile);
  return i.path() + "/" + i.completeBaseName() + ".txt";
}

QString QXDuplicateFileFinderOperation::ignorePath() const {
  const QFileInfo i(bgtFile);
  return i.path() + "/" + i.completeBaseName() + "_Ignore.txt";
}

void QXDuplicateFileFinderOperation::removeResult() {
  if (mayReplace(resultPath(), false)) QFile::remove(resultPath());
}

qint64 QXDuplicateFileFinderOperation::numberOfDuplicates() const {
  qint64 n = 0;
  for (const DffGroupPtr& g : result) n += g->items.size();
  return n - ignoreList.size();
}

QDateTime QXDuplicateFileFinderOperation::startDate() const {
  return QDateTime::fromMSecsSinceEpoch(qint64(startTimeInterval * 1000.0));
}

// ---- schedule edits ----

namespace {
// The attribute whole, so a name or description that holds the same number stays as it is.
QString startAttribute(double seconds) { return QString("startTimeInterval=\"%1\"").arg(DffTaskFile::startText(seconds)); }
}  // namespace

void QXDuplicateFileFinderOperation::replaceInTaskFile(const QString& from, const QString& to) {
  const RegularFileRead f = readRegularFile(bgtFile, DffTaskFile::kMaxSize);
  if (!f.ok()) return;
  QByteArray text = f.bytes;
  text.replace(from.toUtf8(), to.toUtf8());
  QSaveFile out(bgtFile);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(text);
    out.commit();
  }
}

QDateTime QXDuplicateFileFinderOperation::nextStart(const QDateTime& start, qint64 days, const QDateTime& now) {
  QDateTime t = start;
  days = qMax<qint64>(days, 1);
  if (t > now) return t;
  // Whole steps at once, then the last one or two by hand (daylight-saving days keep the local time).
  const qint64 behind = t.daysTo(now);
  if (behind > days) t = t.addDays((behind / days - 1) * days);
  while (t <= now) t = t.addDays(days);
  return t;
}

void QXDuplicateFileFinderOperation::rescheduleFrom(const QDateTime& start) {
  auto s = DffSchedule::stored(QXDFFHelper::taskKey(bgtFile));
  if (!s) return;
  s->agents.first().entries = {DffSchedule::calendar(nextStart(start, frequency, Clock::shared().now()), true)};
  Scheduler::shared().write(*s);
}

void QXDuplicateFileFinderOperation::updateFrequency(qint64 days) {
  if (days < 1) return;
  replaceInTaskFile(QString("frequency=\"%1\"").arg(frequency), QString("frequency=\"%1\"").arg(days));
  frequency = days;
  if (auto s = DffSchedule::stored(QXDFFHelper::taskKey(bgtFile))) {
    s->agents.first().everyDays = int(qMin<qint64>(days, 30));
    Scheduler::shared().write(*s);
  }
}

void QXDuplicateFileFinderOperation::updateStartTime(const QTime& time) {
  const QDateTime newStart(startDate().date(), QTime(time.hour(), time.minute(), 0));
  replaceInTaskFile(startAttribute(startTimeInterval), startAttribute(double(newStart.toSecsSinceEpoch())));
  startTimeInterval = double(newStart.toSecsSinceEpoch());
  rescheduleFrom(newStart);
}

// The calendar's year is the start's, so a later start day also moves the year the task first runs in.
void QXDuplicateFileFinderOperation::updateStartDate(const QDate& date) {
  const QTime t = startDate().time();
  const QDateTime newStart(date, QTime(t.hour(), t.minute(), 0));
  replaceInTaskFile(startAttribute(startTimeInterval), startAttribute(double(newStart.toSecsSinceEpoch())));
  startTimeInterval = double(newStart.toSecsSinceEpoch());
  rescheduleFrom(newStart);
}

void QXDuplicateFileFinderOperation::removeStartDate() {
  auto s = DffSchedule::stored(QXDFFHelper::taskKey(bgtFile));
  if (!s || !DffSchedule::hasDay(*s)) return;
  CalendarEntry& e = s->agents.first().entries.first();
  e.year = 0;
  e.months.clear();
  e.days.clear();
  Scheduler::shared().write(*s);
  QXDFFHelper::removeScheduleInfoWithOperation(*this);
  QXDFFHelper::loadScheduleInfoWithOperation(*this);
}

}  // namespace quova
