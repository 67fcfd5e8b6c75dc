// The common form of every schedule: the key's folder, its files written atomically, the refusals, and
// the choice of the machine's backend.
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <mutex>

#include "platform/CrontabScheduler.h"
#include "platform/SystemLog.h"
#include "platform/SystemdScheduler.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Keeps each schedule as files in its key's folder and moves it in and out of the machine through
// a backend that supplies load, unload and agentFiles. save checks for a refusal, then unloads,
// writes and loads, in that order. The stored JSON is also the source of the agent names, so the
// old names are gone once write has replaced it. The scheduler in use and the default program are
// shared by the whole process under one mutex.
const char kScheduleFile[] = "schedule.json";

// Guards the three variables below. shared() holds it while it builds a backend, and the mutex is
// not recursive, so a backend's constructor must not call shared() or setDefaultProgram().
std::mutex g_sharedMutex;
// Not owned: whoever sets it keeps it alive until another, or nullptr, is set.
Scheduler* g_set = nullptr;
std::unique_ptr<Scheduler> g_machine;
QString g_defaultProgram;

// A line break in a path would end a crontab line early. The category test adds the controls from
// 0x80 to 0x9f to the ASCII ones.
bool hasControlCharacter(const QString& s) {
  for (QChar c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return true;
  return false;
}

QString setting(const char* key, const QString& fallback) {
  const QString v = UserDefaults::standard().stringForKey(QString::fromLatin1(key));
  return v.isEmpty() ? fallback : v;
}

// commit() fails if an earlier write failed, so the result of write() needs no check of its own.
// The previous file stays in place then.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(bytes);
  return f.commit();
}

// Only the scheduler's own files go: a duplicate-finder task keeps its task files beside its units.
void clearFolder(const QString& dir, ScheduleKind kind) {
  const QDir d(dir);
  const QString prefix = ScheduleNames::unitPrefix(kind);
  for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name == kScheduleFile || name.startsWith(prefix)) QFile::remove(d.filePath(name));
}

}  // namespace

QString Scheduler::pathRefusedMessage() { return QStringLiteral("This job file's path cannot be scheduled."); }

// ownRunner_ is declared before runner_ and so is built first, which lets runner_ take its
// pointer. A runner passed in is not owned and must outlive the scheduler.
Scheduler::Scheduler(CommandRunner* runner)
    : ownRunner_(runner ? nullptr : std::make_unique<ProcessCommandRunner>()),
      runner_(runner ? runner : ownRunner_.get()) {}

Scheduler::~Scheduler() = default;

QString Scheduler::kindFolder(ScheduleKind kind) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quova/" +
         ScheduleNames::folderWord(kind);
}

QString Scheduler::folder(ScheduleKind kind, const QString& key) { return kindFolder(kind) + '/' + key; }

QString Scheduler::program() const {
  if (!program_.isEmpty()) return program_;
  std::lock_guard lock(g_sharedMutex);
  return g_defaultProgram.isEmpty() ? QCoreApplication::applicationFilePath() : g_defaultProgram;
}

void Scheduler::setDefaultProgram(const QString& program) {
  std::lock_guard lock(g_sharedMutex);
  g_defaultProgram = program;
}

void Scheduler::setProgram(const QString& program) { program_ = program; }

// The program is checked along with the schedule because the agents start it; a relative path
// would depend on the folder they are started in.
QString Scheduler::refusal(const Schedule& s) const {
  if (!ScheduleNames::isValidKey(s.key)) return QStringLiteral("This schedule's name cannot be used.");
  for (const ScheduleAgent& a : s.agents)
    if (!ScheduleNames::isValidSuffix(a.suffix)) return QStringLiteral("This schedule's name cannot be used.");
  if (hasControlCharacter(s.path) || hasControlCharacter(program()) || !QDir::isAbsolutePath(program()))
    return pathRefusedMessage();
  return {};
}

QString Scheduler::write(const Schedule& s) {
  if (const QString refused = refusal(s); !refused.isEmpty()) return refused;
  const QString dir = folder(s.kind, s.key);
  QDir().mkpath(dir);
  // The new schedule may have fewer agents than the old one, and the files of those dropped would
  // otherwise stay. From here on a failed write is only logged, so an empty answer means "not
  // refused".
  clearFolder(dir, s.kind);
  if (!writeAtomically(dir + '/' + kScheduleFile, s.toJson()))
    SystemLog::shared().write("Quova: the schedule " + dir + " could not be written.");
  for (const ScheduleAgent& a : s.agents)
    for (const auto& [name, bytes] : agentFiles(s, a))
      if (!writeAtomically(dir + '/' + name, bytes))
        SystemLog::shared().write("Quova: the schedule file " + dir + '/' + name + " could not be written.");
  return {};
}

QString Scheduler::save(const Schedule& s) {
  // Refused before anything is unloaded, so the old schedule keeps running.
  if (const QString refused = refusal(s); !refused.isEmpty()) return refused;
  // Has to come before write(): if agents "_1" and "_2" give way to a single one with no suffix,
  // agentNames no longer lists the old two afterwards.
  unload(s.kind, s.key);
  write(s);
  load(s.kind, s.key);
  return {};
}

void Scheduler::remove(ScheduleKind kind, const QString& key) {
  // The key goes into a path, so one such as "../x" must stop here, before any file is deleted.
  if (!ScheduleNames::isValidKey(key)) return;
  unload(kind, key);
  clearFolder(folder(kind, key), kind);
}

std::optional<Schedule> Scheduler::stored(ScheduleKind kind, const QString& key) const {
  if (!ScheduleNames::isValidKey(key)) return std::nullopt;
  QFile f(folder(kind, key) + '/' + kScheduleFile);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  auto s = Schedule::fromJson(f.readAll());
  // The JSON must name the kind and key of the folder it lies in, so a file copied from another
  // key's folder is not taken for this one's.
  if (!s || s->kind != kind || s->key != key) return std::nullopt;
  return s;
}

QStringList Scheduler::agentNames(ScheduleKind kind, const QString& key) const {
  QStringList names;
  if (const auto s = stored(kind, key))
    for (const ScheduleAgent& a : s->agents) names << ScheduleNames::agentName(kind, key, a.suffix);
  return names;
}

CommandResult Scheduler::runLogged(const QStringList& argv, const QByteArray& input) {
  CommandResult r = runner_->run(argv, input);
  if (!r.ok()) {
    QString text = "Quova: " + argv.join(' ') + (r.started ? " ended with " + QString::number(r.exitCode) : " did not start");
    const QString err = QString::fromUtf8(r.errors).trimmed();
    if (!err.isEmpty()) text += ": " + err;
    SystemLog::shared().write(text);
  }
  return r;
}

// The backend is chosen once and kept. A later change of the setting counts only after
// setShared(nullptr) has dropped it.
Scheduler& Scheduler::shared() {
  std::lock_guard lock(g_sharedMutex);
  if (g_set) return *g_set;
  if (!g_machine) {
    const QString backend = UserDefaults::standard().stringForKey("QuovaSchedulerBackend");
    // Any other text in the setting means crontab without asking; only an empty setting leads to
    // the probe.
    bool systemd = backend == "systemd";
    if (backend.isEmpty()) {
      ProcessCommandRunner probe;
      systemd = probe.run({ScheduleSettings::systemctlCommand(), "--user", "show-environment"}, {}, 5000).ok();
    }
    if (systemd)
      g_machine = std::make_unique<SystemdScheduler>();
    else
      g_machine = std::make_unique<CrontabScheduler>();
  }
  return *g_machine;
}

// With nullptr the machine's scheduler is destroyed too, so a reference from shared() must not be
// kept across this call.
void Scheduler::setShared(Scheduler* scheduler) {
  std::lock_guard lock(g_sharedMutex);
  g_set = scheduler;
  if (!scheduler) g_machine.reset();
}

namespace ScheduleSettings {

// This and the two below read the setting at each call, so a change applies from the next use.
QString systemctlCommand() { return setting("QuovaSystemctlCommand", QStringLiteral("systemctl")); }
QString crontabCommand() { return setting("QuovaCrontabCommand", QStringLiteral("crontab")); }
QString systemdUserFolder() {
  return setting("QuovaSystemdUserFolder",
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/systemd/user");
}

}  // namespace ScheduleSettings

}  // namespace quova
