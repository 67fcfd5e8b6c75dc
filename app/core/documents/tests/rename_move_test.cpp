// Renaming and moving members through the document on real Zip archives (checked with unzip), the
// refusals of a name already in the target folder with their sheets shown again, the move operation's
// alerts by error code with the tree rebuilt after a failure, the password check and the bundle scan.
#include <sys/stat.h>

#include <QDialog>
#include <QLineEdit>

#include "DocumentFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXMoveOperation.h"
#include "platform/UserDefaults.h"
#include "qvengine/QvArcOptions.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

// Builds small archives with command-line tools, loads them into a document and compares the
// document's tree with what unzip lists after a rename or move. Work reaches the document as
// operations: Load runs the load, OnQueue wraps a lambda in one, and moves have a class of their
// own. A refusal shows up as an alert, which the prompter answers, and as a request for a sheet,
// which the recording delegate counts; both may arrive after the operation has ended, hence the
// waits. For chosen error codes and member lists, EngineHost is given a factory for a
// ScriptedArchive, which must be set before the document loads.
class RenameMoveTest : public qvdoc::EngineDocumentTest {
 protected:
  // Runs work on the document's queue as one operation and waits for it.
  void OnQueue(QXZipArchive& doc, std::function<void(QXZipArchive*)> work) {
    struct Run : QXZipOperation {
      Run(QXZipArchive* a, std::function<void(QXZipArchive*)> w) : QXZipOperation(a), work(std::move(w)) {}
      void operateOnArchive(QXZipArchive* a) override { work(a); }
      std::function<void(QXZipArchive*)> work;
    };
    // Since this waits, the lambdas may capture the caller's locals by reference, and the results
    // can be read as soon as OnQueue returns.
    RunOp(doc, std::make_shared<Run>(&doc, std::move(work)));
  }
  // The tree is filled by the load operation, so entries can be looked up only after this returns.
  void Load(QXZipArchive& doc, const QString& archive) {
    doc.readFromFile(archive, "zip", nullptr);
    doc.setDelegate(delegate);
    RunOp(doc, std::make_shared<QXLoadOperation>(&doc));
  }
  // Answers an owning pointer, so the entry stays alive when the tree changes, or null for a path
  // the tree does not hold. A folder's path ends in a slash, as in "d/".
  EntryPtr Entry(QXZipArchive& doc, const QString& path) {
    QXZipEntry* e = doc.rootFolder()->entryForPath(path);
    return e ? e->shared_from_this() : nullptr;
  }
  // Sorting makes the result independent of the order of members in the archive. The expected
  // lists put upper case first (B.txt before a.txt), which is byte order.
  QStringList Listing(const QString& archive) {
    return qvdoc::Sh(dir.path(), "unzip -Z1 '" + archive + "' | sort").split('\n', Qt::SkipEmptyParts);
  }
  std::shared_ptr<quova::RecordingArchiveDelegate> delegate = std::make_shared<quova::RecordingArchiveDelegate>();
};

TEST_F(RenameMoveTest, RenamingAMemberAndRefusingASiblingsNameInAnyCase) {
  qvdoc::WriteFile(path("src/a.txt"), "aaa");
  qvdoc::WriteFile(path("src/B.txt"), "bee");
  qvdoc::WriteFile(path("src/d/c.txt"), "sea");
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../r.zip a.txt B.txt d");
  QXZipArchive doc;
  Load(doc, path("r.zip"));
  ::chmod(path("r.zip").toUtf8().constData(), 0600);

  // Onto a sibling's name differing only in case: the alert, the rename sheet again, nothing written.
  prompter.expectAlert("A file with this name already exists", "OK");
  // Starts as an error, so the null found afterwards must have come from renameFile. A refused
  // name is thus reported as no error, and the return value alone does not tell a refusal from a
  // rename.
  QvErrorRef refused = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 99);
  EntryPtr a = Entry(doc, "a.txt");
  OnQueue(doc, [&](QXZipArchive* d) { refused = d->renameFile(a, "b.TXT"); });
  EXPECT_EQ(refused, nullptr);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return delegate->count("showRenameSheet a.txt") == 1; }));
  EXPECT_EQ(Listing(path("r.zip")), (QStringList{"B.txt", "a.txt", "d/", "d/c.txt"}));
  EXPECT_TRUE(log.lines().join('\n').contains("rename failed"));

  // The entry's own name in another case is not a clash.
  QvErrorRef error;
  OnQueue(doc, [&](QXZipArchive* d) {
    error = d->renameFile(a, "A.txt");
    // After a successful rename the tree is refreshed by the new path; from then on it answers to
    // A.txt and no longer to a.txt.
    if (!error) d->updateChildrenOf(QStringList{"A.txt"}, false);
  });
  ASSERT_EQ(error, nullptr) << error->code();
  EXPECT_EQ(Listing(path("r.zip")), (QStringList{"A.txt", "B.txt", "d/", "d/c.txt"}));
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p r.zip A.txt"), "aaa");
  EXPECT_EQ(doc.rootFolder()->entryForPath("a.txt"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("A.txt"), nullptr);
  struct stat st {};
  ASSERT_EQ(::stat(path("r.zip").toUtf8().constData(), &st), 0);
  // The 0600 given to the archive before the renames has to survive, so a rewrite that left the
  // file with default permissions would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder's clash names the folder without its slashes.
  prompter.expectAlert("A folder with this name already exists", "OK");
  EntryPtr d = Entry(doc, "d/");
  // What is in the way is the file A.txt, yet the alert speaks of a folder: its wording follows
  // the entry being renamed, not the one holding the name.
  OnQueue(doc, [&](QXZipArchive* doc2) { doc2->renameFile(d, "a.TXT/"); });
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("\"a.TXT\""));
}

TEST_F(RenameMoveTest, TheMoveOperationMovesMembersAndRefusesANameTheTargetHolds) {
  qvdoc::WriteFile(path("src/a.txt"), "aaa");
  qvdoc::WriteFile(path("src/b.txt"), "bee");
  qvdoc::WriteFile(path("src/d/b.txt"), "other bee");
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../m.zip a.txt b.txt d");
  QXZipArchive doc;
  Load(doc, path("m.zip"));

  auto move = std::make_shared<QXMoveOperation>(&doc);
  move->setEntriesToMove({Entry(doc, "a.txt")});
  // The new path is the full one inside the archive, folder included, and not just the target
  // folder.
  move->setTheNewPathOfEntries({"d/a.txt"});
  move->setDelegate(delegate);
  RunOp(doc, move);
  EXPECT_EQ(move->lastError(), nullptr);
  EXPECT_EQ(Listing(path("m.zip")), (QStringList{"b.txt", "d/", "d/a.txt", "d/b.txt"}));
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p m.zip d/a.txt"), "aaa");
  EXPECT_EQ(doc.rootFolder()->entryForPath("a.txt"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("d/a.txt"), nullptr);

  // b.txt into d/, which holds a b.txt: the move alert and the move sheet again; nothing moves.
  prompter.expectAlert("The items could not be moved", "OK");
  auto clash = std::make_shared<QXMoveOperation>(&doc);
  clash->setEntriesToMove({Entry(doc, "b.txt")});
  clash->setTheNewPathOfEntries({"d/b.txt"});
  // This operation gets no delegate of its own, so the request for the move sheet counted below
  // reaches the one Load gave to the document.
  RunOp(doc, clash);
  // A clash that the operation finds itself leaves lastError() null, unlike the codes the engine
  // returns in the next test.
  EXPECT_EQ(clash->lastError(), nullptr);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_EQ(delegate->count("showMoveSheet 1"), 1);
  // The two files named b.txt differ in content, so an overwrite in either direction would show
  // here.
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p m.zip b.txt"), "bee");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p m.zip d/b.txt"), "other bee");
}

TEST_F(RenameMoveTest, TheMoveAlertsByErrorCodeAndTheTreeRebuiltAfterAFailure) {
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    a->setMembers({{"a.txt", 3, 3}, {"d/", 0, 0, true}});
    // The raw pointer is taken before ownership moves to the caller. Each load sets it anew, so it
    // belongs to the document of the current round only.
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  // The members come from the script and not from the file, so its content does not matter.
  qvdoc::WriteFile(path("s.zip"), "x");
  // 29 ends with its alert, while the other three codes bring the move sheet back so the user can
  // choose again; 13 gets the general headline.
  struct Case {
    int code;
    const char* headline;
    const char* informative;
    bool sheetAgain;
  } cases[] = {
      {29, "Warning", "An item of this name is already in the destination.", false},
      {256, "Invalid name", "The file or folder name is invalid. Please choose a different name.", true},
      {257, "The items could not be moved", "The destination folder already holds an item", true},
      {13, "An error occurred", "The operation could not be completed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A new document and recorder each round start the sheet count at 0 and load the scripted
    // members afresh.
    QXZipArchive doc;
    auto recorder = std::make_shared<quova::RecordingArchiveDelegate>();
    doc.readFromFile(path("s.zip"), "zip", nullptr);
    doc.setDelegate(recorder);
    RunOp(doc, std::make_shared<QXLoadOperation>(&doc));
    ASSERT_NE(doc.rootFolder()->entryForPath("a.txt"), nullptr);
    // Can only be scripted after the load, because engine is set when the factory runs. From then
    // on the rename call answers with this round's code.
    engine->onCall("renameFiles", [&](ScriptedArchive&) { return c.code; });
    prompter.expectAlert(c.headline, "OK");
    auto move = std::make_shared<QXMoveOperation>(&doc);
    move->setEntriesToMove({Entry(doc, "a.txt")});
    move->setTheNewPathOfEntries({"d/a.txt"});
    RunOp(doc, move);
    ASSERT_TRUE(move->lastError());
    EXPECT_EQ(move->lastError()->code(), c.code);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    EXPECT_TRUE(prompter.log().join('\n').contains(c.informative)) << prompter.log().join('\n').toStdString();
    // A request that must not come cannot be waited for, so this pause gives a late one time to
    // arrive before the count is compared, with 0 for code 29.
    QTest::qWait(50);
    EXPECT_EQ(recorder->count("showMoveSheet 1"), c.sheetAgain ? 1 : 0);
    // The tree still shows the member where it is, and the new path was looked up again.
    EXPECT_NE(doc.rootFolder()->entryForPath("a.txt"), nullptr);
    EXPECT_TRUE(log.lines().join('\n').contains("move failed"));
  }
}

TEST_F(RenameMoveTest, ThePasswordCheckAndTheBundleScan) {
  qvdoc::WriteFile(path("src/s.txt"), "secret");
  // AES: a wrong password fails its two-byte check; a traditional one-byte check passes one wrong
  // password in 256 and would fail the member's data instead of asking.
  qvdoc::Sh(dir.path(), "cd src && 7z a -bd -tzip -pright -mem=AES256 ../p.zip s.txt >/dev/null");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  // The right password passes; with a wrong one the engine asks through the password sheet, where
  // the right one is typed.
  for (const char* password : {"right", "wrong"}) {
    SCOPED_TRACE(password);
    const bool wrong = QString(password) == "wrong";
    // Only the wrong password may open the sheet, so only that round queues a step for it.
    if (wrong)
      prompter.expect({"dialog", "PasswordSheet", "accept", [](QDialog* d) { d->findChild<QLineEdit*>("password")->setText("right"); }});
    doc.setPassword(password);
    QvArcExtractOptions options;
    options.includeFile("s.txt");
    options.setEncryptionPassword(password);
    QvErrorRef error;
    OnQueue(doc, [&](QXZipArchive* d) { error = d->passwordCheck(options); });
    EXPECT_EQ(error, nullptr) << error->code();
    // Both rounds end without an error, so this is what shows that the sheet was really used: a
    // step still queued would mean the wrong password had passed unasked.
    EXPECT_EQ(prompter.remaining(), 0u);
  }

  // Another format checks nothing.
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""), "7z");
    // The icon beside a.png checks that resources are picked selectively, and Other.app checks
    // that the scan stays inside the folder it is given.
    a->setMembers({{"App.app/", 0, 0, true},
                   {"App.app/Contents/Info.plist", 10, 10},
                   {"App.app/Contents/MacOS/App", 10, 10},
                   {"App.app/Contents/Resources/App.icns", 10, 10},
                   {"App.app/Contents/Resources/a.png", 10, 10},
                   {"App.app/QuickLook/Thumbnail.png", 10, 10},
                   {"Other.app/Contents/Info.plist", 10, 10}});
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  qvdoc::WriteFile(path("b.7z"), "x");
  QXZipArchive seven;
  seven.readFromFile(path("b.7z"), "7z", nullptr);
  RunOp(seven, std::make_shared<QXLoadOperation>(&seven));
  // Starts as an error, so that the null checked later must come from passwordCheck.
  QvErrorRef error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 99);
  EntryList bundle;
  OnQueue(seven, [&](QXZipArchive* d) {
    error = d->passwordCheck(QvArcExtractOptions());
    // The cast gives null if the entry is missing or is not a folder.
    auto* app = dynamic_cast<QXZipFolder*>(d->rootFolder()->entryForPath("App.app/"));
    bundle = d->scanForRequiredBundleFilesIn(app);
  });
  EXPECT_EQ(error, nullptr);
  // A null error could also mean a check that passed, so the engine's calls are searched to show
  // that it was not asked at all.
  const auto calls = engine->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "passwordCheck"), 0);
  QStringList names;
  for (const auto& e : bundle) names << e->path();
  // Of the five files in App.app four are wanted: the property list, the executable, the icon and
  // the Quick Look thumbnail. The order is that of the member list.
  EXPECT_EQ(names, (QStringList{"App.app/Contents/Info.plist", "App.app/Contents/MacOS/App",
                                "App.app/Contents/Resources/App.icns", "App.app/QuickLook/Thumbnail.png"}));
}

}  // namespace
