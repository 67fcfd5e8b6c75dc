// The schedules of duplicate-finder tasks, behind a small interface: one entry per task key (the task
// identifier), naming the task file, the calendar (a day and time for the first start, or a daily time
// once the first run has started), the guard of `frequency` days and the start year. The program's own
// answers "not available in this build" until the systemd timers serve these tasks; tests use the
// recording form, which keeps the entries in memory.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

struct DffScheduleEntry {
  QString key;
  QString taskPath;
  QDateTime start;        // first start (local time); only hour and minute count without a day
  bool withDay = true;    // the calendar names month and day (first start) or only the time
  qint64 frequencyDays = 7;
  int yearTest = 0;       // 0: none; else the run waits for that year
  bool operator==(const DffScheduleEntry&) const = default;
};

class DffSchedules {
 public:
  virtual ~DffSchedules() = default;
  virtual bool available() const = 0;
  // Writes (or rewrites) the entry's units without loading them.
  virtual void write(const DffScheduleEntry& entry) = 0;
  virtual std::optional<DffScheduleEntry> read(const QString& key) const = 0;
  virtual void load(const QString& key) = 0;
  virtual void unload(const QString& key) = 0;
  virtual bool isLoaded(const QString& key) const = 0;

  static DffSchedules& shared();
  static void setShared(DffSchedules* schedules);  // nullptr restores the program's own
  static QString unavailableText() { return QStringLiteral("Schedules are not available in this build."); }
};

class UnavailableDffSchedules final : public DffSchedules {
 public:
  bool available() const override { return false; }
  void write(const DffScheduleEntry&) override {}
  std::optional<DffScheduleEntry> read(const QString&) const override { return std::nullopt; }
  void load(const QString&) override {}
  void unload(const QString&) override {}
  bool isLoaded(const QString&) const override { return false; }
};

class RecordingDffSchedules final : public DffSchedules {
 public:
  bool available() const override { return true; }
  void write(const DffScheduleEntry& e) override { entries[e.key] = e, calls << "write " + e.key; }
  std::optional<DffScheduleEntry> read(const QString& key) const override {
    if (!entries.contains(key)) return std::nullopt;
    return entries.value(key);
  }
  void load(const QString& key) override { loaded[key] = true, calls << "load " + key; }
  void unload(const QString& key) override { loaded.remove(key), calls << "unload " + key; }
  bool isLoaded(const QString& key) const override { return loaded.value(key); }

  QMap<QString, DffScheduleEntry> entries;
  QMap<QString, bool> loaded;
  QStringList calls;
};

}  // namespace quova
