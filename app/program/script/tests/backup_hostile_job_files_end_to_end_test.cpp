// Hostile job and task files through the real `quova --script runjob` and `rundff`, each case in a
// machine of its own (HOME, XDG folders, TMPDIR and working folder below a fresh folder): a job whose
// archive would leave its destination (no folder, an empty one, a relative one, a name that climbs out
// or holds a folder, a control character, a relative log folder), a job "file" that is a pipe, a folder
// or a device, a task beside the user's file of its results' name (with and without duplicates), a
// task whose results' name is the task file itself, and a job whose destination lies inside its
// source. Each case checks the exit status, the message, and that nothing of the user's and nothing
// outside the case's own output changed, the root folder included.
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

#include "core/backup/tests/BackupTestSupport.h"
#include "program/script/tests/ScriptProcesses.h"

using namespace qvscript;

namespace {

// Every item below the folder (not through links): its kind, size, time and, for a file, its bytes'
// hash; the paths under `skip` are left out, and the folders in `touched` have no time.
QMap<QString, QString> Snapshot(const QString& folder, const QStringList& skip, const QStringList& touched = {}) {
  QMap<QString, QString> out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    const QString rel = p.mid(folder.size() + 1);
    if (std::any_of(skip.begin(), skip.end(), [&](const QString& s) { return rel == s || rel.startsWith(s + "/"); }))
      continue;
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0) continue;
    QString v = QString("%1 %2").arg(st.st_mode, 0, 8).arg(st.st_size);
    if (!touched.contains(rel)) v += QString(" %1.%2").arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) v += " " + qvbackup::Sha(p);
    out.insert(rel, v);
  }
  return out;
}


QByteArray Job(const QString& items, const QByteArray& zipPath, const QByteArray& zipName, const QByteArray& options = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quovamacjob version=\"1\" minmacosrun=\"0\" minmacosedit=\"0\">\n"
         "  <items>\n    <item>" + items.toUtf8() + "</item>\n  </items>\n" + zipPath + "\n" + zipName +
         "\n  <options>\n    <flags>0001</flags>\n    <progress>NO</progress>\n" + options +
         (options.contains("<log ") ? QByteArray() : "\n    <log needLog=\"1\" logUseSummary=\"1\" logSaveStyle=\"1\"/>") +
         "\n  </options>\n</quovamacjob>\n";
}

QByteArray Task(const QString& folder) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quovamacdff version=\"1\" minmacosrun=\"0\" minmacosedit=\"0\">\n"
         "  <items>\n    <item>" + folder.toUtf8() + "</item>\n  </items>\n  <options>\n"
         "    <property name=\"Notes\" description=\"\" frequency=\"7\" startTimeInterval=\"0.000000\" recurse=\"1\"/>\n"
         "  </options>\n</quovamacdff>\n";
}

class HostileJobFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto it = saved.begin(); it != saved.end(); ++it) qputenv(it.key(), it.value());
  }
  // A new machine for one case: its folders, the settings of a machine past its first run, the user's
  // documents. Its root.
  QString NewMachine(const QString& name) {
    const QString root = qvtest::TestRoot() + "/machines/" + name;
    const struct {
      const char* var;
      const char* sub;
    } dirs[] = {{"HOME", "home"}, {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
                {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_CACHE_HOME", "home/.cache"},
                {"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "tmp"}};
    for (const auto& d : dirs) {
      if (!saved.contains(d.var)) saved.insert(d.var, qgetenv(d.var));
      QDir().mkpath(root + "/" + d.sub);
      ::chmod(QFile::encodeName(root + "/" + d.sub).constData(), 0700);
      qputenv(d.var, QFile::encodeName(root + "/" + d.sub));
    }
    QFile ini(qvtest::TestRoot() + "/home/.config/Quova/Quova.ini");
    EXPECT_TRUE(ini.open(QIODevice::ReadOnly));
    Write(root + "/home/.config/Quova/Quova.ini", ini.readAll());
    Write(root + "/home/docs/a.txt", "a");
    Write(root + "/home/docs/sub/b.txt", QByteArray(3000, 'b'));
    QDir().mkpath(root + "/cwd");
    return root;
  }
  QMap<QByteArray, QByteArray> saved;
};

}  // namespace

TEST_F(HostileJobFiles, NothingIsWrittenOutsideItsPlaceAndNothingOfTheUsersChanges) {
  const QStringList atRoot = {"/Backup.zip", "/.zip", "/escaped.zip", "/Backup.log.txt", "/.log.txt"};
  for (const QString& p : atRoot) ASSERT_FALSE(QFileInfo::exists(p)) << p.toStdString();
  struct Case {
    const char* name;
    const char* command;
    // Makes the case's file below the machine's root; the file's path.
    std::function<QString(const QString& root)> make;
    int code;             // -1: not checked (the run must still end)
    const char* message;  // in standard error, or the log for a task
    QStringList output;   // what the case may change below home (its archive and log)
  };
  const auto jobFile = [](const QByteArray& zipPath, const QByteArray& zipName, const QByteArray& options = {}) {
    return [=](const QString& root) {
      const QString path = root + "/home/job.qjf";
      Write(path, Job(root + "/home/docs", zipPath, zipName, options));
      return path;
    };
  };
  const QByteArray name = "<zipName>Backup</zipName>";
  const Case cases[] = {
      {"no destination", "runjob", jobFile("", name), 1, "The job names no folder for its archive.", {}},
      {"an empty destination and name", "runjob", jobFile("<zipPath></zipPath>", "<zipName></zipName>"), 1,
       "The job names no folder for its archive.", {}},
      {"a relative destination", "runjob", jobFile("<zipPath>out</zipPath>", name), 1,
       "The job's archive folder \"out\" is not an absolute path.", {}},
      {"a name that climbs out", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/out</zipPath>").toUtf8(), "<zipName>../../../../escaped</zipName>")(root);
       }, 1, "holds a path separator.", {}},
      {"a name with a folder", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/out</zipPath>").toUtf8(), "<zipName>sub/x</zipName>")(root);
       }, 1, "The job's archive name \"sub/x\" holds a path separator.", {}},
      {"the parent's name", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/out</zipPath>").toUtf8(), "<zipName>..</zipName>")(root);
       }, 1, "The job's archive name \"..\" is not a file name.", {}},
      {"a control character", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/out</zipPath>").toUtf8(), "<zipName>a&#9;b</zipName>")(root);
       }, 1, "The job's archive name holds a control character.", {}},
      {"a relative log folder", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/out</zipPath>").toUtf8(), name,
                        "<log needLog=\"1\" logSaveStyle=\"2\" logSavePath=\"logs\"/>")(root);
       }, 1, "The job's log folder \"logs\" is not an absolute path.", {}},
      {"a pipe", "runjob", [](const QString& root) {
         const QString p = root + "/home/pipe.qjf";
         EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         return p;
       }, 1, "is a named pipe", {}},
      {"a folder", "runjob", [](const QString& root) {
         QDir().mkpath(root + "/home/folder.qjf");
         return root + "/home/folder.qjf";
       }, 1, "is a folder", {}},
      {"a device", "runjob", [](const QString&) { return QString("/dev/zero"); }, 1, "is a device", {}},
      {"no XML", "runjob", [](const QString& root) {
         Write(root + "/home/bad.qjf", "PK\x03\x04 not a job");
         return root + "/home/bad.qjf";
       }, 1, "does not appear to be a valid job specifications file.", {}},
      {"a task beside the user's file, no duplicates", "rundff", [](const QString& root) {
         Write(root + "/home/notes.txt", "the user's notes");
         Write(root + "/home/notes_Ignore.txt", "more notes");
         Write(root + "/home/notes.bgt", Task(root + "/home/docs"));
         return root + "/home/notes.bgt";
       }, -1, "is not a results file of the duplicate finder.", {}},
      {"a task beside the user's file, duplicates", "rundff", [](const QString& root) {
         Write(root + "/home/docs/copy.txt", QByteArray(3000, 'b'));
         Write(root + "/home/notes.txt", "the user's notes");
         Write(root + "/home/notes.bgt", Task(root + "/home/docs"));
         return root + "/home/notes.bgt";
       }, -1, "is not a results file of the duplicate finder.", {}},
      {"a task that is its own results' name", "rundff", [](const QString& root) {
         Write(root + "/home/docs/copy.txt", QByteArray(3000, 'b'));
         Write(root + "/home/t.txt", Task(root + "/home/docs"));
         return root + "/home/t.txt";
       }, -1, "is not a results file of the duplicate finder.", {}},
      {"a task that is a pipe", "rundff", [](const QString& root) {
         const QString p = root + "/home/pipe.bgt";
         EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         return p;
       }, 1, "The file \"pipe.bgt\" is a named pipe, not a file.", {}},
      {"a destination inside the source", "runjob", [&](const QString& root) {
         return jobFile(("<zipPath>" + root + "/home/docs</zipPath>").toUtf8(), name)(root);
       }, 0, "", {"docs/Backup.zip", "docs/Backup.log.txt"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = NewMachine(QString::number(n++));
    const QString file = c.make(root);
    // The machine's own state (settings, log, temporary and runtime folders) may change; nothing else.
    const QStringList own = {"machines/" + QFileInfo(root).fileName() + "/home/.config",
                             "machines/" + QFileInfo(root).fileName() + "/home/.local",
                             "machines/" + QFileInfo(root).fileName() + "/home/.cache",
                             "machines/" + QFileInfo(root).fileName() + "/tmp",
                             "machines/" + QFileInfo(root).fileName() + "/run"};
    QStringList skip = own;
    QStringList touched;  // the folders that take the case's output
    for (const QString& o : c.output) {
      skip << "machines/" + QFileInfo(root).fileName() + "/home/" + o;
      touched << "machines/" + QFileInfo(root).fileName() + "/home/" + QFileInfo(o).path();
    }
    const auto before = Snapshot(qvtest::TestRoot(), skip + QStringList{"home", "tmp", "run"}, touched);
    // A job whose destination is inside its source runs twice: the second finds the first's archive.
    for (int run = 0; run < (c.output.isEmpty() ? 1 : 2); ++run) {
      const ScriptRun r = Script(root + "/cwd", {c.command, file}, {}, 120000);
      EXPECT_NE(r.code, -2) << r.err.toStdString();
      if (c.code >= 0) {
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
      }
      QFile log(root + "/home/.local/state/Quova/Quova-Mac.log");
      log.open(QIODevice::ReadOnly);
      const QString said = r.err + QString::fromUtf8(log.readAll());
      EXPECT_TRUE(said.contains(c.message)) << said.toStdString();
      if (c.code == 1) {
        EXPECT_TRUE(r.err.contains("error ")) << r.err.toStdString();
      }
    }
    EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
    const auto after = Snapshot(qvtest::TestRoot(), skip + QStringList{"home", "tmp", "run"}, touched);
    QStringList changed;
    for (const QString& k : (before.keys() + after.keys()))
      if (before.value(k) != after.value(k) && !changed.contains(k)) changed << k;
    EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();
    for (const QString& p : atRoot) EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_TRUE(QDir(root + "/cwd").isEmpty());
    if (!c.output.isEmpty()) {
      const QStringList members = Sh(root, "unzip -Z1 home/docs/Backup.zip | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts);
      EXPECT_EQ(members.join(' ').toStdString(), "docs/ docs/a.txt docs/sub/ docs/sub/b.txt");
    }
  }
}
