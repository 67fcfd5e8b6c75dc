// The administrator helper, built with its target under the build folder: install, reinstall (the old
// copy goes only once the new one is complete) and remove; it refuses an unmarked source, a link
// leading out of the source and an unmarked target, and answers "ok" or "error: TEXT".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kHelper = QV_BINARY_DIR "/bin/quova-admin-helper-testroot";
const QString kTarget = QV_BINARY_DIR "/admin-root/opt/Quova";

struct Reply {
  int status = -1;
  QString last;
};

Reply Helper(const QStringList& args) {
  QProcess p;
  p.start(kHelper, args);
  p.waitForFinished(60000);
  Reply r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
  r.last = lines.isEmpty() ? QString() : lines.last();
  return r;
}

void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QString MakeSource(const QString& name, const QByteArray& version) {
  const QString folder = QDir::homePath() + "/" + name;
  Write(folder + "/bin/quova", "#!/bin/sh\n");
  QFile(folder + "/bin/quova").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Write(folder + "/share/quova/app-id", "com.quova.Quova-Mac\n" + version + "\n");
  Write(folder + "/share/quova/strings/a.txt", version);
  return folder;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One test: the target is one folder of the build.
TEST(AdminHelper, InstallsReinstallsRemovesAndRefusesWhatIsNotOurs) {
  QDir(kTarget).removeRecursively();
  QDir().mkpath(QFileInfo(kTarget).path());

  Reply r = Helper({"install", MakeSource("one", "1.0")});
  ASSERT_EQ(r.status, 0) << r.last.toStdString();
  EXPECT_EQ(r.last, "ok");
  EXPECT_EQ(Read(kTarget + "/share/quova/strings/a.txt"), "1.0");
  EXPECT_TRUE(QFileInfo(kTarget + "/bin/quova").isExecutable());

  // A reinstall whose copy fails keeps the old one whole.
  const QString broken = MakeSource("broken", "2.0");
  QFile::link("/etc/passwd", broken + "/share/quova/strings/out");
  r = Helper({"install", broken});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.last.startsWith("error: ")) << r.last.toStdString();
  EXPECT_TRUE(r.last.contains("leads out")) << r.last.toStdString();
  EXPECT_EQ(Read(kTarget + "/share/quova/strings/a.txt"), "1.0");
  EXPECT_FALSE(QFileInfo::exists(kTarget + ".installing"));

  r = Helper({"install", MakeSource("two", "2.0")});
  ASSERT_EQ(r.last, "ok");
  EXPECT_EQ(Read(kTarget + "/share/quova/strings/a.txt"), "2.0");
  EXPECT_FALSE(QFileInfo::exists(kTarget + ".old"));

  // An unmarked source.
  const QString plain = QDir::homePath() + "/plain";
  Write(plain + "/share/quova/app-id", "something else\n");
  r = Helper({"install", plain});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.last.contains("not a Quova application folder")) << r.last.toStdString();

  r = Helper({"remove"});
  EXPECT_EQ(r.last, "ok");
  EXPECT_FALSE(QFileInfo::exists(kTarget));

  // An unmarked target is neither replaced nor removed.
  Write(kTarget + "/notes.txt", "mine");
  for (const QStringList& args : {QStringList{"remove"}, QStringList{"install", MakeSource("three", "3.0")}}) {
    r = Helper(args);
    EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(r.last.contains("left as it is")) << r.last.toStdString();
    EXPECT_EQ(Read(kTarget + "/notes.txt"), "mine");
  }
  // Only the two commands.
  for (const QStringList& args : {QStringList{}, QStringList{"remove", "/tmp"}, QStringList{"rm", "-rf", "/"}}) {
    r = Helper(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.last.startsWith("error: usage")) << r.last.toStdString();
  }
  QDir(QV_BINARY_DIR "/admin-root").removeRecursively();
}

}  // namespace
