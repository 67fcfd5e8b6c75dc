// Schedules of every kind as agents that the machine starts on time. The files of kind W and key K live in
// $XDG_DATA_HOME/Quova/W/K/: the schedule as "schedule.json" and the backend's agent files. Loading an
// agent hands a copy of it to the machine (a systemd user timer and service, or a crontab line where no user
// manager runs); the copy is what runs, and a schedule is loaded while a copy exists. A fired agent runs
// `quova --schedule-due W/NAME ...` as its guard and then `quova --script COMMAND [PATH]`.
//
// Outside programs are run from argument vectors through a CommandRunner; their failures are logged to the
// system log and otherwise ignored. Settings: "QuovaSchedulerBackend" ("systemd" or "crontab", else asked of
// `systemctl --user`), "QuovaSystemctlCommand", "QuovaCrontabCommand", "QuovaSystemdUserFolder".
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/CommandRunner.h"
#include "platform/Schedule.h"

namespace quova {

class Scheduler {
 public:
  // The message for a schedule whose file path no agent can carry (a control character in it).
  static QString pathRefusedMessage();

  explicit Scheduler(CommandRunner* runner = nullptr);  // nullptr: a ProcessCommandRunner of its own
  virtual ~Scheduler();

  // Unloads the key's agents, replaces its files with the schedule's and loads them. Answers an empty
  // text, or the refusal message (nothing changed then).
  QString save(const Schedule& schedule);
  // Replaces the key's files with the schedule's without touching the loaded copies (an edit of a
  // schedule that is not loaded, or one followed by load()).
  QString write(const Schedule& schedule);
  // Hands every agent of the key's files to the machine, replacing earlier copies.
  virtual void load(ScheduleKind kind, const QString& key) = 0;
  // Takes the key's loaded copies back; answers whether there were any. The key's files stay.
  virtual bool unload(ScheduleKind kind, const QString& key) = 0;
  virtual bool isLoaded(ScheduleKind kind, const QString& key) = 0;
  // Unloads the key and deletes its files; the key's folder stays.
  void remove(ScheduleKind kind, const QString& key);

  // The schedule last written for the key, if any.
  std::optional<Schedule> stored(ScheduleKind kind, const QString& key) const;
  // $XDG_DATA_HOME/Quova/W/K.
  static QString folder(ScheduleKind kind, const QString& key);
  static QString kindFolder(ScheduleKind kind);

  // The quova program the agents start: the one set, else the default, else the running program.
  QString program() const;
  void setProgram(const QString& program);
  static void setDefaultProgram(const QString& program);

  // The scheduler of this machine: the systemd backend where `systemctl --user` answers, else crontab.
  static Scheduler& shared();
  static void setShared(Scheduler* scheduler);  // nullptr: the machine's again

 protected:
  // The backend's agent files for one agent: file name and content.
  virtual QList<std::pair<QString, QByteArray>> agentFiles(const Schedule& schedule,
                                                           const ScheduleAgent& agent) const = 0;
  CommandRunner& runner() { return *runner_; }
  // Runs a command; a failure goes to the system log.
  CommandResult runLogged(const QStringList& argv, const QByteArray& input = {});
  // Why the schedule cannot be written, or an empty text.
  QString refusal(const Schedule& schedule) const;
  // The agent names of the key: those of its stored schedule.
  QStringList agentNames(ScheduleKind kind, const QString& key) const;

 private:
  std::unique_ptr<CommandRunner> ownRunner_;
  CommandRunner* runner_;
  QString program_;
};

namespace ScheduleSettings {
QString systemctlCommand();  // "systemctl"
QString crontabCommand();    // "crontab"
QString systemdUserFolder(); // $XDG_CONFIG_HOME/systemd/user
}  // namespace ScheduleSettings

}  // namespace quova
