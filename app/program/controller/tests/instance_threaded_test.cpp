// One instance per user: in process, messages arrive with the sender's folder and a peer of another
// user id is refused unread; end to end, a second quova hands its relative file or its bare start to the
// running one and ends, and (as root) a process of another user reaching the socket is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "base/shell/QXLogger.h"
#include "platform/InstanceChannel.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

QString quovaProgram() { return QString::fromUtf8(QV_BINARY_DIR) + "/bin/quova"; }

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& cond, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(20);
  }
  return true;
}

QString logText() {
  QFile f(QXLogger::defaultPath());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString zipIn(const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  QFile m(folder + "/m.txt");
  m.open(QIODevice::WriteOnly);
  m.write("x");
  m.close();
  EXPECT_EQ(std::system(("cd '" + folder + "' && zip -q '" + name + "' m.txt").toUtf8().constData()), 0);
  return folder + "/" + name;
}

}  // namespace

TEST(InstanceChannel, MessagesArriveWithTheSendersFolder) {
  InstanceChannel server;
  ASSERT_TRUE(server.listen());
  InstanceChannel second;
  QString why;
  EXPECT_FALSE(second.listen(&why));  // the lock is taken
  QSignalSpy got(&server, &InstanceChannel::messageReceived);
  bool sent = false;
  std::thread client(
      [&] { sent = InstanceChannel::send({"open", "/home/u/docs", {"a.zip", "/abs/b.zip", "../c.zip"}, {}}); });
  ASSERT_TRUE(waitFor([&] { return got.count() == 1; }));
  client.join();
  EXPECT_TRUE(sent);
  const auto m = got.at(0).at(0).value<InstanceMessage>();
  EXPECT_EQ(m.kind, "open");
  EXPECT_EQ(m.absolutePaths(), (QStringList{"/home/u/docs/a.zip", "/abs/b.zip", "/home/u/c.zip"}));
  const QString folder = InstanceChannel::runtimeFolder();
  EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
}

TEST(InstanceChannel, APeerOfAnotherUserIsRefusedUnread) {
  InstanceChannel server;
  server.setPeerUidLookup([](int) { return std::optional<uid_t>(::getuid() + 1); });
  ASSERT_TRUE(server.listen());
  QSignalSpy got(&server, &InstanceChannel::messageReceived);
  QSignalSpy refused(&server, &InstanceChannel::peerRefused);
  bool sent = true;
  std::thread client([&] { sent = InstanceChannel::send({"open", "/", {"x.zip"}, {}}, nullptr, 2000); });
  ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
  client.join();
  EXPECT_FALSE(sent);
  EXPECT_EQ(got.count(), 0);
  EXPECT_EQ(refused.at(0).at(0).toUInt(), ::getuid() + 1);
}

TEST(InstanceChannel, MalformedAndOversizedMessagesAreDropped) {
  InstanceChannel server;
  ASSERT_TRUE(server.listen());
  QSignalSpy got(&server, &InstanceChannel::messageReceived);
  const QString path = InstanceChannel::runtimeFolder() + "/quova.sock";
  std::thread client([&] {
    for (const QByteArray& bytes : {QByteArray("not json\n"), QByteArray(R"({"kind":"rm","args":["/"]})" "\n"),
                                    QByteArray(2 << 20, 'x')}) {
      QLocalSocket s;
      s.connectToServer(path);
      if (!s.waitForConnected(2000)) continue;
      s.write(bytes);
      s.waitForBytesWritten(2000);
      s.waitForDisconnected(2000);
    }
  });
  QTest::qWait(100);
  waitFor([&] { return false; }, 1500);
  client.join();
  EXPECT_EQ(got.count(), 0);
}

TEST(InstanceProcesses, ASecondStartHandsItsRequestToTheRunningInstance) {
  const QString work = qvtest::TestRoot() + "/work";
  const QString b = zipIn(work, "b.zip");
  QFile note(work + "/notes.txt");
  note.open(QIODevice::WriteOnly);
  note.write("note");
  note.close();

  QProcess first;
  first.setWorkingDirectory(work);
  first.start(quovaProgram(), {"notes.txt"});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return logText().contains("Dragged and opening: " + work + "/notes.txt"); }))
      << logText().toStdString() << first.readAllStandardError().toStdString();
  EXPECT_FALSE(logText().contains("New document"));  // launched with a file: no empty archive

  // A bare start: the running instance has no archive window, so it makes a new archive.
  QProcess bare;
  bare.setWorkingDirectory(work);
  bare.start(quovaProgram(), {});
  ASSERT_TRUE(bare.waitForFinished(20000));
  EXPECT_EQ(bare.exitCode(), 0) << bare.readAllStandardError().toStdString();
  ASSERT_TRUE(waitFor([&] { return logText().contains("New document"); })) << logText().toStdString();

  // A relative path is resolved against the second start's folder.
  QProcess second;
  second.setWorkingDirectory(work);
  second.start(quovaProgram(), {"b.zip"});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  ASSERT_TRUE(waitFor([&] { return logText().contains("Opening: " + b); })) << logText().toStdString();
  EXPECT_TRUE(logText().contains("Dragged and opening"));  // the second starts left the log alone

  // As root: a process of another user that can reach the socket is refused by its credentials.
  if (::getuid() == 0 && std::system("command -v setpriv >/dev/null && test -x /usr/bin/python3") == 0) {
    const QString folder = InstanceChannel::runtimeFolder();
    const QString sock = folder + "/quova.sock";
    ::chmod(qvtest::TestRoot().toUtf8().constData(), 0711);
    ::chmod((qvtest::TestRoot() + "/run").toUtf8().constData(), 0711);
    ::chmod(folder.toUtf8().constData(), 0711);
    ::chmod(sock.toUtf8().constData(), 0777);
    const QString script = "import socket\ns = socket.socket(socket.AF_UNIX)\ns.connect('" + sock +
                           "')\ntry:\n    s.sendall(b'{\"kind\":\"open\",\"cwd\":\"/\",\"args\":[\"/etc/passwd\"]}\\n')\n"
                           "    print(s.recv(16))\nexcept OSError:\n    print('reset')\n";
    QProcess other;
    other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script});
    ASSERT_TRUE(other.waitForFinished(20000));
    const QByteArray err = other.readAllStandardError();
    EXPECT_EQ(other.exitCode(), 0) << err.toStdString();
    const QByteArray answer = other.readAllStandardOutput().trimmed();
    EXPECT_TRUE(answer == "b''" || answer == "reset") << answer.toStdString();  // closed without an answer
    ASSERT_TRUE(waitFor([&] { return logText().contains("Refused a request from user 65534"); })) << logText().toStdString();
    EXPECT_FALSE(logText().contains("/etc/passwd"));
  }

  first.terminate();  // quits through the quit rules
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

TEST(InstanceProcesses, AStartWithTwoArchivesOpensThoseTwoInOrderAndNoEmptyOne) {
  const QString work = qvtest::TestRoot() + "/work";
  const QString a = zipIn(work, "a.zip"), b = zipIn(work, "b.zip");
  QProcess quova;
  quova.setWorkingDirectory(work);
  quova.start(quovaProgram(), {"a.zip", b});
  ASSERT_TRUE(quova.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return logText().contains("Opening: " + b); })) << logText().toStdString();
  const QString log = logText();
  EXPECT_LT(log.indexOf("Opening: " + a), log.indexOf("Opening: " + b));
  EXPECT_FALSE(log.contains("New document"));
  quova.terminate();
  ASSERT_TRUE(quova.waitForFinished(20000));
  EXPECT_EQ(quova.exitCode(), 0) << quova.readAllStandardError().toStdString();
  // The untitled archives' folder is gone after the quit.
  EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/quova-" + QString::number(::getuid()) + "/QuovaNewZipTempSubFolder"));
}

TEST(InstanceProcesses, ATerminateSignalDuringALoadQuitsOnceTheLoadHasEnded) {
  // A big archive is still loading when the signal comes: no one could answer the busy alert, so the
  // quit waits for the load instead of refusing.
  const QString work = qvtest::TestRoot() + "/work";
  QDir().mkpath(work);
  const QString big = work + "/big.zip";
  ASSERT_EQ(std::system(("python3 -c \"import zipfile\nwith zipfile.ZipFile('" + big +
                         "', 'w') as z:\n  for i in range(6000): z.writestr('d%d/f%d.txt' % (i % 40, i), 'x')\"")
                            .toUtf8()
                            .constData()),
            0);
  QProcess quova;
  quova.setWorkingDirectory(work);
  quova.start(quovaProgram(), {big});
  ASSERT_TRUE(quova.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return logText().contains("Opening: " + big); })) << logText().toStdString();
  quova.terminate();
  ASSERT_TRUE(quova.waitForFinished(20000));
  EXPECT_EQ(quova.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quova.exitCode(), 0) << quova.readAllStandardError().toStdString();
}

TEST(InstanceProcesses, AnUnsafeTemporaryFolderIsRefusedAndTheScriptedPromptAnswered) {
  // Another user's or an open folder under our name in TMPDIR must not be used.
  const QString unsafe = QDir::tempPath() + "/quova-" + QString::number(::getuid());
  ASSERT_TRUE(QDir().mkpath(unsafe));
  ::chmod(unsafe.toUtf8().constData(), 0777);
  const QString script = qvtest::TestRoot() + "/prompts.json";
  const QString promptLog = qvtest::TestRoot() + "/prompts.log";
  QFile s(script);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write(R"([{"kind":"alert","match":"couldn't be created","answer":"OK"}])");
  s.close();
  QProcess quova;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QUOVA_PROMPT_SCRIPT", script);
  env.insert("QUOVA_PROMPT_LOG", promptLog);
  quova.setProcessEnvironment(env);
  quova.start(quovaProgram(), {});
  ASSERT_TRUE(quova.waitForStarted());
  auto promptText = [&] {
    QFile f(promptLog);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  ASSERT_TRUE(waitFor([&] { return promptText().contains("answer: OK"); })) << promptText().toStdString();
  EXPECT_TRUE(promptText().contains("modal alert: The folder"));
  EXPECT_FALSE(promptText().contains("failure"));
  EXPECT_FALSE(QFileInfo::exists(unsafe + "/QuovaNewZipTempSubFolder"));
  // No archive could be made, so no window is left: the program quits by itself.
  ASSERT_TRUE(quova.state() == QProcess::NotRunning || quova.waitForFinished(20000));
  EXPECT_EQ(quova.exitCode(), 0) << quova.readAllStandardError().toStdString();
}
