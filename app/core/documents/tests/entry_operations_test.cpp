// The entry operations on real archives, each checked by the peers afterwards: deleting a folder
// with everything below it (and nothing when the password check is refused), a new folder that
// leaves no temporary folder behind (also after a failure, and refusing names that leave the
// temporary folder), renaming (a taken name gets its alert and the rename sheet again; each engine
// code its own alert), showing a bundle's contents, and encrypting with the chosen method.
#include <functional>

#include "OpsFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXAddEmptyFolderOperation.h"
#include "core/documents/QXDeleteOperation.h"
#include "core/documents/QXEncryptOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXForceLoadChildrenOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXRenameOperation.h"
#include "platform/PrivateTempDir.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

// Builds small zip archives with the command-line tools, runs document operations on them through
// a loaded QXZipArchive, and compares the document's tree, the tools' own listing and the
// operation's outcome. The fixture's helpers shell out for names and integrity checks, and flatten
// a tree into sorted strings so that two documents can be compared. Dialogs a test expects have to
// be queued on the prompter before the operation runs. Two tests put a scripted engine in place of
// the real one to return chosen error codes, so a placeholder file on disk is enough for them.
class EntryOperationsTest : public qvops::OperationTest {
 protected:
  // Both peers find the archive sound.
  void ExpectPeersPass(const QString& archive, const QString& password = {}) {
    // Starting at -1 keeps the first check from passing if no exit status is ever stored.
    int status = -1;
    Sh("unzip -tq " + (password.isEmpty() ? QString() : "-P " + password + " ") + archive + " >/dev/null", &status);
    EXPECT_EQ(status, 0) << "unzip -t " << archive.toStdString();
    // A -p switch is passed even without a password, because 7z would otherwise stop at an
    // encrypted entry and ask for one on the terminal.
    Sh("7z t -bd " + (password.isEmpty() ? QString("-p-") : "-p" + password) + " " + archive + " >/dev/null", &status);
    EXPECT_EQ(status, 0) << "7z t " << archive.toStdString();
  }
  // Stored folder entries such as "d/" count as names too. The order is that of the shell's
  // locale, which need not be the order QStringList::sort gives.
  QStringList Names(const QString& archive) {
    return Sh("unzip -Z1 " + archive + " | sort").split('\n', Qt::SkipEmptyParts);
  }
  // Every entry of the document's tree with its sizes, in path order, after the totals.
  static QStringList Tree(QXZipArchive& doc) {
    // The leading "=" sorts before letters, so with the names used here the totals line stays
    // first after the sort below.
    QStringList out{QString("= %1 %2").arg(doc.uncompressedBytes()).arg(doc.compressedBytes())};
    // A std::function rather than auto, because the lambda has to capture itself by reference to
    // recurse into subfolders.
    std::function<void(const QXZipFolder*)> walk = [&](const QXZipFolder* folder) {
      for (const auto& e : folder->children()) {
        out << QString("%1 %2 %3").arg(e->path()).arg(e->uncompressedBytes()).arg(e->compressedBytes());
        if (e->isFolder()) walk(static_cast<const QXZipFolder*>(e.get()));
      }
    };
    walk(doc.rootFolder().get());
    // Sorting takes the order of children out of the comparison, so two trees are equal when
    // paths, sizes and totals agree.
    out.sort();
    return out;
  }
  // Lists files as well as folders, so an empty result means that nothing named ziptemp.* was left
  // in the private temporary directory.
  QStringList TemporaryLeftovers() {
    return QDir(PrivateTempDir::path()).entryList({"ziptemp.*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
  }
};

// dd.txt is there because its name starts like the folder's: matching on "d" instead of "d/" would
// delete it as well. The operation is handed just the folder, so d/y/z.txt has to go by way of its
// parents.
TEST_F(EntryOperationsTest, DeletingAFolderTakesEverythingBelowIt) {
  qvdoc::WriteFile(path("src/d/x.txt"), "x");
  qvdoc::WriteFile(path("src/d/y/z.txt"), "z");
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/dd.txt"), "dd");
  Sh("cd src && zip -qr ../del.zip d a.txt dd.txt");
  QXZipArchive doc;
  Load(doc, path("del.zip"));
  auto op = std::make_shared<QXDeleteOperation>(&doc);
  // entryForPath gives a raw pointer, null for an unknown path, while the operation's list holds
  // shared pointers; shared_from_this joins the ownership the tree already has.
  op->setEntriesToDelete({doc.rootFolder()->entryForPath("d/")->shared_from_this()});
  Run(doc, op);
  EXPECT_EQ(op->lastError(), nullptr);
  EXPECT_EQ(Names("del.zip"), (QStringList{"a.txt", "dd.txt"}));
  EXPECT_EQ(doc.rootFolder()->entryForPath("d/"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("dd.txt"), nullptr);
  ExpectPeersPass("del.zip");
}

// The tree is read again from the engine's records of the file it has just written: they must describe
// it as a fresh load does, through further deletes and an extraction from the same document.
TEST_F(EntryOperationsTest, AfterDeletesTheTreeIsWhatAFreshLoadOfTheFileShows) {
  // The sizes all differ, so an entry paired with another entry's record shows in the tree
  // comparison. For example, m39 goes to f3 (39 % 4) with 100 + 39 * 37 = 1543 bytes.
  for (int i = 0; i < 40; ++i)
    qvdoc::WriteFile(path(QString("src/f%1/m%2.txt").arg(i % 4).arg(i)), QByteArray(100 + i * 37, char('a' + i % 26)));
  qvdoc::WriteFile(path("src/f1/deep/n.txt"), QByteArray(3000, 'n'));
  qvdoc::WriteFile(path("src/f1/deep/o.txt"), QByteArray(700, 'o'));
  qvdoc::WriteFile(path("src/top.txt"), QByteArray(500, 't'));
  Sh("cd src && zip -qr ../many.zip f0 f1 f2 f3 top.txt");
  QXZipArchive doc;
  Load(doc, path("many.zip"));
  // Files alone (at the top, in folders, a folder deeper down), then a folder among them.
  const QList<QStringList> rounds{{"f0/m0.txt", "f1/m5.txt", "f3/m39.txt", "top.txt", "f1/deep/n.txt"},
                                  {"f2/", "f1/m9.txt"}};
  // The second round starts from the tree the first one left, without loading the document again,
  // so a record gone stale after one delete would spoil the next.
  for (const QStringList& round : rounds) {
    EntryList entries;
    for (const QString& p : round) entries << doc.rootFolder()->entryForPath(p)->shared_from_this();
    auto op = std::make_shared<QXDeleteOperation>(&doc);
    op->setEntriesToDelete(entries);
    Run(doc, op);
    EXPECT_EQ(op->lastError(), nullptr);
    // A second document reads the rewritten file from disk and serves as the reference for the
    // tree that was updated in place.
    QXZipArchive fresh;
    Load(fresh, path("many.zip"));
    EXPECT_EQ(Tree(doc), Tree(fresh)) << round.join(' ').toStdString();
    ExpectPeersPass("many.zip");
  }
  // The source has 40 + 3 = 43 files and five folders. Round one takes five files, round two the
  // ten in f2 with their folder and then m9, which leaves 43 - 16 = 27 files beside f0, f1,
  // f1/deep and f3.
  EXPECT_EQ(Names("many.zip").size(), 31);  // 27 files left and the four folders zip -r stored
  QDir().mkpath(path("out"));
  // The document that did the deletes does the extraction too, so its records must still lead to
  // the right data in the rewritten file.
  auto extract = std::make_shared<QXExtractOperation>(&doc);
  extract->setDestinationPath(path("out"));
  Run(doc, extract);
  // Hashes compare contents as well as names. The expected side is the source without the deleted
  // files: top.txt and f2 drop out because find is given just f0, f1 and f3, and sed adds the "./"
  // that the other find prints by itself.
  EXPECT_EQ(Sh("cd out && find . -type f | sort | xargs sha256sum"),
            Sh("cd src && find f0 f1 f3 -type f ! -name m0.txt ! -name m5.txt ! -name m39.txt ! -name m9.txt ! -name n.txt | "
               "sort | sed 's|^|./|' | xargs sha256sum"));
}

// A delete the engine refuses (a split archive cannot be rewritten) leaves the tree, its sizes and
// totals as a fresh load shows them, with nothing marked deleted.
TEST_F(EntryOperationsTest, AFailedDeleteLeavesTheTreeAsTheArchiveIs) {
  // The shell appends $i to 3000, giving files of 30000 to 30005 bytes. Random data does not
  // compress, so the 180015 bytes overflow the 64k part size below and the archive really is
  // split.
  Sh("mkdir -p src/f && for i in 0 1 2 3 4 5; do head -c 3000$i /dev/urandom > src/f/m$i.bin; done");
  qvdoc::WriteFile(path("src/top.txt"), QByteArray(300, 't'));
  Sh("cd src && zip -qr -s 64k ../split.zip f top.txt");
  QXZipArchive doc;
  Load(doc, path("split.zip"));
  const QStringList before = Tree(doc);
  // These shared pointers outlive the operation, so the deleted flag of the entries can be read
  // afterwards whatever the tree did with them.
  const EntryList entries{doc.rootFolder()->entryForPath("f/m2.bin")->shared_from_this(),
                          doc.rootFolder()->entryForPath("top.txt")->shared_from_this()};
  prompter.expectAlert("Fatal error", "OK");
  auto op = std::make_shared<QXDeleteOperation>(&doc);
  op->setEntriesToDelete(entries);
  Run(doc, op);
  ASSERT_NE(op->lastError(), nullptr);
  EXPECT_EQ(Tree(doc), before);
  QXZipArchive fresh;
  Load(fresh, path("split.zip"));
  EXPECT_EQ(Tree(doc), Tree(fresh));
  for (const auto& e : entries) EXPECT_FALSE(e->deleted()) << e->path().toStdString();
}

// Refusing the sheet is a normal outcome, not an error: lastError stays null in both passes, and
// only the archive and the tree tell them apart.
TEST_F(EntryOperationsTest, AnEncryptedEntryIsDeletedOnlyBySomeoneWhoKnowsItsPassword) {
  qvdoc::WriteFile(path("src/s.txt"), "secret");
  qvdoc::WriteFile(path("src/t.txt"), "other");
  Sh("cd src && zip -q -P pw ../enc.zip s.txt t.txt");
  for (bool knows : {false, true}) {
    // An accepted pass rewrites its archive, so both passes work on a copy of their own.
    Sh("cp enc.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    // The step carries the right password in both passes; what differs is how the sheet is closed,
    // so a refusal must win over what was typed.
    prompter.expect(PromptStep{"dialog", "PasswordSheet", knows ? "accept" : "reject",
                               [](QDialog* d) { static_cast<QXPasswordSheet*>(d)->setPassword("pw"); }});
    auto op = std::make_shared<QXDeleteOperation>(&doc);
    op->setEntriesToDelete({doc.rootFolder()->entryForPath("s.txt")->shared_from_this()});
    Run(doc, op);
    EXPECT_EQ(prompter.remaining(), 0u);
    EXPECT_EQ(op->lastError(), nullptr);
    EXPECT_EQ(Names("case.zip"), knows ? QStringList{"t.txt"} : (QStringList{"s.txt", "t.txt"}));
    EXPECT_EQ(doc.rootFolder()->entryForPath("s.txt") == nullptr, knows);
    ExpectPeersPass("case.zip", "pw");
  }
}

// e2/ shares its first letter with the encrypted e/ but holds clear data, so a check by bare
// prefix would ask needlessly. The mixed selection of c.txt and e/ shows that a refusal stops the
// whole delete: the clear c.txt stays as well.
TEST_F(EntryOperationsTest, OnlyEntriesHoldingEncryptedMembersAskForTheirPassword) {
  qvdoc::WriteFile(path("src/c.txt"), "clear");
  qvdoc::WriteFile(path("src/f/x.txt"), "x");
  qvdoc::WriteFile(path("src/e/s.txt"), "secret");
  qvdoc::WriteFile(path("src/e2/t.txt"), "t");
  // Two zip runs make one archive with both kinds of member: the first stores c.txt, f and e2 in
  // the clear, the second adds e and its file with a password.
  Sh("cd src && zip -qr ../mix.zip c.txt f e2 && zip -q -P pw ../mix.zip e e/s.txt");
  struct Case {
    QStringList entries;
    bool asks;
    // Names expected afterwards, in the order QStringList::sort gives: "e/" comes before "e2/"
    // because a slash sorts before a digit.
    QStringList left;
  };
  // The password sheet is refused: whatever asks is not deleted.
  const Case cases[] = {
      {{"c.txt", "f/", "e2/"}, false, {"e/", "e/s.txt"}},
      {{"c.txt", "e/"}, true, {"c.txt", "e/", "e/s.txt", "e2/", "e2/t.txt", "f/", "f/x.txt"}},
      {{"e/s.txt"}, true, {"c.txt", "e/", "e/s.txt", "e2/", "e2/t.txt", "f/", "f/x.txt"}},
  };
  for (const Case& c : cases) {
    Sh("cp mix.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    if (c.asks) prompter.expect(PromptStep{"dialog", "PasswordSheet", "reject", {}});
    EntryList entries;
    for (const QString& p : c.entries) entries << doc.rootFolder()->entryForPath(p)->shared_from_this();
    auto op = std::make_shared<QXDeleteOperation>(&doc);
    op->setEntriesToDelete(entries);
    Run(doc, op);
    EXPECT_EQ(prompter.remaining(), 0u) << c.entries.join(' ').toStdString();
    // Sorted again here because the shell's locale may order slashes and digits differently from
    // the expected lists.
    QStringList names = Names("case.zip");
    names.sort();
    EXPECT_EQ(names, c.left) << c.entries.join(' ').toStdString();
    ExpectPeersPass("case.zip", "pw");
  }
}

TEST_F(EntryOperationsTest, ANewFolderLeavesNoTemporaryFolder) {
  qvdoc::WriteFile(path("src/d/x.txt"), "x");
  Sh("cd src && zip -qr ../nf.zip d");
  QXZipArchive doc;
  Load(doc, path("nf.zip"));
  // The folder is the parent's path with its slash, or empty for the top level: "d/" and "inner"
  // make "d/inner/". Both rows run on the same document, so the second adds to an archive already
  // rewritten once.
  const struct {
    const char* name;
    const char* folder;
    const char* entry;
  } cases[] = {{"New Folder", "", "New Folder/"}, {"inner", "d/", "d/inner/"}};
  for (const auto& c : cases) {
    auto op = std::make_shared<QXAddEmptyFolderOperation>(&doc, c.name);
    op->setFolder(c.folder);
    Run(doc, op);
    EXPECT_TRUE(op->success()) << c.name;
    EXPECT_TRUE(Names("nf.zip").contains(c.entry)) << c.entry;
    EXPECT_NE(doc.rootFolder()->entryForPath(c.entry), nullptr) << c.entry;
    EXPECT_TRUE(TemporaryLeftovers().isEmpty());
  }
  ExpectPeersPass("nf.zip");
  EXPECT_EQ(Names("nf.zip"), (QStringList{"New Folder/", "d/", "d/inner/", "d/x.txt"}));
  // Names that are no single folder name are refused before anything is made.
  for (const char* bad : {"../escape", "a/b", "..", ""}) {
    auto op = std::make_shared<QXAddEmptyFolderOperation>(&doc, bad);
    Run(doc, op);
    EXPECT_FALSE(op->success()) << bad;
  }
  // Seen from a temporary folder inside the private directory, "../escape" would land exactly
  // here.
  EXPECT_FALSE(QFileInfo::exists(PrivateTempDir::path() + "/escape"));
  // Still the four names listed above, so none of the refused names reached the archive.
  EXPECT_EQ(Names("nf.zip").size(), 4);
  EXPECT_TRUE(TemporaryLeftovers().isEmpty());
}

TEST_F(EntryOperationsTest, AFailedNewFolderShowsItsTextAndLeavesNothing) {
  // A borrowed pointer: ownership leaves through the factory's return value, so it is valid only
  // while the document keeps that archive.
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  // The content does not matter, as the scripted engine supplies the archive; the file just has to
  // exist.
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  // Has to come after the document is read, because that is when the factory runs and engine stops
  // being null.
  engine->onCall("addFiles", [](ScriptedArchive&) { return 14; });
  prompter.expectAlert("An error occurred", "OK");
  auto op = std::make_shared<QXAddEmptyFolderOperation>(&doc, "New Folder");
  Run(doc, op);
  // The alert may still be pending when Run returns, so the test waits for the queued step to be
  // used up.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_FALSE(op->success());
  ASSERT_NE(op->lastError(), nullptr);
  EXPECT_EQ(op->lastError()->code(), 14);
  EXPECT_TRUE(QString::fromStdString(op->lastError()->localizedDescription().value_or(""))
                  .startsWith("Error creating folder in archive."));
  EXPECT_TRUE(prompter.log().join("\n").contains("Error creating folder in archive."));
  EXPECT_TRUE(TemporaryLeftovers().isEmpty());
}

TEST_F(EntryOperationsTest, RenamingAFileAndAFolder) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/d/x.txt"), "x");
  Sh("cd src && zip -qr ../rn.zip a.txt d");
  QXZipArchive doc;
  Load(doc, path("rn.zip"));
  // The rows build on each other and must stay in order: the last one moves renamed.txt, made by
  // the first, into e/, made by the second. Folder paths keep their slash on both sides.
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"a.txt", "renamed.txt"}, {"d/", "e/"}, {"renamed.txt", "e/moved.txt"}};
  for (const auto& c : cases) {
    auto op = std::make_shared<QXRenameOperation>(&doc);
    op->setEntryToRename(doc.rootFolder()->entryForPath(c.from)->shared_from_this());
    op->setTheNewPathOfEntry(c.to);
    Run(doc, op);
    EXPECT_EQ(op->lastError(), nullptr) << c.from;
    EXPECT_NE(doc.rootFolder()->entryForPath(c.to), nullptr) << c.to;
    EXPECT_EQ(doc.rootFolder()->entryForPath(c.from), nullptr) << c.from;
    ExpectPeersPass("rn.zip");
  }
  EXPECT_EQ(Names("rn.zip"), (QStringList{"e/", "e/moved.txt", "e/x.txt"}));
  // The file was renamed twice and its archive rewritten each time, so its data is checked as well
  // as its name.
  EXPECT_EQ(Sh("unzip -p rn.zip e/moved.txt"), "a");
}

TEST_F(EntryOperationsTest, ATakenNameGetsItsAlertAndTheRenameSheetAgain) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/b.txt"), "b");
  Sh("cd src && zip -q ../clash.zip a.txt b.txt && cp ../clash.zip ../before.zip");
  QXZipArchive doc;
  auto view = std::make_shared<quova::RecordingArchiveDelegate>();
  doc.setDelegate(view);
  Load(doc, path("clash.zip"));
  prompter.expectAlert("A file with this name already exists", "OK");
  auto op = std::make_shared<QXRenameOperation>(&doc);
  op->setEntryToRename(doc.rootFolder()->entryForPath("a.txt")->shared_from_this());
  // Differs from the existing b.txt in case alone, which still has to count as taken.
  op->setTheNewPathOfEntry("B.TXT");
  Run(doc, op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return view->count("showRenameSheet a.txt") == 1; }));
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("B.TXT"));
  // cmp succeeds only when the files are equal byte for byte, so a refused rename must not have
  // rewritten the archive at all.
  EXPECT_EQ(Sh("cmp -s clash.zip before.zip && echo same"), "same\n");
}

// Codes 256 and 257 are tried on a file and on a folder because the wording depends on the kind of
// entry; 14 stands for a code without a text of its own and gets the general alert.
TEST_F(EntryOperationsTest, EachRenameFailureHasItsAlert) {
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    a->setMembers({{"d/", -1, -1, true}, {"d/f.txt", 1, 1}});
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  qvdoc::WriteFile(path("x.zip"), "x");
  QXZipArchive doc;
  auto view = std::make_shared<quova::RecordingArchiveDelegate>();
  doc.setDelegate(view);
  Load(doc, path("x.zip"));
  const struct {
    int code;
    const char* entry;
    const char* message;
    const char* informative;
  } cases[] = {
      {257, "d/f.txt", "A file with this name already exists", "\"d/g.txt\" is already taken"},
      {257, "d/", "A folder with this name already exists", "\"d/g.txt\" is already taken"},
      {256, "d/f.txt", "The file name is not valid", "\"d/g.txt\" cannot be used as a file name"},
      {256, "d/", "The folder name is not valid", "\"d/g.txt\" cannot be used as a folder name"},
      {14, "d/f.txt", "An error occurred", "The operation could not be completed"},
  };
  for (const auto& c : cases) {
    // Set again for each row. The handler returns the row's code without looking at the request,
    // so one new path can serve for files and folders alike.
    engine->onCall("renameFiles", [&](ScriptedArchive&) { return c.code; });
    prompter.expectAlert(c.message, "OK");
    auto op = std::make_shared<QXRenameOperation>(&doc);
    op->setEntryToRename(doc.rootFolder()->entryForPath(c.entry)->shared_from_this());
    op->setTheNewPathOfEntry("d/g.txt");
    // Counted per row because entries repeat: d/f.txt has three rows, so its sheet count grows
    // from row to row and only the rise by one can be checked.
    const int before = view->count(QString("showRenameSheet ") + c.entry);
    Run(doc, op);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    EXPECT_TRUE(prompter.log().join("\n").contains(c.informative)) << c.code << " " << c.entry;
    // The sheet comes back once the alert is dismissed.
    EXPECT_TRUE(qvdoc::WaitFor([&] { return view->count(QString("showRenameSheet ") + c.entry) == before + 1; }))
        << c.code;
  }
}

// A bundle starts closed: the folder itself is in the tree, but lookups below it give null until
// the operation loads its children.
TEST_F(EntryOperationsTest, PackageContentsListTheBundlesInsides) {
  qvdoc::WriteFile(path("src/App.app/Contents/Info.plist"), "plist");
  qvdoc::WriteFile(path("src/App.app/Contents/MacOS/app"), "binary");
  Sh("cd src && zip -qr ../app.zip App.app");
  QXZipArchive doc;
  Load(doc, path("app.zip"));
  QXZipEntry* bundle = doc.rootFolder()->entryForPath("App.app/");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->isBundle());
  EXPECT_EQ(doc.rootFolder()->entryForPath("App.app/Contents/"), nullptr);
  auto op = std::make_shared<QXForceLoadChildrenOperation>(&doc, "App.app/");
  Run(doc, op);
  EXPECT_NE(doc.rootFolder()->entryForPath("App.app/Contents/"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("App.app/Contents/MacOS/app"), nullptr);
}

TEST_F(EntryOperationsTest, EncryptingUsesTheChosenMethod) {
  qvdoc::WriteFile(path("src/a.txt"), QByteArray(3000, 'a'));
  qvdoc::WriteFile(path("src/d/b.txt"), "bee");
  Sh("cd src && zip -qr ../plain.zip a.txt d");
  const struct {
    int preference;
    const char* method;
    bool unzipReads;  // Info-ZIP's unzip has no AES
  } cases[] = {{0, "AES-256", false}, {1, "AES-128", false}, {2, "ZipCrypto", true}};
  for (const auto& c : cases) {
    // Stored before the operation is made, so the choice is in place whenever the operation reads
    // it.
    UserDefaults::standard().setInteger("prefsEncryptionMethod", c.preference);
    Sh("cp plain.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    auto op = std::make_shared<QXEncryptOperation>(&doc);
    op->setPassword("s3cret");
    Run(doc, op);
    ASSERT_TRUE(op->success()) << (op->lastError() ? op->lastError()->code() : 0);
    // The technical listing names the method entry by entry, so two matches mean that both files
    // were encrypted with it. The third entry, the folder d/, adds none.
    const QString listing = Sh("7z l -slt -p- case.zip");
    EXPECT_EQ(listing.count(c.method), 2) << listing.toStdString();
    EXPECT_TRUE(doc.rootFolder()->entryForPath("a.txt")->isEncrypted());
    int status = -1;
    Sh("7z t -bd -ps3cret case.zip >/dev/null", &status);
    EXPECT_EQ(status, 0) << c.method;
    if (c.unzipReads) {
      ExpectPeersPass("case.zip", "s3cret");
      EXPECT_EQ(Sh("unzip -P s3cret -p case.zip d/b.txt"), "bee");
    } else {
      // The -so switch writes the file's bytes to standard output, so the result is the decrypted
      // content itself.
      EXPECT_EQ(Sh("7z x -so -bd -ps3cret case.zip d/b.txt 2>/dev/null"), "bee");
    }
  }
}

}  // namespace
