// Desktop entries and mimeapps.list are key files: [Group] lines and key=value lines, values with ";"
// separated lists. Exec quoting: an argument in double quotes may hold spaces, with \" \` \$ \\ escaped.
// A program starts through posix_spawn and a thread of its own waits for it.
#include "platform/DesktopApplications.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include "platform/LocalFileUrl.h"
#include "platform/RegularFileReader.h"

namespace quova {
namespace {

using Groups = QMap<QString, QMap<QString, QString>>;

// Key files are small; one that is no regular file of at most this size counts as absent.
constexpr qint64 kLargestKeyFile = 4 << 20;

// Builds group -> key -> value. Trimming also takes the "\r" of CRLF files, and a key before the
// first group header or a line without a key in front of "=" is dropped.
Groups readKeyFile(const QString& path) {
  Groups groups;
  const RegularFileRead read = readRegularFile(path, kLargestKeyFile);
  QString group;
  for (const QByteArray& bytes : read.bytes.split('\n')) {
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0 || group.isEmpty()) continue;
    const QString key = line.left(eq).trimmed();
    // The first of a repeated key wins, also when its group is opened a second time further down;
    // a later line never overrides an earlier one.
    if (!groups[group].contains(key)) groups[group][key] = line.mid(eq + 1).trimmed();
  }
  return groups;
}

QStringList listValue(const QString& v) { return v.split(';', Qt::SkipEmptyParts); }

QString dataHome() {
  const QString v = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset, empty or relative value falls back to the folder under the home directory.
  return v.startsWith('/') ? v : QDir::homePath() + "/.local/share";
}

QStringList dataDirs() {
  QStringList dirs;
  for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':', Qt::SkipEmptyParts))
    if (d.startsWith('/')) dirs << d;
  return dirs;
}

QString configHome() {
  const QString v = qEnvironmentVariable("XDG_CONFIG_HOME");
  return v.startsWith('/') ? v : QDir::homePath() + "/.config";
}

// The mimeapps.list files in the order they are consulted.
QStringList mimeAppsLists() {
  // The order decides: defaultApplicationForMimeType takes the first match, so the user's file
  // must stay ahead of the system ones.
  QStringList files{configHome() + "/mimeapps.list"};
  for (const QString& d : qEnvironmentVariable("XDG_CONFIG_DIRS", "/etc/xdg").split(':', Qt::SkipEmptyParts))
    files << d + "/mimeapps.list";
  files << dataHome() + "/applications/mimeapps.list";
  for (const QString& d : dataDirs()) files << d + "/applications/mimeapps.list";
  return files;
}

// Gives nullopt for a file without a "Desktop Entry" group or of another Type; a missing Type
// counts as Application. Hidden entries are returned with their flag, because scan needs them to
// mask others.
std::optional<DesktopEntry> readEntry(const QString& path, const QString& id) {
  const Groups g = readKeyFile(path);
  if (!g.contains("Desktop Entry")) return std::nullopt;
  const auto& e = g["Desktop Entry"];
  if (e.value("Type", "Application") != "Application") return std::nullopt;
  DesktopEntry d;
  d.id = id;
  d.path = path;
  // Only the plain key is looked up; a translated "Name[de]" is a separate key in the map.
  d.name = e.value("Name");
  d.exec = e.value("Exec");
  d.icon = e.value("Icon");
  d.mimeTypes = listValue(e.value("MimeType"));
  d.hidden = e.value("Hidden") == "true" || e.value("NoDisplay") == "true";
  d.terminal = e.value("Terminal") == "true";
  return d;
}

void scan(const QString& base, const QString& dir, QMap<QString, DesktopEntry>& found, QStringList& order) {
  const QDir d(dir);
  for (const QFileInfo& info : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (info.isDir()) {
      scan(base, info.filePath(), found, order);
      continue;
    }
    if (info.suffix() != "desktop") continue;
    QString id = QDir(base).relativeFilePath(info.filePath());
    // The id is the path below the base folder with "/" turned into "-":
    // applications/tools/edit.desktop becomes "tools-edit.desktop". That is why the recursion
    // passes base along unchanged.
    id.replace('/', '-');
    // The first base to supply an id wins. A file that readEntry refuses is not recorded, so a
    // later base can still supply the same id.
    if (found.contains(id)) continue;
    if (auto e = readEntry(info.filePath(), id)) {
      found.insert(id, *e);
      order << id;
    }
  }
}

// Splits an Exec value into arguments, undoing the format's quoting.
std::optional<QStringList> splitExec(const QString& exec) {
  QStringList args;
  QString cur;
  // have remembers that the current argument was opened by a quote, so that an empty quoted one
  // survives: app "" x gives three arguments, the second empty, while repeated spaces give none.
  bool inQuotes = false, have = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      // Inside quotes a backslash goes away only before one of the four escapable characters:
      // "a\$b" becomes a$b, but "a\nb" keeps its backslash. Outside quotes a backslash is an
      // ordinary character.
      if (c == '\\' && i + 1 < exec.size() && QString("\"`$\\").contains(exec[i + 1])) {
        cur += exec[++i];
      } else if (c == '"') {
        inQuotes = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      inQuotes = have = true;
    } else if (c == ' ' || c == '\t') {
      if (have || !cur.isEmpty()) args << cur;
      cur.clear();
      have = false;
    } else {
      cur += c;
    }
  }
  // A quote that is never closed makes the whole value malformed; commandLine then returns an
  // empty list and launch returns false.
  if (inQuotes) return std::nullopt;
  if (have || !cur.isEmpty()) args << cur;
  return args;
}

}  // namespace

QString DesktopApplications::userMimeAppsList() { return configHome() + "/mimeapps.list"; }

QList<DesktopEntry> DesktopApplications::entries() {
  QMap<QString, DesktopEntry> found;
  QStringList order;
  QStringList bases{dataHome() + "/applications"};
  for (const QString& d : dataDirs()) bases << d + "/applications";
  for (const QString& b : bases) scan(b, b, found, order);
  QList<DesktopEntry> out;
  // Hidden entries are dropped only now, after all folders were scanned. A user's copy with
  // Hidden=true thus also removes the system entry of the same id; skipping it in scan would let
  // the system one show again.
  for (const QString& id : order)
    if (!found[id].hidden) out << found[id];
  return out;
}

std::optional<DesktopEntry> DesktopApplications::entryForId(const QString& id) {
  for (const auto& e : entries())
    if (e.id == id) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> DesktopApplications::entryForPath(const QString& path) {
  for (const auto& e : entries())
    if (e.path == path) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> DesktopApplications::defaultApplicationForMimeType(const QString& mime) {
  return defaultApplicationForMimeType(mime, entries());
}

std::optional<DesktopEntry> DesktopApplications::defaultApplicationForMimeType(const QString& mime,
                                                                               const QList<DesktopEntry>& all) {
  // The files are tried in order, and within one the ids from left to right. An id without an
  // entry in all is passed over: with "a.desktop;b.desktop;" and a.desktop not installed,
  // b.desktop is the default.
  for (const QString& list : mimeAppsLists()) {
    const Groups g = readKeyFile(list);
    for (const QString& id : listValue(g.value("Default Applications").value(mime)))
      for (const auto& e : all)
        if (e.id == id) return e;
  }
  // Without a default, the first entry that declares the type.
  for (const auto& e : all)
    if (e.mimeTypes.contains(mime)) return e;
  return std::nullopt;
}

QList<DesktopEntry> DesktopApplications::applicationsForMimeType(const QString& mime) {
  return applicationsForMimeType(mime, entries());
}

QList<DesktopEntry> DesktopApplications::applicationsForMimeType(const QString& mime, const QList<DesktopEntry>& all) {
  QStringList ids, removed;
  for (const QString& list : mimeAppsLists()) {
    const Groups g = readKeyFile(list);
    // Removals add up from file to file and are read before the same file's associations. A
    // removal therefore holds for its own file and those after it, but an id that an earlier file
    // has already listed stays.
    removed += listValue(g.value("Removed Associations").value(mime));
    for (const char* group : {"Default Applications", "Added Associations"})
      for (const QString& id : listValue(g.value(group).value(mime)))
        if (!ids.contains(id) && !removed.contains(id)) ids << id;
  }
  QSet<QString> listed(ids.begin(), ids.end());
  const QSet<QString> gone(removed.begin(), removed.end());
  // Entries that merely declare the type follow those named in the lists, in the order of all. Ids
  // that any of the files removed stay out here.
  for (const auto& e : all)
    if (e.mimeTypes.contains(mime) && !listed.contains(e.id) && !gone.contains(e.id)) {
      ids << e.id;
      listed.insert(e.id);
    }
  // The pointers refer to elements of all, which must stay unchanged while the hash is used. An id
  // from the lists that has no entry finds a null pointer and is left out of the result.
  QHash<QString, const DesktopEntry*> byId;
  for (const auto& e : all) byId.insert(e.id, &e);
  QList<DesktopEntry> out;
  for (const QString& id : ids)
    if (const DesktopEntry* e = byId.value(id)) out << *e;
  return out;
}

bool DesktopApplications::setDefaultApplicationForMimeType(const QString& mime, const QString& desktopId) {
  // A newline in the id would begin another line of the file, and a ";" would split it into two
  // list items.
  if (mime.isEmpty() || desktopId.isEmpty() || desktopId.contains('\n') || desktopId.contains(';')) return false;
  const QString path = userMimeAppsList();
  // Rewrite the user's file line by line, keeping everything but this type's default. A file that is
  // there but cannot be read is left alone: rewriting it would lose the user's other defaults.
  const RegularFileRead read = readRegularFile(path, kLargestKeyFile);
  if (!read.ok() && read.status != RegularFileRead::Status::Missing) return false;
  QStringList lines;
  if (read.ok())
    for (const QString& l : QString::fromUtf8(read.bytes).split('\n')) lines << (l.endsWith('\r') ? l.chopped(1) : l);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // The group covers the lines from groupAt + 1 up to but not including groupEnd. With the header
  // at 0, one default at 1 and "[Added Associations]" at 2, groupAt is 0 and groupEnd is 2;
  // without a following header groupEnd stays the line count.
  qsizetype groupAt = -1, groupEnd = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (t.startsWith('[')) {
      if (groupAt >= 0 && groupEnd == lines.size()) groupEnd = i;
      if (t == "[Default Applications]") groupAt = i, groupEnd = lines.size();
    }
  }
  const QString entry = mime + "=" + desktopId + ";";
  if (groupAt < 0) {
    if (!lines.isEmpty()) lines << "";
    lines << "[Default Applications]" << entry;
  } else {
    bool replaced = false;
    for (qsizetype i = groupAt + 1; i < groupEnd; ++i) {
      // The key is compared trimmed, so "text/plain = a.desktop" matches too. The whole line is
      // replaced, along with any further defaults it listed.
      if (lines[i].section('=', 0, 0).trimmed() == mime) {
        lines[i] = entry;
        replaced = true;
      }
    }
    if (!replaced) lines.insert(groupAt + 1, entry);
  }
  // QSaveFile does not create folders, and a new user may have no configuration folder yet.
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // The result of write needs no check of its own: after a failed write commit returns false and
  // the old file stays in place.
  out.write((lines.join('\n') + "\n").toUtf8());
  return out.commit();
}

QList<QByteArray> DesktopApplications::commandLine(const DesktopEntry& entry, const QList<QByteArray>& files) {
  const auto parts = splitExec(entry.exec);
  if (!parts || parts->isEmpty()) return {};
  const auto urlOf = [](const QByteArray& file) { return LocalFileUrl::fromLocalPath(file).toEncoded(); };
  QList<QByteArray> out;
  for (const QString& part : *parts) {
    // The list codes expand only as an argument of their own, to one argument for each file and to
    // none without files. Inside a longer argument they reach the loop below and are removed like
    // unknown codes: "--open=%F" becomes "--open=".
    if (part == "%F" || part == "%U") {
      for (const QByteArray& f : files) out << (part == "%U" ? urlOf(f) : f);
      continue;
    }
    if (part == "%i") {
      if (!entry.icon.isEmpty()) out << "--icon" << entry.icon.toUtf8();
      continue;
    }
    QByteArray arg;
    // An argument with %f or %u is left out whole when there is no file, so "--open=%f" does not
    // turn into a bare "--open=". With several files these codes take the first.
    bool dropped = false;
    for (qsizetype i = 0; i < part.size(); ++i) {
      if (part[i] != '%' || i + 1 >= part.size()) {
        arg += QString(part[i]).toUtf8();
        continue;
      }
      const QChar code = part[++i];
      if (code == '%') arg += '%';
      else if (code == 'f' || code == 'u') {
        if (files.isEmpty()) dropped = true;
        else arg += code == 'u' ? urlOf(files.first()) : files.first();
      } else if (code == 'c') arg += entry.name.toUtf8();
      else if (code == 'k') arg += entry.path.toUtf8();
      // deprecated and unknown codes are removed
    }
    // An argument that came to nothing because its codes were removed is left out, such as a lone
    // "%d"; an empty argument that was quoted in the Exec line does not start with "%" and is
    // kept.
    if (!dropped && !(arg.isEmpty() && part.startsWith('%'))) out << arg;
  }
  return out;
}

QStringList DesktopApplications::commandLine(const DesktopEntry& entry, const QStringList& files) {
  QList<QByteArray> paths;
  for (const QString& f : files) paths << f.toUtf8();
  QStringList out;
  for (const QByteArray& arg : commandLine(entry, paths)) out << QString::fromUtf8(arg);
  return out;
}

QList<QByteArray> DesktopApplications::inTerminal(const QList<QByteArray>& command) {
  const QString terminal = QStandardPaths::findExecutable("x-terminal-emulator");
  if (terminal.isEmpty() || command.isEmpty()) return {};
  return QList<QByteArray>{QFile::encodeName(terminal), "-e"} + command;
}

namespace {
// Starts the program in a session of its own, with the signals as a new process has them, and reaps it.
bool spawnDetached(const QList<QByteArray>& command) {
  std::vector<char*> argv;
  // The pointers lead into the byte arrays of command, which has to outlive the posix_spawn call.
  // The list must not be empty, since its first item is the program; launch checks that.
  for (const QByteArray& a : command) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0) return false;
  // A spawned program inherits the blocked signals of the calling thread and the ignored ones of
  // the process. The empty mask and the full default set undo both; otherwise it might never react
  // to SIGTERM, for example.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv.front(), nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so the result is compared with 0 and errno is not
  // consulted.
  if (failed != 0) return false;
  // The thread gets its own copy of pid because this function returns long before the program
  // ends. It is detached since destroying a joinable std::thread would terminate the process.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
}  // namespace

bool DesktopApplications::launch(const DesktopEntry& entry, const QList<QByteArray>& files) {
  QList<QByteArray> cmd = commandLine(entry, files);
  if (cmd.isEmpty()) return false;
  const QString first = QString::fromUtf8(cmd.first());
  // posix_spawn does not search PATH, so a bare name is resolved here. This comes before the
  // terminal is put in front: a missing program then gives false instead of a terminal that opens
  // and fails.
  const QString program = first.startsWith('/') ? first : QStandardPaths::findExecutable(first);
  if (program.isEmpty()) return false;
  cmd.first() = QFile::encodeName(program);
  if (entry.terminal) cmd = inTerminal(cmd);
  // The command can have become empty in inTerminal, when no terminal emulator was found.
  return !cmd.isEmpty() && spawnDetached(cmd);
}

bool DesktopApplications::launch(const DesktopEntry& entry, const QStringList& files) {
  QList<QByteArray> paths;
  for (const QString& f : files) paths << f.toUtf8();
  return launch(entry, paths);
}

}  // namespace quova
