// Settings stores that cannot be read, through the real `quova --script extract`, each in a home of its
// own: a file the user cannot read, a folder the user cannot enter, a folder or a named pipe in the file's
// place, a format error, a file far too large, another writer's lock held and a link to nothing. The
// command still does its work and exits 0, says once on standard error that the settings could not be
// read and why, and leaves the store and everything beside it as it was; a readable store is written.
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSysInfo>
#include <functional>

#include "program/script/tests/ScriptProcesses.h"

using namespace qvscript;

namespace {

// Everything below the folder: each item's kind, mode and (for a file) a digest of its bytes.
QStringList StateOf(const QString& root) {
  QStringList lines;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    QString line = path.mid(root.size()) + " mode " + QString::number(st.st_mode, 8);
    if (S_ISREG(st.st_mode)) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&f);
        line += " " + QString::fromLatin1(hash.result().toHex());
      } else {
        line += QString(" size %1").arg(qint64(st.st_size));
      }
    } else if (S_ISLNK(st.st_mode)) {
      line += " -> " + QFile::symLinkTarget(path);
    }
    lines << line;
  }
  lines.sort();
  return lines;
}

struct Row {
  const char* name;
  std::function<void(const QString& ini)> make;
  const char* why;  // empty: a readable store
};

}  // namespace

TEST(HostileSettings, AStoreThatCannotBeReadIsNeverWrittenOverAndTheCommandStillRuns) {
  const QByteArray seeded = "[General]\nfirstUseAskMeNextTime=false\nprefsShowWelcomeOnStart=false\n"
                            "QuovaSchedulerBackend=crontab\nQuovaCrontabCommand=/bin/false\n"
                            "QuovaSystemctlCommand=/bin/false\nAnalyticsDoNotSend=true\n"
                            "RecentBackupFiles=/home/u/a.qjf, /home/u/b.qjf\n";
  const auto file = [&](const QByteArray& bytes) {
    return [bytes](const QString& ini) { Write(ini, bytes); };
  };
  const Row rows[] = {
      {"readable", file(seeded), ""},
      {"mode 000",
       [&](const QString& ini) {
         Write(ini, seeded);
         ::chmod(QFile::encodeName(ini).constData(), 0);
       },
       "couldn't be read: Permission denied"},
      {"folder not to be entered",
       [&](const QString& ini) {
         Write(ini, seeded);
         ::chmod(QFile::encodeName(QFileInfo(ini).path()).constData(), 0);
       },
       "couldn't be read: Permission denied"},
      {"a folder", [](const QString& ini) { QDir().mkpath(ini + "/inside"); }, "is a folder, not a file"},
      {"a named pipe", [](const QString& ini) { ::mkfifo(QFile::encodeName(ini).constData(), 0600); },
       "is a named pipe, not a file"},
      {"a format error", file(seeded + "this line is no setting\n"), "is not in the settings format"},
      {"too large", file(seeded + "padding=" + QByteArray(33 << 20, 'p') + "\n"), "is too large to read (over 32 MB)"},
      {"another writer's lock",
       [&](const QString& ini) {
         Write(ini, seeded);
         Write(ini + ".lock", QByteArray::number(qint64(::getpid())) + "\nother\n" +
                                  QSysInfo::machineHostName().toUtf8() + "\n");
       },
       "is being written by another program"},
      {"a link to nothing", [](const QString& ini) { QFile::link(ini + ".moved", ini); },
       "is a link to a file that doesn't exist"},
  };
  // Run as a user without the right to read every file, as the user's own processes are.
  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  const bool privileged = ::geteuid() == 0;
  if (privileged) {
    ASSERT_FALSE(setpriv.isEmpty()) << "setpriv drops the rights of root";
  }

  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString root = qvtest::TestRoot() + "/row" + QString::number(index++);
    const QString home = root + "/home";
    const QString config = home + "/.config";
    const QString ini = config + "/Quova/Quova.ini";
    for (const QString& dir : {config + "/Quova", home + "/.local/share", home + "/.cache", home + "/.local/state",
                               root + "/run", root + "/tmp", root + "/work"}) {
      QDir().mkpath(dir);
      ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    Write(root + "/work/src/a.txt", "alpha");
    int zipped = -1;
    Sh(root + "/work", "zip -qr a.zip src", &zipped);
    ASSERT_EQ(zipped, 0);
    row.make(ini);
    const QString before = StateOf(config + "/Quova").join('\n');

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("TMPDIR", root + "/tmp");
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QT_QPA_PLATFORM", "XDG_DATA_DIRS",
                             "XDG_CONFIG_DIRS"})
      if (qEnvironmentVariableIsSet(keep)) env.insert(keep, qEnvironmentVariable(keep));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root + "/work");
    QStringList args{"--script", "extract", "--archive", "a.zip", "--Destination", "out", "--wait"};
    if (privileged) {
      p.start(setpriv, QStringList{"--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-all", "--",
                                   QuovaProgram()} + args);
    } else {
      p.start(QuovaProgram(), args);
    }
    ASSERT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(120000);
    if (!ended) {
      p.kill();
      p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "no answer";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    QFile extracted(root + "/work/out/src/a.txt");
    EXPECT_TRUE(extracted.open(QIODevice::ReadOnly) && extracted.readAll() == "alpha") << err.toStdString();

    const QString after = StateOf(config + "/Quova").join('\n');
    ::chmod(QFile::encodeName(config + "/Quova").constData(), 0700);  // for the clean-up
    if (QString(row.why).isEmpty()) {
      EXPECT_FALSE(err.contains("could not read its settings")) << err.toStdString();
      EXPECT_NE(after, before);  // the launch's own setting reached the file
      continue;
    }
    const QString told = "quova: Quova could not read its settings. The settings file \"" + ini + "\" " + row.why;
    EXPECT_EQ(err.count(told), 1) << err.toStdString();
    EXPECT_EQ(err.count("could not read its settings"), 1) << err.toStdString();
    EXPECT_EQ(after.toStdString(), before.toStdString());
  }
}
