// Loads and unloads kept in memory.
#include "testsupport/doubles/RecordingScheduler.h"

namespace quova {

// load() and unload() write their line and change the loaded set under one lock, so record and set
// agree for a reader on another thread.
RecordingScheduler::RecordingScheduler() { setProgram(QStringLiteral("/usr/bin/quova")); }

// The same text serves as set member and as tail of the recorded line.
QString RecordingScheduler::name(ScheduleKind kind, const QString& key) {
  return ScheduleNames::folderWord(kind) + '/' + key;
}

void RecordingScheduler::load(ScheduleKind kind, const QString& key) {
  std::lock_guard lock(mutex_);
  calls_ << "load " + name(kind, key);
  loaded_.insert(name(kind, key));
}

bool RecordingScheduler::unload(ScheduleKind kind, const QString& key) {
  std::lock_guard lock(mutex_);
  calls_ << "unload " + name(kind, key);
  // True only when the key was loaded; a second unload is still recorded but answers false.
  return loaded_.remove(name(kind, key));
}

bool RecordingScheduler::isLoaded(ScheduleKind kind, const QString& key) {
  std::lock_guard lock(mutex_);
  return loaded_.contains(name(kind, key));
}

QStringList RecordingScheduler::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingScheduler::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace quova
