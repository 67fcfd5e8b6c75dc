// The load operation on real archives: the password loop and its cancel, empty and damaged archives,
// the move of a RAR document opened at a later volume to its first volume (and the names that only
// look like volumes), the automatic open of a lone office document, and the RAR password default.
#include <QLineEdit>

#include "OpsFixture.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"

using namespace quova;

namespace {

// Runs the load operation against real archive files and checks what the operation, the document
// and the scripted prompter hold afterwards. A typical test builds its archive with a command-line
// tool, gives the path to a document through readFromFile, and hands a QXLoadOperation for that
// document to Run. Answers to prompts are queued before Run, because the load asks for them while
// it is running. Sheets and alerts go through the shared prompter, while opened files are seen
// through the hooks of QXOpenOperation.
class LoadOperationTest : public qvops::OperationTest {
 protected:
  // The hooks are static, so they outlive a test. By now the test's locals are gone, and a hook
  // that captured them by reference must not stay installed for the next test.
  void TearDown() override {
    QXOpenOperation::setHooks({});
    OperationTest::TearDown();
  }
  // Only queues the answer; the sheet is filled when the load shows it. The text is captured by
  // value because the lambda runs after this helper has returned. Call it once per expected
  // showing, in the order of the answers.
  void ExpectPasswordSheet(const QString& typed, bool ok) {
    prompter.expect(PromptStep{"dialog", "PasswordSheet", ok ? "accept" : "reject", [typed](QDialog* d) {
                                 static_cast<QXPasswordSheet*>(d)->setPassword(typed);
                               }});
  }
};

TEST_F(LoadOperationTest, AWrongPasswordAsksAgainAndTheRightOneLoads) {
  qvdoc::WriteFile(path("src/secret.txt"), "inside");
  // The -mhe=on switch encrypts the headers too, so even the list of names needs the password and
  // the load has to ask for it.
  Sh("cd src && 7z a -bd -mhe=on -psecret ../locked.7z secret.txt >/dev/null");
  QXZipArchive doc;
  doc.readFromFile(path("locked.7z"), "", nullptr);
  ExpectPasswordSheet("wrong", true);
  ExpectPasswordSheet("secret", true);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  EXPECT_TRUE(load->success());
  // Zero steps left means both answers were used: the wrong one did not end the load, and the
  // right one came from a second showing.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(doc.password(), "secret");
  EXPECT_NE(doc.rootFolder()->entryForPath("secret.txt"), nullptr);
}

TEST_F(LoadOperationTest, CancellingThePasswordSheetEndsTheLoadWithoutAnAlert) {
  qvdoc::WriteFile(path("src/secret.txt"), "inside");
  Sh("cd src && 7z a -bd -mhe=on -psecret ../locked.7z secret.txt >/dev/null");
  QXZipArchive doc;
  doc.readFromFile(path("locked.7z"), "", nullptr);
  auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
  ExpectPasswordSheet("", false);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  load->setDelegate(delegate);
  Run(doc, load);
  EXPECT_FALSE(load->success());
  // A cancelled load is unsuccessful but carries no error, so success() alone does not tell a
  // caller why it ended.
  EXPECT_EQ(load->lastError(), nullptr);
  EXPECT_TRUE(delegate->calls().contains("cancelled"));
  // Any alert would have been an unexpected prompt.
  EXPECT_TRUE(prompter.failures().isEmpty());
}

TEST_F(LoadOperationTest, AZipMadeWithAPasswordLoadsItsDirectoryWithoutOne) {
  qvdoc::WriteFile(path("src/a.txt"), "alpha");
  // Classic zip encryption covers the file data but not the directory, so the names can be listed
  // without a password. No prompt step is queued for that reason.
  Sh("cd src && zip -q -P pw ../p.zip a.txt");
  QXZipArchive doc;
  doc.readFromFile(path("p.zip"), "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  EXPECT_TRUE(load->success());
  ASSERT_NE(doc.rootFolder()->entryForPath("a.txt"), nullptr);
  EXPECT_TRUE(doc.rootFolder()->entryForPath("a.txt")->isEncrypted());
}

TEST_F(LoadOperationTest, AnEmptyArchiveLoadsWithNoAlert) {
  // Closing the new file without adding a member leaves a valid zip that holds just the
  // end-of-directory record.
  Sh("python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  QXZipArchive doc;
  doc.readFromFile(path("empty.zip"), "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  EXPECT_TRUE(load->success());
  EXPECT_TRUE(doc.rootFolder()->children().isEmpty());
  EXPECT_TRUE(prompter.log().isEmpty()) << prompter.log().join("\n").toStdString();
}

TEST_F(LoadOperationTest, ADamagedFileGetsOneAlertAndTheDocumentCloses) {
  qvdoc::WriteFile(path("src/a.txt"), QByteArray(5000, 'a'));
  // A zip keeps its directory at the end. The first 40 bytes hold the 30-byte local header, the
  // 5-byte name a.txt and 5 bytes more, so the directory is lost.
  Sh("cd src && zip -q ../whole.zip a.txt && head -c 40 ../whole.zip > ../cut.zip");
  QXZipArchive doc;
  doc.readFromFile(path("cut.zip"), "", nullptr);
  bool closed = false;
  QObject::connect(&doc, &Document::closed, [&] { closed = true; });
  prompter.expectAlert("Quova", "OK");
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  EXPECT_FALSE(load->success());
  EXPECT_EQ(load->lastError(), nullptr);
  // The wait lets the closed signal arrive after Run has returned.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return closed; }));
  const QStringList log = prompter.log();
  EXPECT_TRUE(log.join("\n").contains("Cannot open file 'cut.zip'. It does not appear to be a valid archive."))
      << log.join("\n").toStdString();
}

TEST_F(LoadOperationTest, FirstVolumeNames) {
  // The digits between ".part" and ".rar" become 1, padded to the same width: part07 gives part01
  // and part123 gives part001. Without digits, with other characters among them, or with more text
  // before the extension, the name stays as it is. Matching ignores case, but the marker is
  // written back in lower case while stem and extension keep theirs, so X.PART3.RAR gives
  // X.part1.RAR.
  const struct {
    const char* name;
    const char* first;
  } cases[] = {
      {"x.part2.rar", "x.part1.rar"},     {"x.part01.rar", "x.part01.rar"},   {"x.part07.rar", "x.part01.rar"},
      {"x.part123.rar", "x.part001.rar"}, {"x.part1.rar", "x.part1.rar"},     {"the.party.rar", "the.party.rar"},
      {"x.part.rar", "x.part.rar"},       {"x.partA2.rar", "x.partA2.rar"},   {"x.part2.more.rar", "x.part2.more.rar"},
      {"X.PART3.RAR", "X.part1.RAR"},     {"x.rar", "x.rar"},                 {"x.part2", "x.part2"},
  };
  for (const auto& c : cases) EXPECT_EQ(QXLoadOperation::firstVolumeName(c.name), c.first) << c.name;
}

TEST_F(LoadOperationTest, ARarVolumeSetOpenedAtALaterVolumeMovesToItsFirst) {
  QV_SKIP_WITHOUT_SHARED_FIXTURE("libarchive/rar/rar5_multiarchive.part01.rar");
  QDir().mkpath(path("set"));
  // Copies part01 to part08 side by side, since the archive's data runs on from one volume to the
  // next. The number is padded to two digits to match the fixture names.
  for (int i = 1; i <= 8; ++i) {
    const QString n = QString("rar5_multiarchive.part%1.rar").arg(i, 2, 10, QChar('0'));
    ASSERT_TRUE(QFile::copy(qvops::SharedFixture("libarchive/rar/" + n), path("set/" + n)));
  }
  QXZipArchive doc;
  doc.readFromFile(path("set/rar5_multiarchive.part03.rar"), "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  EXPECT_TRUE(load->success());
  EXPECT_EQ(doc.archiveName(), path("set/rar5_multiarchive.part01.rar"));
  EXPECT_FALSE(doc.rootFolder()->children().isEmpty());
}

TEST_F(LoadOperationTest, NamesThatOnlyLookLikeVolumesKeepTheirName) {
  QV_SKIP_WITHOUT_SHARED_FIXTURE("libarchive/rar/rar.rar");
  // This folder puts ".part" into the path of a plain a.rar, which must not count as a volume
  // marker.
  QDir().mkpath(path("x.parts"));
  const QString sample = qvops::SharedFixture("libarchive/rar/rar.rar");
  for (const QString& name : {QString("the.party.rar"), QString("x.parts/a.rar"), QString("x.part.rar")}) {
    ASSERT_TRUE(QFile::copy(sample, path(name)));
    QXZipArchive doc;
    doc.readFromFile(path(name), "", nullptr);
    auto load = std::make_shared<QXLoadOperation>(&doc);
    Run(doc, load);
    EXPECT_TRUE(load->success()) << name.toStdString();
    EXPECT_EQ(doc.archiveName(), path(name));
    EXPECT_FALSE(doc.rootFolder()->children().isEmpty()) << name.toStdString();
  }
}

TEST_F(LoadOperationTest, ALoneOfficeDocumentOpensAfterTheLoad) {
  UserDefaults::standard().setBool("prefsAutoOpenSingleZipContent", true);
  QStringList opened;
  QXOpenOperation::Hooks hooks;
  // Records the file instead of passing it to the desktop, and returns true to report that it was
  // opened.
  hooks.openUrl = [&](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  };
  QXOpenOperation::setHooks(hooks);
  // The upper-case extension checks that office documents are recognised whatever the case. The
  // content is plain text, so the choice cannot depend on it.
  qvdoc::WriteFile(path("one/Report.DOCX"), "not really a document");
  qvdoc::WriteFile(path("text/notes.txt"), "notes");
  qvdoc::WriteFile(path("two/Report.docx"), "a");
  qvdoc::WriteFile(path("two/b.docx"), "b");
  Sh("cd one && zip -q ../one.zip Report.DOCX; cd ../text && zip -q ../text.zip notes.txt; "
     "cd ../two && zip -q ../two.zip Report.docx b.docx");
  // Only a single office document opens: one.zip has one, text.zip has a single file of another
  // kind, and two.zip has two office documents.
  const struct {
    const char* archive;
    bool opens;
  } cases[] = {{"one.zip", true}, {"text.zip", false}, {"two.zip", false}};
  for (const auto& c : cases) {
    opened.clear();
    QXZipArchive doc;
    doc.readFromFile(path(c.archive), "", nullptr);
    auto load = std::make_shared<QXLoadOperation>(&doc);
    Run(doc, load);
    ASSERT_TRUE(load->success()) << c.archive;
    ASSERT_EQ(opened.size(), c.opens ? 1 : 0) << c.archive;
    if (c.opens) {
      EXPECT_EQ(QFileInfo(opened.first()).fileName(), "Report.DOCX");
      // Reading the file back shows that the member had been extracted in full by the time the
      // hook got its path.
      QFile f(opened.first());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), "not really a document");
    }
  }
  // A creator that clears the flag skips the open.
  opened.clear();
  QXZipArchive doc;
  doc.readFromFile(path("one.zip"), "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  // The preference is still on and one.zip did open above, so the flag alone accounts for the
  // difference.
  load->setNeedDoAutoOpenOperation(false);
  Run(doc, load);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LoadOperationTest, TheRarPasswordDefaultIsGoneAfterEveryLoad) {
  qvdoc::WriteFile(path("src/a.txt"), "alpha");
  Sh("cd src && zip -q ../a.zip a.txt && head -c 30 ../a.zip > ../bad.zip");
  // One alert is queued for two loads: a.zip must load silently, and bad.zip, cut to its first 30
  // bytes, uses it up.
  prompter.expectAlert("Quova", "OK");
  for (const char* name : {"a.zip", "bad.zip"}) {
    // Set again on each pass, because the load before it should have removed the key. Otherwise
    // the second check would pass without testing the failed load.
    UserDefaults::standard().setObject("CorrectPasswordForRarFile", "pw");
    QXZipArchive doc;
    doc.readFromFile(path(name), "", nullptr);
    Run(doc, std::make_shared<QXLoadOperation>(&doc));
    EXPECT_FALSE(UserDefaults::standard().contains("CorrectPasswordForRarFile")) << name;
  }
}

}  // namespace
