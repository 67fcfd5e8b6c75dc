// The document itself: its creation paths, the split check on real and scripted part sets, the
// title-bar rename refusing a name that differs only in case, and a document without an engine object.
#include "DocumentFixture.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineHost.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

// EngineHost decides which engine object a document gets, so a test can hand out scripted ones and
// set their part count without real archives.
class ArchiveDocumentTest : public qvdoc::DocumentTest {
 protected:
  // EngineHost::set is static too; the empty values stop later tests from getting scripted engine
  // objects.
  void TearDown() override {
    EngineHost::set({}, {});
    DocumentTest::TearDown();
  }
  // Documents get a scripted engine object reporting the given part count.
  void UseScriptedParts(int64_t parts) {
    // The function runs when a document asks for its engine object, so it must be set before
    // readFromFile. The count is captured by value because this method has returned by then.
    EngineHost::set([parts](const std::optional<std::string>& name, const std::optional<std::string>&) {
      auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
      a->setParts(parts);
      return std::unique_ptr<QvArchive>(std::move(a));
    });
  }
  // The content does not matter: with a scripted engine only the names on disk count.
  void Touch(const QString& name) { qvdoc::WriteFile(path(name), "x"); }
};

// A document has no engine object until it is given a file or a name to create.
TEST_F(ArchiveDocumentTest, AFreshDocumentAndANewArchive) {
  QXZipArchive fresh;
  EXPECT_EQ(fresh.password(), "");
  EXPECT_EQ(fresh.qvArchive(), nullptr);
  EXPECT_FALSE(fresh.isBusy());

  const QString tmpArchive = TemporaryFolders::newArchivesFolder() + "/1700000000000/New.zip";
  QXZipArchive created;
  created.createWithName(tmpArchive, "zip");
  EXPECT_TRUE(created.isNewArchive());
  EXPECT_TRUE(created.isUnsavedTmpArchive());
  EXPECT_EQ(created.type(), "zip");
  // Octal 0644: the owner may read and write, everybody else may only read.
  EXPECT_EQ(created.permissionState(), 0644);
  EXPECT_TRUE(log.lines().contains("QXZipArchive createWithName:" + tmpArchive + " andType:zip"));
  created.awakeFromNib();  // a new archive queues no load
  EXPECT_FALSE(created.isBusy());
}

// The last two cases use the same file and differ only in isCloudFile, so the flag alone decides
// whether the transfer copy loads.
TEST_F(ArchiveDocumentTest, AReplacedFileLoadsAgainUnlessNewOrAnUnclaimedTransferCopy) {
  const QString transfer = TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder/Dropbox/me/1700000000.5/Dropbox";
  ASSERT_TRUE(QDir().mkpath(transfer));
  qvdoc::WriteFile(path("a.txt"), "alpha");
  int status = 0;
  qvdoc::Sh(dir.path(), "zip -q plain.zip a.txt && cp plain.zip '" + transfer + "/copy.zip'", &status);
  ASSERT_EQ(status, 0);
  struct Case {
    QString file;
    bool cloud, loads;
  } cases[] = {
      {path("plain.zip"), false, true},
      {transfer + "/copy.zip", false, false},
      {transfer + "/copy.zip", true, true},
  };
  for (const Case& c : cases) {
    QXZipArchive d;
    d.readFromFile(c.file, "zip", nullptr);
    d.isCloudFile = c.cloud;
    d.updateDownloadFileStatusAction();
    // A case that queues no load is not busy and passes this wait at once; isLoaded then tells the
    // two outcomes apart.
    ASSERT_TRUE(qvdoc::WaitFor([&] { return !d.isBusy(); }));
    EXPECT_EQ(d.isLoaded(), c.loads) << c.file.toStdString() << " cloud " << c.cloud;
  }
  QDir(TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder").removeRecursively();

  // A new archive loads nothing.
  QXZipArchive created;
  created.createWithName(TemporaryFolders::newArchivesFolder() + "/1700000000001/New.zip", "zip");
  created.updateDownloadFileStatusAction();
  EXPECT_FALSE(created.isBusy());
}

TEST_F(ArchiveDocumentTest, SplitSetsOfZipAreRecognisedFromTheirSiblings) {
  // A real split set: the engine reports its parts and the .z01 sibling decides.
  int status = 0;
  // Random bytes do not compress, which makes the number of parts certain: 300000 bytes in pieces
  // of 65536 need five files, s.z01 to s.z04 and s.zip last.
  qvdoc::Sh(dir.path(), "mkdir -p src && head -c 300000 /dev/urandom > src/big.bin && cd src && zip -q -s 64k ../s.zip big.bin", &status);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(QFile::exists(path("s.z01")));
  QXZipArchive real;
  real.readFromFile(path("s.zip"), "zip", nullptr);
  ASSERT_NE(real.qvArchive(), nullptr);
  QvErrorRef error = real.loadAllFiles();
  ASSERT_FALSE(error) << error->code();
  EXPECT_TRUE(real.spansMultipleFiles());
  EXPECT_TRUE(real.isSplit());

  // The sibling must carry a number that fits the count: b.z05 is beyond 3 parts, f.120 is within
  // 150, and c.z has no number. It may follow the full name, as in e.zip.z02, but G.z01 does not
  // belong to g.zip. The 7z set needs no sibling.
  struct Case {
    const char* archive;
    int64_t parts;
    QStringList siblings;
    bool split;
  } cases[] = {
      {"a.zip", 3, {"a.z01"}, true},  {"b.zip", 3, {"b.z05"}, false}, {"c.zipx", 3, {"c.z"}, false},
      {"d.7z", 2, {}, true},          {"e.zip", 3, {"e.zip.z02"}, true}, {"f.zip", 150, {"f.120"}, true},
      {"g.zip", 3, {"G.z01"}, false},
  };
  for (const auto& c : cases) {
    UseScriptedParts(c.parts);
    Touch(c.archive);
    for (const QString& s : c.siblings) Touch(s);
    QXZipArchive doc;
    doc.readFromFile(path(c.archive), {}, nullptr);
    EXPECT_EQ(doc.isSplit(), c.split) << c.archive;
  }
  // One part decides nothing: the check runs again once the parts are known.
  UseScriptedParts(1);
  Touch("h.zip");
  Touch("h.z01");
  QXZipArchive one;
  one.readFromFile(path("h.zip"), {}, nullptr);
  EXPECT_FALSE(one.isSplit());
  // The cast holds because the function set above made this object. The same document answers
  // differently once the count changes, so an earlier "no" must not be remembered.
  static_cast<ScriptedArchive*>(one.qvArchive())->setParts(3);
  EXPECT_TRUE(one.isSplit());
}

// OTHER.zip and other.zip would be one file on a disk that ignores case, so the rename is refused
// before anything moves.
TEST_F(ArchiveDocumentTest, ATitleBarRenameOntoANameDifferingInCaseIsRefused) {
  Touch("Report.zip");
  Touch("other.zip");
  QXZipArchive doc;
  doc.readFromFile(path("Report.zip"), "zip", nullptr);
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  doc.setDelegate(delegate);
  prompter.expectAlert("A file with this name already exists", "OK");
  bool completed = false;
  doc.moveToPath(path("OTHER.zip"), [&](const QString&) { completed = true; });
  // A refused rename does not call the completion; the delegate is asked to show the rename panel
  // again instead.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(QFile::exists(path("Report.zip")));
  EXPECT_EQ(delegate->calls(), QStringList{"reDoPresentPanelToRenameZipArchive"});
  EXPECT_TRUE(log.lines().last().endsWith("rename failed"));
  EXPECT_EQ(prompter.remaining(), 0u);

  // Its own name in another case is no clash.
  QString error = "unset";
  // The text starts as "unset", so an empty one proves that the completion ran and reported no
  // error.
  doc.moveToPath(path("REPORT.zip"), [&](const QString& e) { error = e; });
  EXPECT_EQ(error, "");
  EXPECT_TRUE(QFile::exists(path("REPORT.zip")));
  EXPECT_EQ(doc.filePath(), path("REPORT.zip"));
  EXPECT_EQ(doc.archiveName(), path("REPORT.zip"));
  EXPECT_TRUE(delegate->calls().contains("updatePathBar"));
}

// Reading a file that is no archive succeeds but leaves the document without an engine object. The
// calls must then return an error with code 2 and not reach through the null pointer.
TEST_F(ArchiveDocumentTest, WithoutAnEngineObjectEveryCallAnswersNotSupported) {
  Touch("plain.txt");
  QXZipArchive doc;
  EXPECT_TRUE(doc.readFromFile(path("plain.txt"), {}, nullptr));
  EXPECT_EQ(doc.qvArchive(), nullptr);
  EXPECT_FALSE(doc.isLoaded());
  EXPECT_EQ(doc.itemCount(), 0);
  const QvErrorRef errors[] = {doc.loadAllFiles(), doc.addFiles({path("plain.txt")}, {}, {}), doc.deleteFiles({}),
                               doc.extractFiles({}, dir.path()), doc.testFiles(0), doc.encryptArchive()};
  for (const auto& e : errors) {
    // A null reference means success, so this must stop the test before the code is read from it.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), 2);
  }
}

}  // namespace

namespace {

// The texts come from a lookup that the hooks install for the whole process, so no document is
// needed.
TEST(EngineHooks, TheEngineTakesItsErrorTextsFromOurTable) {
  quova::installEngineHooks();
  const auto abort = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 8);
  ASSERT_TRUE(abort->localizedDescription());
  EXPECT_EQ(*abort->localizedDescription(), "The operation was cancelled.");
  // A code the table does not know gives no text at all, not an empty one.
  EXPECT_FALSE(QvArchive::errorWithDomain(kQvEngineArchiveDomain, 12345)->localizedDescription());
  // The values are strings and are taken in order, whatever the placeholder: %d gets "2", then
  // each %@ the next name.
  EXPECT_EQ(quova::formatString("part %d of %@ or %@", {"2", "a.z02", "a.zip"}), "part 2 of a.z02 or a.zip");
  // Takes the lookup out again so that tests running later do not depend on this one.
  QvErrorDescription::setLookup({});
}

}  // namespace
