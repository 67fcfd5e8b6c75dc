// The extract operation: whole archives from zip, 7z and a RAR fixture come out as their peers
// extract them; existing bundles are asked about once by their root; Stop ends silently; the finished
// block runs once; cancelling removes a destination of empty folders only; code 5003 makes the
// document forget its password.
#include <unistd.h>

#include "OpsFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

// Each test lays out files under path(), packs them with command-line tools or a script, loads the
// result into a QXZipArchive and runs a QXExtractOperation on it through Run. What happened is
// then judged from the tree on disk, the questions recorded by the delegate and the log of the
// prompter. Extract and ExtractAnsweringOneAlert carry the common route; tests that must set
// entries, context or a finished block first build the operation by hand. The cancelling test
// never runs its operations, and the last test puts a scripted engine behind the document so that
// chosen result codes come back.
class ExtractOperationTest : public qvops::OperationTest {
 protected:
  // Creates the destination before the run and hands back the operation afterwards, so callers can
  // read success() and lastError() from it. The operation gets the address of doc, which therefore
  // has to stay alive in the caller.
  std::shared_ptr<QXExtractOperation> Extract(QXZipArchive& doc, const QString& to,
                                              std::shared_ptr<QXZipOperationDelegate> delegate = nullptr) {
    QDir().mkpath(to);
    auto op = std::make_shared<QXExtractOperation>(&doc);
    op->setDestinationPath(to);
    if (delegate) op->setDelegate(delegate);
    Run(doc, op);
    return op;
  }
  // Loads the archive and extracts it into `to`, answering the one alert the run is to show; what the
  // prompter was shown meanwhile.
  QString ExtractAnsweringOneAlert(const QString& archive, const QString& to) {
    QXZipArchive doc;
    Load(doc, archive);
    prompter.expectAlert("", "OK");
    // Taken after Load, so its size is the offset at which the lines of the extraction itself
    // begin.
    const QStringList before = prompter.log();
    Extract(doc, to);
    // The alert may be answered only after Run has returned; reading the log before that could
    // miss its text.
    EXPECT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    return prompter.log().mid(before.size()).join('\n');
  }
  void MakeTree() {
    qvdoc::WriteFile(path("src/tree/a.txt"), "alpha\n");
    // 70004 bytes whose last four differ from the rest, so losing or misplacing the end changes
    // the hash.
    qvdoc::WriteFile(path("src/tree/deep/er/b.bin"), QByteArray(70000, '\x5a') + QByteArray("tail"));
    qvdoc::WriteFile(path("src/tree/deep/c with space.txt"), "spaced");
    qvdoc::WriteFile(path("src/tree/.hidden"), "h");
    // TreeHashes lists folders as well as files, so a folder without members takes part in the
    // comparison.
    QDir().mkpath(path("src/tree/empty"));
  }
};

TEST_F(ExtractOperationTest, WholeArchivesComeOutAsThePeersExtractThem) {
  QV_SKIP_WITHOUT_SHARED_FIXTURE("libarchive/rar/rar5_multiple_files.rar");
  MakeTree();
  // The same tree packed by two different writers, which gives the reader two independently made
  // zips.
  Sh("cd src && zip -qr ../r.zip tree && 7z a -bd -tzip ../s.zip tree >/dev/null");
  ASSERT_TRUE(QFile::copy(qvops::SharedFixture("libarchive/rar/rar5_multiple_files.rar"), path("m.rar")));
  // Each peer command unpacks into peer/ plus the archive's name, mirroring the ours/ folder used
  // in the loop.
  const struct {
    const char* archive;
    const char* peer;
  } cases[] = {{"r.zip", "mkdir -p peer && unzip -q r.zip -d peer/r.zip"},
               {"s.zip", "7z x -bd -y -opeer/s.zip s.zip >/dev/null"},
               {"m.rar", "mkdir -p peer/m.rar && bsdtar -xf m.rar -C peer/m.rar"}};
  for (const auto& c : cases) {
    // Starts as a failure, so a status that is never filled in cannot pass for success.
    int status = -1;
    Sh(c.peer, &status);
    ASSERT_EQ(status, 0) << c.peer;
    QXZipArchive doc;
    Load(doc, path(c.archive));
    auto op = Extract(doc, path(QString("ours/") + c.archive));
    EXPECT_TRUE(op->success()) << c.archive;
    const auto ours = qvops::TreeHashes(path(QString("ours/") + c.archive));
    // Two empty trees would compare equal, so the comparison below means something only when ours
    // holds entries.
    EXPECT_FALSE(ours.empty()) << c.archive;
    EXPECT_EQ(ours, qvops::TreeHashes(path(QString("peer/") + c.archive))) << c.archive;
  }
}

TEST_F(ExtractOperationTest, AnExistingBundleIsAskedAboutOnceByItsRoot) {
  qvdoc::WriteFile(path("src/Tool.app/Contents/Info.plist"), "plist");
  qvdoc::WriteFile(path("src/Tool.app/Contents/MacOS/tool"), "binary");
  qvdoc::WriteFile(path("src/Tool.app/Contents/Resources/a.icns"), "icon");
  qvdoc::WriteFile(path("src/plain.txt"), "plain");
  qvdoc::WriteFile(path("src/Other.app/Contents/Info.plist"), "other");
  Sh("cd src && zip -qr ../b.zip Tool.app plain.txt Other.app");
  QXZipArchive doc;
  Load(doc, path("b.zip"));
  // This first run fills the destination; without it the second run would find nothing to ask
  // about.
  ASSERT_TRUE(Extract(doc, path("out"))->success());
  // "changed" differs from every archived text, so the final content tells a kept file from a
  // replaced one.
  qvdoc::WriteFile(path("out/Tool.app/Contents/Info.plist"), "changed");
  qvdoc::WriteFile(path("out/plain.txt"), "changed");
  qvdoc::WriteFile(path("out/Other.app/Contents/Info.plist"), "changed");

  // Answers are used up in the order of the questions, which here follows the order of the names
  // given to zip.
  auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
  delegate->answer(1);  // keep Tool.app
  delegate->answer(0);  // replace plain.txt
  delegate->answer(0);  // replace Other.app
  auto op = Extract(doc, path("out"), delegate);
  EXPECT_TRUE(op->success());
  const QStringList asked = delegate->callsStartingWith("replace ");
  // The archive holds five files, three of them in Tool.app, yet only three questions come: one
  // for each bundle and one for plain.txt. The assertion also guards the indexing below.
  ASSERT_EQ(asked.size(), 3) << asked.join("\n").toStdString();
  EXPECT_TRUE(asked[0].endsWith("Tool.app/")) << asked[0].toStdString();
  EXPECT_TRUE(asked[1].endsWith("plain.txt")) << asked[1].toStdString();
  EXPECT_TRUE(asked[2].endsWith("Other.app/")) << asked[2].toStdString();
  // A file that cannot be opened reads as empty, which equals none of the expected texts.
  auto read = [&](const QString& p) {
    QFile f(path(p));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  };
  EXPECT_EQ(read("out/Tool.app/Contents/Info.plist"), "changed");
  EXPECT_EQ(read("out/plain.txt"), "plain");
  EXPECT_EQ(read("out/Other.app/Contents/Info.plist"), "other");
}

TEST_F(ExtractOperationTest, StopEndsWithoutAnAlertAndTheFinishedBlockRunsOnce) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/b.txt"), "b");
  Sh("cd src && zip -q ../s.zip a.txt b.txt");
  QXZipArchive doc;
  Load(doc, path("s.zip"));
  ASSERT_TRUE(Extract(doc, path("out"))->success());
  auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
  // The only answer queued, although a.txt and b.txt both exist already: the run has to end at the
  // first question.
  delegate->answer(5);
  QDir().mkpath(path("out"));
  // Built without Extract because the context and the finished block have to be in place before
  // the run.
  auto op = std::make_shared<QXExtractOperation>(&doc);
  op->setDestinationPath(path("out"));
  op->setDelegate(delegate);
  op->setContextInfo("context");
  int blocks = 0;
  op->setFinishedBlock([&](QXExtractOperation* o) {
    ++blocks;
    EXPECT_EQ(o->contextInfo().toString(), "context");
  });
  Run(doc, op);
  EXPECT_FALSE(op->success());
  // A stopped run is unsuccessful but carries no error, which sets it apart from a failed one.
  EXPECT_EQ(op->lastError(), nullptr);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(delegate->callsStartingWith("replace ").size(), 1);
  EXPECT_TRUE(prompter.failures().isEmpty());  // no alert was shown
}

TEST_F(ExtractOperationTest, ChosenEntriesLandUnderTheirNamesAndAreMarkedDecrypted) {
  qvdoc::WriteFile(path("src/d/e/one.txt"), "one");
  qvdoc::WriteFile(path("src/d/two.txt"), "two");
  qvdoc::WriteFile(path("src/three.txt"), "three");
  Sh("cd src && zip -qr -P pw ../p.zip d three.txt");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  // The members were encrypted with this password; it is set before the run so that extraction can
  // use it.
  doc.setPassword("pw");
  EntryPtr two = doc.rootFolder()->entryForPath("d/two.txt")->shared_from_this();
  EntryPtr e = doc.rootFolder()->entryForPath("d/e/")->shared_from_this();
  // Not among the chosen entries; it shows that the decrypted mark is not spread over the whole
  // archive.
  EntryPtr three = doc.rootFolder()->entryForPath("three.txt")->shared_from_this();
  auto op = std::make_shared<QXExtractOperation>(&doc);
  op->setEntriesToExtract({two, e});
  QDir().mkpath(path("out"));
  op->setDestinationPath(path("out"));
  op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success()) << (op->lastError() ? op->lastError()->code() : 0);
  EXPECT_TRUE(two->isDecrypted());
  EXPECT_FALSE(three->isDecrypted());
  QStringList names;
  for (const auto& [name, hash] : qvops::TreeHashes(path("out"))) names << name;
  // Chosen entries lose their parent path: d/two.txt lands as two.txt and d/e/one.txt as
  // e/one.txt, with no d folder. The list is compared in the order TreeHashes yields it.
  EXPECT_EQ(names, (QStringList{"e/", "e/one.txt", "two.txt"}));
}

TEST_F(ExtractOperationTest, CancellingRemovesADestinationOfEmptyFoldersOnly) {
  QDir().mkpath(path("empty/a/b/c"));
  // A folder with a hidden name still counts as empty and must not keep the destination alive.
  QDir().mkpath(path("empty/d/.hidden"));
  // A dangling link is no file, but it keeps its folder from being removed.
  QDir().mkpath(path("linked/a"));
  ASSERT_EQ(::symlink("/nonexistent/target", path("linked/a/dangling").toLocal8Bit().constData()), 0);
  QDir().mkpath(path("full/a/b"));
  qvdoc::WriteFile(path("full/a/b/written.txt"), "x");
  QDir().mkpath(path("full/z"));
  QXZipArchive doc;
  for (const char* name : {"empty", "full", "linked"}) {
    auto op = std::make_shared<QXExtractOperation>(&doc);
    op->setDestinationPath(path(name));
    op->setRemoveEmptyDirectories(true);
    // The operation was never run, and the checks follow without waiting, so cancel() itself has
    // to do the removing before it returns.
    op->cancel();
    EXPECT_TRUE(op->isCancelled());
  }
  EXPECT_FALSE(QFileInfo::exists(path("empty")));
  EXPECT_TRUE(QFileInfo::exists(path("full/a/b/written.txt")));
  EXPECT_TRUE(QFileInfo::exists(path("linked/a")));
  // The folder that could not be removed is reported in the log by its path instead of being
  // passed over silently.
  EXPECT_TRUE(log.lines().join('\n').contains("Could not remove directory: " + path("linked/a")));
  // Without the flag nothing is removed.
  QDir().mkpath(path("kept/a"));
  auto op = std::make_shared<QXExtractOperation>(&doc);
  op->setDestinationPath(path("kept"));
  op->cancel();
  EXPECT_TRUE(QFileInfo::exists(path("kept/a")));
}

// Many members climbing out: the one warning names the first ten and counts the others.
TEST_F(ExtractOperationTest, ManyMembersClimbingOutGiveOneShortWarning) {
  Sh("python3 -c \"import zipfile, tarfile, io\n"
     "with zipfile.ZipFile('many.zip', 'w') as z:\n"
     "    z.writestr('good.txt', 'good\\n')\n"
     "    [z.writestr('../up%d' % i, 'evil') for i in range(25)]\n"
     "with tarfile.open('many.tar', 'w') as t:\n"
     "    for n in ['good.txt'] + ['../up%d' % i for i in range(25)]:\n"
     "        d = b'good\\n' if n == 'good.txt' else b'evil'; i = tarfile.TarInfo(n); i.size = len(d); t.addfile(i, io.BytesIO(d))\"");
  for (const char* archive : {"many.zip", "many.tar"}) {
    SCOPED_TRACE(archive);
    // The target sits one level below a folder of its own, so a member named ../up0 would land in
    // m/many.zip, where the listing below would show it beside out.
    const QString to = path(QString("m/") + archive + "/out");
    const QString shown = ExtractAnsweringOneAlert(path(archive), to);
    EXPECT_EQ(shown.count("alert:"), 1) << shown.toStdString();
    EXPECT_LE(shown.count("../up"), 10) << shown.toStdString();
    EXPECT_TRUE(shown.contains("../up0")) << shown.toStdString();
    // 25 climbing members less the ten that may be named leaves 15.
    EXPECT_TRUE(shown.contains("15 more members were skipped")) << shown.toStdString();
    EXPECT_EQ(qvdoc::Sh(to, "cat good.txt"), "good\n");
    EXPECT_EQ(QDir(path(QString("m/") + archive)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
}

// A member named "../x" is skipped with a warning that names it; the others are extracted and nothing is
// written beside the target. Zip from python3, tar from bsdtar.
TEST_F(ExtractOperationTest, AMemberClimbingOutOfTheTargetIsSkippedAndTheOthersExtracted) {
  Sh("python3 -c \"import zipfile\n"
     "with zipfile.ZipFile('up.zip', 'w') as z:\n"
     "    z.writestr('good.txt', 'good\\n'); z.writestr('../x', 'evil\\n'); z.writestr('sub/ok.txt', 'ok\\n')\"");
  qvdoc::WriteFile(path("src/good.txt"), "good\n");
  qvdoc::WriteFile(path("src/sub/ok.txt"), "ok\n");
  // Has to exist while bsdtar packs it as ../x from inside src; it is removed again once the tar
  // is made.
  qvdoc::WriteFile(path("x"), "evil\n");
  Sh("cd src && bsdtar -cf ../up.tar good.txt ../x sub/ok.txt");
  // Makes sure the tar really stores the climbing name; had bsdtar shortened it, the tar round
  // would prove nothing.
  ASSERT_TRUE(Sh("bsdtar -tf up.tar").contains("../x"));
  ASSERT_TRUE(QFile::remove(path("x")));
  for (const char* archive : {"up.zip", "up.tar"}) {
    SCOPED_TRACE(archive);
    const QString to = path(QString("t/") + archive + "/out");
    const QString shown = ExtractAnsweringOneAlert(path(archive), to);
    // One warning, the run's own, whether the format reports the skip itself or only logs it.
    EXPECT_TRUE(shown.contains("alert: Warning | ")) << shown.toStdString();
    // The stem matches both "skipped" and "skipping".
    EXPECT_TRUE(shown.contains("skipp")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("../x")) << shown.toStdString();
    EXPECT_EQ(shown.count("alert:"), 1) << shown.toStdString();
    EXPECT_FALSE(shown.contains("cancelled")) << shown.toStdString();
    // src holds the same two files with the same bytes as the good members of both archives, so it
    // serves as the expected tree.
    EXPECT_EQ(qvops::TreeHashes(to), qvops::TreeHashes(path("src")));
    EXPECT_FALSE(QFileInfo::exists(path(QString("t/") + archive + "/x")));
    EXPECT_EQ(QDir(path(QString("t/") + archive)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"out"});
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
}

TEST_F(ExtractOperationTest, Code5003MakesTheDocumentForgetItsPassword) {
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    // Ownership goes to the caller of the factory; the raw pointer is kept only to script the
    // engine while the document holds it.
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  // The content is no real zip: the scripted engine stands in for the reader.
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  ASSERT_NE(engine, nullptr);
  // 5003 clears the password and alerts, 34 alerts but keeps it, and 8 does neither, although the
  // run still counts as unsuccessful.
  const struct {
    int code;
    bool forgets;
    bool alert;
  } cases[] = {{5003, true, true}, {34, false, true}, {8, false, false}};
  for (const auto& c : cases) {
    engine->onCall("extractFiles", [&](ScriptedArchive&) { return c.code; });
    // Set again in each round because the 5003 round leaves it empty.
    doc.setPassword("remembered");
    if (c.alert) prompter.expectAlert("An error occurred", "OK");
    auto op = Extract(doc, path("out"));
    EXPECT_FALSE(op->success());
    EXPECT_EQ(doc.password().isEmpty(), c.forgets) << c.code;
    EXPECT_EQ(op->lastError() != nullptr, c.alert) << c.code;
    // Lets the alert be answered before the next round queues its own; with none expected this
    // passes at once.
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  }
}

}  // namespace
