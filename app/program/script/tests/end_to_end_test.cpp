// `quova --script` end to end: a running instance driven by the client against Info-ZIP and 7z, the
// password kept out of argv, the log and error texts, the exit codes and texts, and the headless
// instance that a command starts when none runs.
#include <QRegularExpression>

#include "program/script/tests/ScriptProcesses.h"
#include "testsupport/QtPrinters.h"

using namespace qvscript;

namespace {

using ScriptEndToEnd = ScriptWorkTest;

}  // namespace

TEST_F(ScriptEndToEnd, AnInfoZipArchiveExtractsAsUnzipDoesAndIsDeletedOnlyAfterSuccess) {
  Instance quova(work + "/instance");
  ASSERT_EQ(Sh(work, "zip -qr t.zip src && unzip -q t.zip -d ref && echo ok").trimmed(), "ok");
  const ScriptRun open = Script(work, {"open-quietly", "t.zip"});
  ASSERT_EQ(open.code, 0) << open.err.toStdString();
  EXPECT_EQ(open.out, DocId(open) + "\t" + work + "/t.zip\n");

  // Without a successful scripted extraction the archive stays.
  EXPECT_EQ(Script(work, {"delete-file", "t.zip"}).code, 0);
  EXPECT_TRUE(QFileInfo::exists(work + "/t.zip"));

  const ScriptRun extract = Script(work, {"extract", "--document", DocId(open), "--Destination", "out", "--wait"});
  ASSERT_EQ(extract.code, 0) << extract.err.toStdString();
  EXPECT_EQ(extract.out, "");
  EXPECT_EQ(TreeOf(work + "/out"), TreeOf(work + "/ref"));

  const ScriptRun del = Script(work, {"delete-file", work + "/t.zip"});
  EXPECT_EQ(del.code, 0) << del.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(work + "/t.zip"));
  EXPECT_EQ(Script(work, {"delete-file", "t.zip"}).code, 0);  // no file: nothing happens

  // A failed scripted extraction marks its archive NO: a damaged copy is kept.
  ASSERT_EQ(Sh(work, "zip -qr whole.zip src && head -c 300 whole.zip > bad.zip && echo ok").trimmed(), "ok");
  const ScriptRun failed = Script(work, {"extract", "--archive", "bad.zip", "--Destination", "badout", "--wait"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_TRUE(failed.err.startsWith("error ")) << failed.err.toStdString();
  EXPECT_EQ(Script(work, {"delete-file", "bad.zip"}).code, 0);
  EXPECT_TRUE(QFileInfo::exists(work + "/bad.zip"));
}

TEST_F(ScriptEndToEnd, ACreatedArchiveWithAPasswordFromStdinPasses7zAndGivesTheSourcesBack) {
  Instance quova(work + "/instance");
  const ScriptRun create = Script(work, {"create", "--Location", "new.zip"});
  ASSERT_EQ(create.code, 0) << create.err.toStdString();
  const QString doc = DocId(create);
  ASSERT_TRUE(doc.startsWith("doc:"));
  const ScriptRun add = Script(work, {"add-file", "--document", doc, "--TheFile", "src/a.txt", "--TheFile", "src/sub",
                                "--Password", "-", "--wait"},
                         "pa55 w0rd\n");
  ASSERT_EQ(add.code, 0) << add.err.toStdString();
  int status = -1;
  const QString test = Sh(work, "7z t -p'pa55 w0rd' new.zip", &status);
  EXPECT_EQ(status, 0) << test.toStdString();
  Sh(work, "7z t -pwrong new.zip", &status);
  EXPECT_NE(status, 0);  // it is encrypted
  ASSERT_EQ(Sh(work, "7z x -y -p'pa55 w0rd' -ox7 new.zip >/dev/null && echo ok").trimmed(), "ok");
  EXPECT_EQ(TreeOf(work + "/x7"), Sh(work + "/src", "find a.txt sub -type f | LC_ALL=C sort | while read f; do "
                                                     "printf './%s: ' \"$f\"; cat \"$f\"; echo; done"));

  // The password is nowhere but on the socket: not in the log, the prompts or the instance's errors.
  EXPECT_FALSE(LogText().contains("pa55")) << LogText().toStdString();
  EXPECT_FALSE(quova.prompts().contains("pa55"));
  EXPECT_FALSE(quova.stderrText().contains("pa55"));

  // An archive made by 7z a -tzip extracts to what 7z x gives.
  ASSERT_EQ(Sh(work, "7z a -tzip -bd seven.zip src >/dev/null && 7z x -y -oref7 seven.zip >/dev/null && echo ok").trimmed(), "ok");
  const ScriptRun x = Script(work, {"extract", "--archive", "seven.zip", "--Destination", "mine7", "--wait"});
  ASSERT_EQ(x.code, 0) << x.err.toStdString();
  EXPECT_EQ(TreeOf(work + "/mine7"), TreeOf(work + "/ref7"));

  // A wrong password fails the waited extraction with its error, and the text holds no password.
  const ScriptRun wrong = Script(work, {"extract", "--archive", "new.zip", "--Destination", "wrongout", "--Password", "-",
                                  "--wait"},
                           "not-it\n");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_FALSE(wrong.err.contains("not-it")) << wrong.err.toStdString();
}

TEST_F(ScriptEndToEnd, ExitCodesAndTexts) {
  // A password in argv exits 2 and runs nothing: not even a headless instance starts.
  ScriptRun r = Script(work, {"add-file", "--archive", "x.zip", "--TheFile", "src", "--Password", "secret"});
  EXPECT_EQ(r.code, 2);
  EXPECT_FALSE(r.err.contains("secret"));
  EXPECT_FALSE(QFileInfo::exists(quova::QXLogger::defaultPath()));
  EXPECT_EQ(Script(work, {"frobnicate"}).code, 2);
  EXPECT_EQ(Script(work, {"create", "--Colour", "red"}).code, 2);

  Instance quova(work + "/instance");
  r = Script(work, {"email-files"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error 0: No file was given (TheFile).\n");
  EXPECT_EQ(r.out, "");

  ASSERT_EQ(Sh(work, "7z a -t7z -bd s.7z src >/dev/null && echo ok").trimmed(), "ok");
  r = Script(work, {"add-file", "--archive", "s.7z", "--TheFile", "src/a.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error -54: \"s.7z\" cannot be changed: Quova reads 7z archives but does not write them.\n");

  r = Script(work, {"extract", "--document", "doc:99"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.startsWith("error 0: There is no document doc:99")) << r.err.toStdString();

  r = Script(work, {"get-file-extension", "a/b.tar.gz"});
  EXPECT_EQ(r.out, "gz\n");
  r = Script(work, {"get-file-folder", "a/b.tar.gz"});
  EXPECT_EQ(r.out, work + "/a\n");
  r = Script(work, {"recent-documents"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");

  EXPECT_EQ(Script(work, {"quit"}).code, 0);
  ASSERT_TRUE(quova.process().waitForFinished(30000));
  EXPECT_EQ(quova.process().exitCode(), 0);
}

TEST_F(ScriptEndToEnd, AHeadlessInstanceRunsTheCommandAndQuitsWithItsStatus) {
  ScriptRun r = Script(work, {"get-file-name", "some/where/archive.tar.gz"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "archive.tar\n");
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());  // it has quit

  // A command that exists to show a dialog is refused.
  r = Script(work, {"choose-file"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error 0: \"choose-file\" needs a running quova\n");

  // It stays while its extraction runs and answers with the outcome.
  ASSERT_EQ(Sh(work, "zip -qr h.zip src && unzip -q h.zip -d refh && echo ok").trimmed(), "ok");
  r = Script(work, {"extract", "--archive", "h.zip", "--wait"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(TreeOf(work + "/h"), TreeOf(work + "/refh"));  // no Destination: a folder named after it

  // Its prompts get their cancel answers: the replace question stops the second extraction.
  r = Script(work, {"extract", "--archive", "h.zip", "--wait"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("ReplaceWindow") || r.err.contains("already exists")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("error 0: The operation did not complete.")) << r.err.toStdString();
}

// A one-shot command answers as a command-line tool: with usage statistics on, it starts no web engine
// for their page and asks no cloud tool anything, prints nothing on standard error and ends once its
// work is done. Stand-ins for rclone and the web engine's helper process note any start.
TEST_F(ScriptEndToEnd, AOneShotStartsNoWebEngineAndNoCloudToolAndPrintsNothingElse) {
  Write(QDir::homePath() + "/.config/Quova/Quova.ini",
        "[General]\nfirstUseAskMeNextTime=false\nprefsShowWelcomeOnStart=false\nQuovaSchedulerBackend=crontab\n"
        "QuovaCrontabCommand=/bin/false\nQuovaSystemctlCommand=/bin/false\nAnalyticsDoNotSend=false\n");
  const QString bin = work + "/bin";
  for (const char* tool : {"rclone", "QtWebEngineProcess"}) {
    Write(bin + "/" + tool, QString("#!/bin/sh\necho \"$@\" >> '%1/%2.ran'\nexit 1\n").arg(work, tool).toUtf8());
    QFile::setPermissions(bin + "/" + tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ASSERT_EQ(Sh(work, "zip -qr h.zip src && unzip -q h.zip -d refh && echo ok").trimmed(), "ok");
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toUtf8() + path);
  qputenv("QTWEBENGINEPROCESS_PATH", (bin + "/QtWebEngineProcess").toUtf8());
  const ScriptRun r = Script(work, {"extract", "--archive", "h.zip", "--Destination", "out"});
  const ScriptRun opened = Script(work, {"open-quietly", "h.zip"});
  qputenv("PATH", path);
  qunsetenv("QTWEBENGINEPROCESS_PATH");
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(TreeOf(work + "/out"), TreeOf(work + "/refh"));
  EXPECT_EQ(opened.code, 0) << opened.err.toStdString();
  EXPECT_EQ(opened.err, "");
  EXPECT_FALSE(QFileInfo::exists(work + "/rclone.ran")) << Sh(work, "cat rclone.ran").toStdString();
  EXPECT_FALSE(QFileInfo::exists(work + "/QtWebEngineProcess.ran"));
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
}

// `quova`, `quova --script open-quietly docs.zip`, `quova docs.zip`: the running instance shows the
// archive in a window and stays (it used to close its untitled window and end with none).
TEST_F(ScriptEndToEnd, AnArchiveAScriptOpenedWithoutAWindowOpensInOneAndTheInstanceStays) {
  Instance quova(work + "/instance");
  ASSERT_EQ(Sh(work, "zip -qr docs.zip src && echo ok").trimmed(), "ok");
  const ScriptRun open = Script(work, {"open-quietly", "docs.zip"});
  ASSERT_EQ(open.code, 0) << open.err.toStdString();
  QProcess shown;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  shown.setProcessEnvironment(env);
  shown.setWorkingDirectory(work);
  shown.start(QuovaProgram(), {"docs.zip"});
  ASSERT_TRUE(shown.waitForFinished(30000));
  EXPECT_EQ(shown.exitCode(), 0) << shown.readAllStandardError().toStdString();
  QTest::qWait(2000);
  EXPECT_EQ(quova.process().state(), QProcess::Running) << quova.stderrText().toStdString();
  EXPECT_TRUE(quova::InstanceChannel::instanceReachable());
  // The archive is still the one open: a script finds it by its path.
  const ScriptRun close = Script(work, {"close", "--archive", "docs.zip"});
  EXPECT_EQ(close.code, 0) << close.err.toStdString();
}

// A one-shot add has no one to show its summary to: it prints nothing on standard error and logs no
// summary (the summary's own text is the assembled application's test).
TEST_F(ScriptEndToEnd, AOneShotAddShowsNoSummary) {
  Write(work + "/tiny.txt", "hi\n");
  const ScriptRun create = Script(work, {"create", "--Location", "grown.zip"});
  ASSERT_EQ(create.code, 0) << create.err.toStdString();
  const ScriptRun add = Script(work, {"add-file", "--archive", "grown.zip", "--TheFile", "tiny.txt", "--wait"});
  ASSERT_EQ(add.code, 0) << add.err.toStdString();
  EXPECT_EQ(add.err, "");
  EXPECT_FALSE(LogText().contains("QXAddCompleteController")) << LogText().toStdString();
  EXPECT_EQ(Sh(work, "unzip -Z1 grown.zip").trimmed(), "tiny.txt");
}

TEST_F(ScriptEndToEnd, NoReachableOrStartableInstanceExits3) {
  // The runtime folder and the temporary folder are both open to others: no instance can listen.
  const QString open = qvtest::TestRoot() + "/open";
  QDir().mkpath(open);
  ::chmod(open.toUtf8().constData(), 0777);
  const QString unsafe = QDir::tempPath() + "/quova-" + QString::number(::getuid());
  ASSERT_TRUE(QDir().mkpath(unsafe));
  ::chmod(unsafe.toUtf8().constData(), 0777);
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", open.toUtf8());
  const ScriptRun r = Script(work, {"recent-documents"});
  // Taking a path apart needs no instance: it is answered all the same.
  const ScriptRun name = Script(work, {"get-file-name", "sub/a.tar.gz"});
  qputenv("XDG_RUNTIME_DIR", before);
  EXPECT_EQ(r.code, 3) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(name.code, 0) << name.err.toStdString();
  EXPECT_EQ(name.out, "a.tar\n");
  EXPECT_EQ(name.err, "");
}
