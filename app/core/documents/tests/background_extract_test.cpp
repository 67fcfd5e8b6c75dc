// Background extraction and opening: the operation extracts through an engine object of its own and
// leaves the document's untouched; an extraction that leaves nothing is the open failure 2032; a name
// ending in a blank is found without it; deleted entries are skipped; the clean-up leaves only the
// copies marked to keep; a backup-job file goes to the job runner; cancelling a 7z extraction lets it
// finish while a Zip extraction stops; a password failure makes the document forget its password.
#include "OpsFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXBackgroundExtractOperation.h"
#include "core/documents/QXBundlePreviewOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXOpenOperation.h"
#include "platform/PrivateTempDir.h"
#include "qvengine/QvArchiveFactory.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

EntryPtr MakeEntry(const QString& path) {
  auto e = std::make_shared<QXZipEntry>(QvFileDetails::fileDetails());
  e->setPath(path);
  return e;
}

// A preview-like extraction: no paths, each entry in its own folder, nothing opened.
class PreviewExtraction : public QXBackgroundExtractOperation {
 public:
  PreviewExtraction(QXZipArchive* archive, ExtractEntryList entries)
      : QXBackgroundExtractOperation(archive), entries_(std::move(entries)) {}
  ExtractEntryList filesToExtract() override { return entries_; }
  void didExtractFileFromEntry(const ExtractEntryPtr& e) override { extracted << e->path; }
  void extractionFailedForEntry(const ExtractEntryPtr& e, const QvErrorRef& error) override {
    QXBackgroundExtractOperation::extractionFailedForEntry(e, error);
    failed << e->path;
  }
  QStringList extracted, failed;

 private:
  ExtractEntryList entries_;
};

class BackgroundExtractTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    QXOpenOperation::Hooks hooks;
    hooks.openUrl = [this](const QUrl& url) {
      std::lock_guard lock(mutex);
      opened << url.toLocalFile();
      return true;
    };
    hooks.runBackup = [this](const QString& path, bool show, const QString& source) {
      std::lock_guard lock(mutex);
      jobs << QString("%1 %2 %3").arg(QFileInfo(path).fileName()).arg(show).arg(source);
    };
    QXOpenOperation::setHooks(hooks);
  }
  void TearDown() override {
    QXOpenOperation::setHooks({});
    OperationTest::TearDown();
  }
  // The document gets a scripted engine object; later objects are real ones, unless scripted is set.
  // Later scripted objects are set up by setup before the operation gets them.
  void UseScriptedDocumentEngine(bool scriptedSecond = false, std::function<void(ScriptedArchive&)> setup = {}) {
    EngineHost::set([this, scriptedSecond, setup](const std::optional<std::string>& name,
                                                  const std::optional<std::string>& type) -> std::unique_ptr<QvArchive> {
      std::lock_guard lock(mutex);
      if (engines.empty() || scriptedSecond) {
        auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
        if (!engines.empty() && setup) setup(*a);
        engines.push_back(a.get());
        return a;
      }
      return QvArchiveFactory::archiveWithName(name, type);
    });
  }
  QString Read(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  std::mutex mutex;
  QStringList opened, jobs;
  std::vector<ScriptedArchive*> engines;
};

TEST_F(BackgroundExtractTest, OpeningExtractsThroughItsOwnEngineObject) {
  qvdoc::WriteFile(path("src/d/report.txt"), "the report");
  qvdoc::WriteFile(path("src/top.txt"), "top");
  Sh("cd src && zip -qr ../o.zip d top.txt");
  UseScriptedDocumentEngine();
  QXZipArchive doc;
  doc.readFromFile(path("o.zip"), "", nullptr);
  ASSERT_EQ(engines.size(), 1u);
  auto op = std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry("d/report.txt"), MakeEntry("top.txt")});
  Run(doc, op);
  EXPECT_TRUE(op->success());
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(Read(opened[0]), "the report");
  EXPECT_EQ(Read(opened[1]), "top");
  EXPECT_TRUE(opened[0].startsWith(PrivateTempDir::path() + "/qvQL."));
  EXPECT_EQ(QFileInfo(opened[0]).path(), QFileInfo(opened[1]).path() + "/d");  // one folder for the operation
  // The document's own object was not asked to load or extract anything.
  for (const std::string& call : engines[0]->calls()) EXPECT_NE(call, "extractFiles");
  EXPECT_FALSE(engines[0]->loaded());
  EXPECT_NE(op->extractArchive(), doc.qvArchive());
  // The copies stay for the applications that opened them.
  EXPECT_TRUE(QFileInfo::exists(opened[0]));
}

TEST_F(BackgroundExtractTest, AnExtractionThatLeavesNothingIsTheOpenFailure) {
  UseScriptedDocumentEngine(true);
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  prompter.expectAlert("An error occurred", "OK");
  auto op = std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry("a.txt")});
  Run(doc, op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  ASSERT_NE(op->lastError(), nullptr);
  EXPECT_EQ(op->lastError()->code(), 2032);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(prompter.log().join("\n").contains("The file could not be found after it was extracted."));
}

TEST_F(BackgroundExtractTest, ANameEndingInABlankIsFoundWithoutIt) {
  std::shared_ptr<QXOpenOperation> op;
  // The double writes what a file system that drops trailing blanks would: "note", beside another file.
  UseScriptedDocumentEngine(true, [&](ScriptedArchive& a) {
    a.onCall("extractFiles", [&](ScriptedArchive&) {
      const QString root = op->currentOperateEntry()->extractToRoot;
      qvdoc::WriteFile(root + "/note", "noted");
      qvdoc::WriteFile(root + "/other", "other");
      return 0;
    });
  });
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  op = std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry("note ")});
  Run(doc, op);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), "note");
  EXPECT_EQ(Read(opened[0]), "noted");
  EXPECT_EQ(op->lastError(), nullptr);
}

TEST_F(BackgroundExtractTest, DeletedEntriesAreSkippedAndTheCleanUpKeepsOnlyWhatIsMarked) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/f/b.txt"), "b");
  qvdoc::WriteFile(path("src/f/c.txt"), "c");
  qvdoc::WriteFile(path("src/gone.txt"), "g");
  Sh("cd src && zip -qr ../c.zip a.txt f gone.txt");
  QXZipArchive doc;
  doc.readFromFile(path("c.zip"), "", nullptr);
  Run(doc, std::make_shared<QXLoadOperation>(&doc));
  ExtractEntryList entries;
  for (const char* p : {"a.txt", "f/", "gone.txt"}) {
    auto e = std::make_shared<QXExtractEntry>();
    e->archiveEntry = doc.rootFolder()->entryForPath(p)->shared_from_this();
    e->path = p;
    e->isFolder = e->archiveEntry->isFolder();
    entries << e;
  }
  entries[0]->shouldKeep = true;
  entries[2]->archiveEntry->setDeleted(true);
  auto op = std::make_shared<PreviewExtraction>(&doc, entries);
  Run(doc, op);
  EXPECT_EQ(op->extracted, (QStringList{"a.txt", "f/"}));
  EXPECT_TRUE(op->failed.isEmpty());
  EXPECT_TRUE(entries[2]->extractedToURL.isEmpty());
  EXPECT_TRUE(log.lines().join('\n').contains("\t skipping because it's deleted"));
  EXPECT_EQ(Read(entries[0]->extractedToURL.toLocalFile()), "a");
  EXPECT_EQ(Read(entries[1]->extractedToURL.toLocalFile() + "/b.txt"), "b");
  EXPECT_NE(entries[0]->extractToRoot, entries[1]->extractToRoot);  // one folder per entry
  op->releaseTemporaryFiles();
  EXPECT_TRUE(QFileInfo::exists(entries[0]->extractedToURL.toLocalFile()));
  EXPECT_FALSE(QFileInfo::exists(entries[1]->extractToRoot));
  EXPECT_FALSE(QFileInfo::exists(entries[2]->extractToRoot));
  QStringList left;
  for (const auto& [name, hash] : qvops::TreeHashes(PrivateTempDir::path()))
    if (!hash.isEmpty()) left << name;
  EXPECT_EQ(left, QStringList{QDir(PrivateTempDir::path()).relativeFilePath(entries[0]->extractedToURL.toLocalFile())});
}

TEST_F(BackgroundExtractTest, ABackupJobFileGoesToTheJobRunner) {
  qvdoc::WriteFile(path("src/nightly.qjf"), "<job/>");
  Sh("cd src && zip -q ../j.zip nightly.qjf");
  QXZipArchive doc;
  doc.readFromFile(path("j.zip"), "", nullptr);
  Run(doc, std::make_shared<QXLoadOperation>(&doc));
  auto op = std::make_shared<QXOpenOperation>(&doc, doc.rootFolder()->children());
  Run(doc, op);
  EXPECT_EQ(jobs, QStringList{"nightly.qjf 1 QvContextMenu"});
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BackgroundExtractTest, CancellingLetsA7zExtractionFinishAndStopsAZipOne) {
  Sh("mkdir -p src && echo a > src/a.txt && cd src && 7z a -bd ../s.7z a.txt >/dev/null && zip -q ../s.zip a.txt");
  for (const char* name : {"s.7z", "s.zip"}) {
    engines.clear();
    UseScriptedDocumentEngine(true, [](ScriptedArchive& a) { a.holdCall("extractFiles"); });
    QXZipArchive doc;
    doc.readFromFile(path(name), "", nullptr);
    auto op = std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry("a.txt")});
    doc.performOperation(op);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return engines.size() == 2; }));
    // Waited for with the event loop running: the call's start message hops to the main thread.
    ASSERT_TRUE(qvdoc::WaitFor([&] {
      const auto calls = engines[1]->calls();
      return std::find(calls.begin(), calls.end(), "extractFiles") != calls.end();
    }));
    QTest::qWait(20);
    op->cancel();
    const bool sevenZip = QString(name).endsWith("7z");
    EXPECT_EQ(engines[1]->abortCount(), sevenZip ? 0 : 1) << name;
    // The finished 7z extraction wrote nothing (a double), which is the open failure; the aborted
    // Zip extraction ends with the user abort, which shows nothing.
    if (sevenZip) prompter.expectAlert("An error occurred", "OK");
    if (sevenZip) engines[1]->release("extractFiles");
    ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    QTest::qWait(50);
    EXPECT_TRUE(op->isCancelled());
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.log().join("\n").toStdString();
}

TEST_F(BackgroundExtractTest, APasswordFailureMakesTheDocumentForgetItsPassword) {
  std::atomic<int> code{0};
  UseScriptedDocumentEngine(true, [&](ScriptedArchive& a) {
    a.onCall("extractFiles", [&](ScriptedArchive&) { return code.load(); });
  });
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  for (int c : {34, 5003, 1011, 12}) {
    code = c;
    doc.setPassword("remembered");
    prompter.expectAlert("An error occurred", "OK");
    Run(doc, std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry("a.txt")}));
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    EXPECT_EQ(doc.password().isEmpty(), c != 12) << c;
  }
}

}  // namespace

TEST_F(BackgroundExtractTest, AMemberThatClimbsMakesNothingOutsideThePrivateRoot) {
  // The bundle's thumbnail member climbs out of the bundle, out of the copies' folder and beyond.
  const QString climbing = "Evil.app/thumbs/../../../../../../escW/t.jpg";
  Sh("python3 -c \"import zipfile; z=zipfile.ZipFile('evil.zip','w'); "
     "z.writestr('Evil.app/Contents/Info.plist','<plist/>'); "
     "z.writestr('" + climbing + "','jpg'); z.close()\"");
  const QString root = PrivateTempDir::path();
  ASSERT_FALSE(root.isEmpty());
  // Every folder from the private root's parent up to "/" that the climbing name could reach.
  QStringList above;
  for (QDir d(QFileInfo(root).absolutePath());;) {
    above << d.absolutePath();
    if (!d.cdUp()) break;
  }
  const auto escapes = [&] {
    QStringList found;
    for (const QString& a : above)
      if (QFileInfo::exists(a + "/escW")) found << a + "/escW";
    return found;
  };
  ASSERT_EQ(escapes(), QStringList{});

  QXZipArchive doc;
  Load(doc, path("evil.zip"));
  EntryPtr bundle;
  for (const EntryPtr& child : doc.rootFolder()->children())
    if (child->filename().startsWith("Evil")) bundle = child;
  ASSERT_TRUE(bundle && bundle->isBundle());
  // The bundle's icon (which runs by itself when a window shows the bundle) and opening the member.
  const std::vector<std::pair<const char*, std::shared_ptr<QXBackgroundExtractOperation>>> runs = {
      {"bundle icon", std::make_shared<QXBundlePreviewOperation>(&doc, bundle)},
      {"open", std::make_shared<QXOpenOperation>(&doc, EntryList{MakeEntry(climbing)})},
  };
  for (const auto& [what, op] : runs) {
    SCOPED_TRACE(what);
    // Opening shows the run's one warning of the skipped member, naming it; the icon stays silent.
    const bool opening = std::string(what) == "open";
    if (opening) prompter.expectAlert("Warning", "OK");
    Run(doc, op);
    if (opening) {
      ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
      EXPECT_TRUE(prompter.log().join("\n").contains("escW/t.jpg")) << prompter.log().join("\n").toStdString();
    }
    EXPECT_EQ(escapes(), QStringList{});
    // What the run made lies below the private root; the climbing member, by its safe name.
    for (const ExtractEntryPtr& e : op->filesToExtract()) {
      EXPECT_TRUE(e->extractToRoot.startsWith(root + "/")) << e->extractToRoot.toStdString();
      if (e->extractedToURL.isEmpty()) continue;
      const QString at = QDir::cleanPath(e->extractedToURL.toLocalFile());
      EXPECT_TRUE(at.startsWith(QDir::cleanPath(e->extractToRoot) + "/")) << at.toStdString();
    }
  }
  for (const QString& e : escapes()) QDir(e).removeRecursively();  // a failed run leaves nothing behind
  if (!opened.isEmpty()) {
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.value(0).endsWith("/escW/t.jpg")) << opened.value(0).toStdString();
    EXPECT_EQ(Read(opened.value(0)), "jpg");
  }
}
