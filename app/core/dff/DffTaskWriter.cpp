// The schedule goes through Scheduler::save, which unloads the key's old agents, writes the new ones and
// loads them.
#include "core/dff/DffTaskWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/dff/DffSchedule.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

namespace quova {

// The clock is read once and then stepped: if the folder 20300101091500 exists, 20300101091501 is
// tried next. An identifier is taken only once its folder exists, so write the task file before
// asking for another.
QString DffTaskWriter::makeIdentifier(bool defaultTask) {
  QDateTime t = Clock::shared().now();
  for (;;) {
    const QString id = t.toString(defaultTask ? "yyyyMMddHHmmsszzz" : "yyyyMMddHHmmss");
    if (!QFileInfo::exists(QXDFFHelper::tasksFolder() + "/" + id)) return id;
    // The step matches the finest unit in the identifier; a smaller one would try the same text
    // again.
    t = t.addMSecs(defaultTask ? 1 : 1000);
  }
}

QString DffTaskWriter::taskPath(const QString& id) { return QXDFFHelper::tasksFolder() + "/" + id + "/" + id + ".bgt"; }

// QSaveFile does not create folders, hence mkpath() first. It replaces the target only in
// commit(), so a failure leaves an existing task file as it was, and a failed write makes commit()
// return false.
bool DffTaskWriter::writeTaskFile(const QString& path, const DffTaskFields& task) {
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(DffTaskFile::write(task));
  return f.commit();
}

// Leaves the task file alone; the caller writes that with writeTaskFile().
QString DffTaskWriter::saveSchedule(const QString& path, const QDateTime& start, qint64 frequencyDays) {
  const QDateTime first = QXDuplicateFileFinderOperation::nextStart(start, frequencyDays, Clock::shared().now());
  return Scheduler::shared().save(DffSchedule::make(QXDFFHelper::taskKey(path), path, first, true, frequencyDays));
}

QDateTime DffTaskWriter::suggestedStart(const QDateTime& now) {
  const QTime t = now.time();
  if (t.minute() <= 30) return QDateTime(now.date(), QTime(t.hour(), 30));
  // Adding an hour carries over midnight, which QTime(24, 0) could not: 23:45 becomes 23:00 and
  // then 00:00 of the next day.
  return QDateTime(now.date(), QTime(t.hour(), 0)).addSecs(3600);
}

QString DffTaskWriter::defaultFolder(const QString& key) {
  return QStandardPaths::writableLocation(key == "DownloadsDFFPath" ? QStandardPaths::DownloadLocation : QStandardPaths::DocumentsLocation);
}

// The task file is written before the schedule that names it is loaded. `frequencyText` stays
// empty, so the file gets the number 7.
QString DffTaskWriter::addDefaultTask(const QString& key) {
  const QString folder = defaultFolder(key);
  const QString id = makeIdentifier(true);
  const QString path = taskPath(id);
  DffTaskFields t;
  t.targetFolders = {folder};
  t.name = QFileInfo(folder).fileName();
  t.frequency = 7;
  const QDateTime noon(Clock::shared().now().date(), QTime(12, 0));
  t.startTimeInterval = double(noon.toSecsSinceEpoch());
  t.recurse = true;
  writeTaskFile(path, t);
  // Without the day only noon's time of day counts, so it does not matter that today's noon may
  // have passed.
  Scheduler::shared().save(DffSchedule::make(id, path, noon, false, 7));
  QXDFFHelper::addActiveName(t.name);
  UserDefaults::standard().setObject(key, path);
  return path;
}

}  // namespace quova
