// The window's add and extract actions over real archives made by zip and python3: the name check,
// the filter step (what it keeps out, what it cannot copy, Stop), empty folders, destinations in the
// archive, moving the sources to the Trash, extraction into a folder, the progress of transfers and
// the follow-ups and prompts of finished operations.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QSignalSpy>
#include <typeinfo>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXUpdateFilesOperation.h"
#include "core/window/MoveAfterAdd.h"
#include "core/window/tests/ControllerRig.h"
#include "platform/Workspace.h"
#include "ui/window/WindowOperationPrompts.h"

using namespace quova;
using qvwin::Rig;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Runs the window's add, extract and finish steps against a small real archive, then checks what
// reached the disk. A test usually builds a Rig, calls open() to make and load base.zip, acts
// through r.vc, and calls idle() before it looks at anything. Results are read from outside the
// document: member names from the zip file, calls from r.c, alerts from the prompter. Alerts a
// test foresees are scripted before the action that raises them. Filters and the trash check are
// shared by the process, so a test that needs them sets them itself.
class AddActionsTest : public qvwin::WindowTest {
 protected:
  // The trash check is static state, so one left by a test would go on answering in the next. It
  // is cleared before the base class takes its own part down.
  void TearDown() override {
    Workspace::setTrashCheckForTests({});
    WindowTest::TearDown();
  }
  // base.zip with one member, loaded into the rig's document before its controller is set up.
  void open(Rig& r) {
    // zip runs inside seed/, so the member is stored as plain "seed.txt" with no folder before it.
    // Tests rely on that name both in names() and in r.at("seed.txt").
    WriteFile(path("seed/seed.txt"), "seed");
    Sh(path("seed"), "zip -q ../base.zip seed.txt");
    Load(r.doc, path("base.zip"));
    r.setUp();
  }
  // A timeout here is a fatal failure for this helper alone: ASSERT returns from idle(), and the
  // calling test carries on with its next line. The extra turns of the event loop deliver what was
  // posted as the document became free.
  void idle(Rig& r) {
    ASSERT_TRUE(WaitFor([&] { return !r.doc.isBusy(); }, 120000));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  QStringList names() { return unzipNames(path("base.zip")); }
  // Puts a filter that lets everything through at index 0, so the ones passed in start at index 1.
  // With two filters in "more", valid indices are 0 to 2. The list goes to the shared defaults,
  // the choice of index to this rig's action pane.
  void useFilters(const QVariantList& more, qint64 index, Rig& r) {
    QVariantList filters{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}}};
    filters << more;
    UserDefaults::standard().setObject("Filter", filters);
    r.c->actionPane.selectFilterIndex = index;
  }
  static QVariantMap filter(const QStringList& include, const QStringList& exclude) {
    return {{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
  }
  // Matches by the start of the name, so "qvFO." finds any folder such as qvFO.abc. Tests use it
  // after an add to show that the filter step has removed its working folder.
  QStringList temporaryFolders(const QString& prefix) {
    return QDir(TemporaryFolders::directory()).entryList({prefix + "*"}, QDir::Dirs);
  }
  // Depends on XDG_DATA_HOME being set for the test run. Trashed items lie under "files" by their
  // own names, which is how the tests find them.
  QString trashFolder() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files"; }
};

TEST_F(AddActionsTest, TheNameCheckRefusesWhatAnArchiveCannotHold) {
  struct Case {
    const char* make;  // a file, or a folder when it ends in "/"
    const char* add;
    // 0 lets the source through, 1 refuses a folder's name and 2 refuses a file's name. A star in
    // the file's own name passes (n3), but the same file under a folder "d*?" gives 1, so the
    // folders above a source count too. Folders are searched all the way down, hidden ones
    // included (n5, n7).
    int result;
  } cases[] = {
      {"n1/a:b/", "n1/a:b", 1},         {"n2/x\\y", "n2/x\\y", 2},          {"n3/*.txt", "n3/*.txt", 0},
      {"d*?/*.txt", "d*?/*.txt", 1},    {"n4/in/c:d/", "n4/in", 1},         {"n5/in/deep/x\\y", "n5/in", 2},
      {"n6/plain/a.txt", "n6/plain", 0}, {"n7/.hidden:x/", "n7", 1},
  };
  Rig r;
  open(r);
  for (const Case& c : cases) {
    const QString made = path(c.make);
    if (made.endsWith('/')) QDir().mkpath(made);
    else WriteFile(made, "x");
    EXPECT_EQ(int(r.vc->canAddFolderAndFiles({path(c.add)})), c.result) << c.add;
  }
  // The refusals stop the add with their texts; nothing is queued.
  prompter.expectAlert("Add Failed", "OK");
  // Both refused sources still exist from the loop above, so it is their names and not a missing
  // file that stops the add.
  r.vc->addFilesToArchive({path("n1/a:b")}, path("n1"), {}, 0);
  prompter.expectAlert("Add Failed", "OK");
  r.vc->addFilesToArchive({path("n2/x\\y")}, path("n2"), {}, 0);
  // Checked without waiting: the refusal has to come within the call itself, before an operation
  // could start.
  EXPECT_FALSE(r.doc.isBusy());
  const QStringList log = prompter.log().filter("Add Failed");
  // The size is asserted first because log[0] and log[1] are read next. They follow the order of
  // the two calls: the folder's refusal, then the file's.
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log[0].contains("folders containing any of the following characters: \\ / : * ?")) << log[0].toStdString();
  EXPECT_TRUE(log[1].contains("files containing character: \\")) << log[1].toStdString();
  EXPECT_EQ(names(), QStringList{"seed.txt"});
}

TEST_F(AddActionsTest, AnEmptyFolderIsAddedAtOnceWithoutPasswordOrEvent) {
  Rig r;
  open(r);
  r.c->actionPane.needEncrypt = true;
  int sheets = 0;
  // Counts the request and supplies no password, so the add that asks for one goes no further than
  // the sheet.
  r.vc->beginEncryptionPasswordSheet = [&](QXZipArchive*, const QStringList&, const QString&, int) { ++sheets; };
  QDir().mkpath(path("src/empty"));
  r.vc->addFilesFromFilePane({path("src/empty")}, 0);
  idle(r);
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(r.c->count("track "), 0);
  // The trailing slash is how a zip names a folder entry; without it this would be a file called
  // "empty".
  EXPECT_TRUE(names().contains("empty/"));
  // A file with encryption on and no password yet asks the sheet and sends the event.
  WriteFile(path("src/f.txt"), "f");
  r.vc->addFilesFromFilePane({path("src/f.txt")}, 0);
  // No idle() is needed before this: the sheet is asked for inside the add call.
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(r.c->count("track feature.file-add AddSource=FilesPane"), 1);
}

TEST_F(AddActionsTest, TheNamedFilterKeepsFilesOutAndAFilterOfNothingAddsNothing) {
  Rig r;
  open(r);
  WriteFile(path("src/d/a.txt"), "a");
  WriteFile(path("src/d/c.tmp"), "c");
  WriteFile(path("src/b.txt"), "b");
  // Index 1 leaves out *.tmp and index 2 leaves out everything. The test starts with 1 and
  // switches to 2 below without writing the filters again, so the index must be read afresh at
  // each add.
  useFilters({filter({"*.*"}, {"*.tmp"}), filter({"*.*"}, {"*.*"})}, 1, r);
  r.vc->addFilesToArchive({path("src/d"), path("src/b.txt")}, path("src"), {}, 0);
  idle(r);
  QStringList got = names();
  got.sort();
  // Of the folder d only c.tmp is missing; the folder keeps its own entry "d/" and its other file.
  EXPECT_EQ(got, (QStringList{"b.txt", "d/", "d/a.txt", "seed.txt"}));
  EXPECT_TRUE(temporaryFolders("qvFO.").isEmpty());

  r.c->actionPane.selectFilterIndex = 2;
  prompter.expectAlert("No files were found for this operation - Nothing to do.", "OK");
  WriteFile(path("src/e.txt"), "e");
  r.vc->addFilesToArchive({path("src/e.txt")}, path("src"), {}, 0);
  idle(r);
  // The alert may come a little after the document stops being busy, so it is waited for
  // separately.
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_FALSE(names().contains("e.txt"));
  // value(0) gives an empty string when no line matches, so a missing alert fails the check
  // instead of reading past the list's end.
  EXPECT_TRUE(prompter.log().filter("Nothing to do").value(0).contains("(base.zip)")) << prompter.log().join('\n').toStdString();

  // An index with no filter behind it takes the first filter: everything passes.
  r.c->actionPane.selectFilterIndex = 9;
  r.vc->addFilesToArchive({path("src/e.txt")}, path("src"), {}, 0);
  idle(r);
  EXPECT_TRUE(names().contains("e.txt"));
}

TEST_F(AddActionsTest, SourcesThatCannotBeCopiedAreNamedAndTheRestIsAdded) {
  Rig r;
  open(r);
  WriteFile(path("one/x.txt"), "first");
  WriteFile(path("two/x.txt"), "second");
  WriteFile(path("one/y.txt"), "y");
  const QString gone = path("one/gone.txt");
  prompter.expectAlert("Some files could not be added - They were left out.", "OK");
  // Two sources end in x.txt and one was not written at all. Members take the source's own name,
  // so one/x.txt and two/x.txt both want "x.txt"; the earlier in the list gets it and the later is
  // reported like the missing file, by its full path.
  r.vc->addFilesToArchive({path("one/x.txt"), gone, path("two/x.txt"), path("one/y.txt")}, dir.path(), {}, 0);
  idle(r);
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  const QString warning = prompter.log().filter("left out").value(0);
  EXPECT_TRUE(warning.contains(gone)) << warning.toStdString();
  EXPECT_TRUE(warning.contains(path("two/x.txt"))) << warning.toStdString();
  EXPECT_FALSE(warning.contains(path("one/y.txt"))) << warning.toStdString();
  QStringList got = names();
  got.sort();
  EXPECT_EQ(got, (QStringList{"seed.txt", "x.txt", "y.txt"}));
  // The list of names cannot tell which x.txt went in; only the content shows it was the first.
  EXPECT_EQ(Sh(dir.path(), "unzip -p base.zip x.txt"), "first");
}

// Ten thousand sources, made by python3.
QStringList makeTenThousand(const QString& dir) {
  Sh(dir, "python3 -c \"import os\nos.makedirs('many')\nfor i in range(10000): open('many/f%05d.txt' % i, 'w').write(str(i))\"");
  QStringList files;
  // The padding has to agree with python's %05d: i = 42 gives many/f00042.txt on both sides. Any
  // difference would turn the sources into missing files.
  for (int i = 0; i < 10000; ++i) files << dir + QString("/many/f%1.txt").arg(i, 5, 10, QChar('0'));
  return files;
}

TEST_F(AddActionsTest, TenThousandFilesAreAllAdded) {
  const QStringList files = makeTenThousand(dir.path());
  Rig r;
  open(r);
  r.vc->addFilesToArchive(files, path("many"), {}, 0);
  idle(r);
  // Ten thousand files and seed.txt. The files are passed singly, so no "many/" entry is added to
  // the count.
  EXPECT_EQ(names().size(), 10001);
  EXPECT_TRUE(temporaryFolders("qvFO.").isEmpty());
}

TEST_F(AddActionsTest, StopHalfwayThroughTheCopiesAddsNothing) {
  const QStringList files = makeTenThousand(dir.path());
  Rig r;
  open(r);
  // Taken after open(), which creates base.zip. Both sums are made in the same folder, so the
  // whole output line, name included, can be compared.
  const QByteArray before = Sh(dir.path(), "sha256sum base.zip").toUtf8();
  // Stop as the bar passes half of the copies.
  bool stopped = false;
  QObject::connect(r.vc->zipBarController(), &QXZipBarController::changed, r.vc.get(), [&] {
    if (!stopped && r.vc->zipBarController()->isMonitoring() && r.vc->zipBarController()->progressPercentage >= 50) {
      // Set before the cancel, so that a change signalled during the cancel, or after it with the
      // bar still past 50, does not cancel again.
      stopped = true;
      r.vc->zipBarController()->cancelOperation();
    }
  });
  r.vc->addFilesToArchive(files, path("many"), {}, 0);
  idle(r);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(Sh(dir.path(), "sha256sum base.zip").toUtf8(), before);
  EXPECT_TRUE(temporaryFolders("qvFO.").isEmpty());
  // Stopping is the user's choice, so it must end without any alert.
  EXPECT_TRUE(prompter.log().isEmpty()) << prompter.log().join('\n').toStdString();
}

TEST_F(AddActionsTest, AMoveAddTrashesWhatReachedTheArchiveAndStopsAtTheFirstRefusal) {
  Rig r;
  open(r);
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteFile(path(QString("mv/") + n), n);
  // Asked for each path about to be trashed: true lets it go, false refuses it, and the text put
  // in *error is what the alert shows. Here a.txt goes, b.txt is refused and c.txt, next in line,
  // stays where it is.
  Workspace::setTrashCheckForTests([&](const QString& p, QString* error) {
    if (!p.endsWith("b.txt")) return true;
    *error = "The Trash refused b.txt.";
    return false;
  });
  prompter.expectAlert("Delete Fail", "OK");
  // The final 3 makes this add a move; the plain adds in this file pass 0.
  r.vc->addFilesToArchive({path("mv/a.txt"), path("mv/b.txt"), path("mv/c.txt")}, path("mv"), {}, 3);
  idle(r);
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().filter("Delete Fail").value(0).contains("The Trash refused b.txt.")) << prompter.log().join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("mv/a.txt")));
  EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/a.txt"));
  EXPECT_TRUE(QFileInfo::exists(path("mv/b.txt")));
  EXPECT_TRUE(QFileInfo::exists(path("mv/c.txt")));
  EXPECT_TRUE(r.doc.hasAddMovedFile.load());
  EXPECT_EQ(r.c->count("filesPane.refreshAfterMove"), 0);
  // A refusal by the Trash concerns the sources only: all three files are in the archive,
  // including the two still on disk.
  QStringList got = names();
  got.sort();
  EXPECT_EQ(got, (QStringList{"a.txt", "b.txt", "c.txt", "seed.txt"}));
}

TEST_F(AddActionsTest, AMovedFolderThinnedByTheFilterKeepsWhatWasLeftOut) {
  Rig r;
  open(r);
  WriteFile(path("mv/d/a.txt"), "a");
  WriteFile(path("mv/d/sub/b.txt"), "b");
  WriteFile(path("mv/d/c.tmp"), "c");
  WriteFile(path("mv/whole/e.txt"), "e");
  WriteFile(path("mv/x.txt"), "x1");
  WriteFile(path("other/x.txt"), "x2");
  useFilters({filter({"*.*"}, {"*.tmp"})}, 1, r);
  r.c->filesPaneShown = true;
  // This alert is for the second x.txt, whose name is already taken by mv/x.txt.
  prompter.expectAlert("Some files could not be added", "OK");
  r.vc->addFilesToArchive({path("mv/d"), path("mv/whole"), path("mv/x.txt"), path("other/x.txt")}, dir.path(), {}, 3);
  idle(r);
  // The refresh of the files pane is the sign that the move is over, so the checks on the sources
  // wait for it.
  EXPECT_TRUE(WaitFor([&] { return r.c->count("filesPane.refreshAfterMove") == 1; }));
  // Trashing mv/d as one item would take c.tmp with it, a file that is not in the archive. So what
  // was added from d is removed piece by piece, while mv/whole, added completely, goes as one
  // folder and is found in the Trash as whole/e.txt.
  EXPECT_TRUE(QFileInfo::exists(path("mv/d/c.tmp")));
  EXPECT_FALSE(QFileInfo::exists(path("mv/d/a.txt")));
  EXPECT_FALSE(QFileInfo::exists(path("mv/d/sub/b.txt")));
  EXPECT_FALSE(QFileInfo::exists(path("mv/whole")));
  EXPECT_FALSE(QFileInfo::exists(path("mv/x.txt")));
  // The second x.txt never reached the archive: it stays.
  EXPECT_TRUE(QFileInfo::exists(path("other/x.txt")));
  EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/whole/e.txt"));
}

TEST_F(AddActionsTest, MoveMatchingByNameAndByConvertedPictures) {
  struct Case {
    QStringList sources, added;
    bool converted;
    // Matching goes by name and not by folder, since the added copies lie elsewhere (/s against
    // /t). With conversion on, photo.png is matched by photo.jpg, but notes.txt is not matched by
    // notes.md: a changed extension counts for pictures only. A trailing slash makes no
    // difference.
    QStringList matched;
  } cases[] = {
      {{"/s/photo.png", "/s/a.txt"}, {"/t/photo.jpg", "/t/a.txt"}, true, {"/s/photo.png", "/s/a.txt"}},
      {{"/s/photo.png", "/s/a.txt"}, {"/t/photo.jpg", "/t/a.txt"}, false, {"/s/a.txt"}},
      {{"/s/notes.txt"}, {"/t/notes.md"}, true, {}},
      {{"/s/dir"}, {"/t/dir/"}, false, {"/s/dir"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveAfterAdd::matchedSources(c.sources, c.added, c.converted), c.matched);
  // For a folder that was thinned, the map lists the items that were added. They take the folder's
  // place in the result, in order, and sources without an entry pass through as they are.
  const QHash<QString, QStringList> kept{{"/s/dir", {"/s/dir/a", "/s/dir/b"}}};
  EXPECT_EQ(MoveAfterAdd::itemsToRemove({"/s/dir", "/s/a.txt"}, kept), (QStringList{"/s/dir/a", "/s/dir/b", "/s/a.txt"}));
  // The path does not exist yet, and the question must still get an answer.
  EXPECT_FALSE(MoveAfterAdd::isOnOtherVolume(QDir::homePath() + "/not-yet-there"));
}

TEST_F(AddActionsTest, AddedFilesGoWhereTheSelectionSays) {
  Rig r;
  r.addFolder("docs/");
  r.addFile("docs/a.txt");
  r.addFolder("Tool.app/");
  r.addFile("Tool.app/Contents");
  r.addFile("top.txt");
  r.setUp();
  struct Case {
    int viewType;
    QStringList selected;
    const char* drag;
    // Drag and paste differ by view. With docs/ selected in view 1, a drag goes to the root (an
    // empty path) and a paste into docs/; in view 2 both go into docs/. A selection of several
    // entries sends both to the root.
    const char* paste;
  } cases[] = {
      {2, {"docs/a.txt"}, "docs/", "docs/"},
      {2, {"docs/"}, "docs/", "docs/"},
      {1, {"docs/"}, "", "docs/"},
      {0, {"docs/a.txt"}, "", "docs/"},
      {1, {}, "", ""},
      {1, {"top.txt", "docs/"}, "", ""},
  };
  for (const Case& c : cases) {
    r.vc->switchViewType(c.viewType);
    if (c.viewType == 2 || c.viewType == 1) {
      QList<QXZipEntry*> chosen;
      for (const QString& s : c.selected) chosen << r.at(s);
      r.vc->zipArchiveTreeController()->setSelectedObjects(chosen);
    } else {
      QList<QXZipEntry*> chosen;
      // The array controller deals with the folder on show, so docs/ is opened before its a.txt is
      // selected.
      if (!c.selected.isEmpty()) r.vc->navigateToObject(r.at("docs/"));
      for (const QString& s : c.selected) chosen << r.at(s);
      r.vc->zipArchiveArrayController()->setSelectedObjects(chosen);
    }
    QXZipEntry* drag = r.vc->getZipPaneDragDestiantion();
    QXZipEntry* paste = r.vc->getZipPanePasteDestiantion();
    // The root is returned as an entry with an empty path, so even "no folder chosen" must not
    // give null.
    ASSERT_TRUE(drag && paste) << c.viewType;
    // In view 0 an empty drag column stands for the folder on show. For the docs/a.txt row that is
    // docs/, as the test has just gone there.
    EXPECT_EQ(drag->path(), QString(c.drag).isEmpty() && c.viewType == 0 ? r.vc->activeEntry()->path() : QString(c.drag))
        << c.viewType << " " << c.selected.join(',').toStdString();
    EXPECT_EQ(paste->path(), c.viewType == 0 && c.selected.isEmpty() ? r.vc->activeEntry()->path() : QString(c.paste))
        << c.viewType << " " << c.selected.join(',').toStdString();
    // Goes back to the root so that the next row does not start inside docs/.
    r.vc->navigateToObject(r.doc.rootFolder().get());
  }
}

TEST_F(AddActionsTest, APasteOverABundleLandsBesideIt) {
  makeSourceTree();
  Sh(path("src"), "zip -qr ../base.zip Tool.app top00.txt");
  Rig r;
  Load(r.doc, path("base.zip"));
  r.setUp();
  r.vc->switchViewType(1);
  r.vc->zipArchiveTreeController()->setSelectedObjects({r.at("Tool.app/")});
  WriteFile(path("p/pasted.txt"), "p");
  // 4 is the paste. Tool.app is a folder in the zip but counts as a single item, so the file lands
  // next to it, where a paste over an ordinary folder such as docs/ would go inside.
  r.vc->addFilesToArchive({path("p/pasted.txt")}, path("p"), {}, 4);
  idle(r);
  EXPECT_TRUE(names().contains("pasted.txt")) << names().join(',').toStdString();
  EXPECT_FALSE(names().contains("Tool.app/pasted.txt"));
}

TEST_F(AddActionsTest, AnUnzipGoesToItsFolderAndRevealsOnlyAfterSuccess) {
  Rig r;
  open(r);
  r.vc->unzipShowInFinder = true;
  r.vc->unzipSelectionIndex = 1;
  r.vc->remainLastUnzipPath = true;
  r.vc->extractFiles({r.at("seed.txt")->shared_from_this()}, path("out"), true);
  idle(r);
  EXPECT_EQ(Sh(path("out"), "cat seed.txt"), "seed");
  EXPECT_EQ(r.c->count("reveal " + path("out/seed.txt")), 1) << r.c->calls.join('\n').toStdString();
  // With remainLastUnzipPath set, the folder above the destination is remembered, not "out"
  // itself. The flag serves one extract and is then cleared, which is why the next one remembers
  // path("all") in full.
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), dir.path());
  EXPECT_FALSE(r.vc->remainLastUnzipPath);
  // All entries: the folder opens.
  r.vc->unzipSelectionIndex = 0;
  r.vc->extractFiles({r.doc.rootFolder()}, path("all"), true);
  idle(r);
  EXPECT_EQ(r.c->count("openFolder " + path("all")), 1);
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), path("all"));
  // A failed extract (its destination is a file) reveals nothing.
  WriteFile(path("blocked"), "a file");
  // The earlier extracts have already recorded a reveal and an openFolder, so the zero counts
  // below need an empty list.
  r.c->calls.clear();
  prompter.setFailureHandler([](const QString&) {});  // the extract's own error alert
  r.vc->extractFiles({r.at("seed.txt")->shared_from_this()}, path("blocked"), true);
  idle(r);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.c->count("reveal"), 0);
  EXPECT_EQ(r.c->count("openFolder"), 0);
}

TEST_F(AddActionsTest, ATransfersPercentAddsToWhereTheLastFileEnded) {
  Rig r;
  r.setUp();
  QXZipBarController* bar = r.vc->zipBarController();
  bar->progressPercentage = 40;
  // The first report keeps the bar's 40 as the base and shows 40 + 1. The next report of 30 gives
  // 40 + 30 = 70, not 41 + 30: the percent is the whole of the current transfer so far, not a
  // step.
  r.vc->archivingOperationHasCompletedCount(nullptr, 0, 0, 1);
  EXPECT_EQ(r.vc->lastProgressPercent(), 40);
  EXPECT_EQ(bar->progressPercentage, 41);
  r.vc->archivingOperationHasCompletedCount(nullptr, 2, 5, 30);
  EXPECT_EQ(bar->progressPercentage, 70);
  EXPECT_EQ(bar->completedItems, 2);
  EXPECT_EQ(bar->sumOfOperateItems, 5);
}

TEST_F(AddActionsTest, FollowUpsGoByTheExactClass) {
  Rig r;
  open(r);
  r.vc->unzipShowInFinder = true;
  // An update of files is an add by class but takes none of the add's follow-ups, and an extract's
  // reveal needs the extract class itself.
  auto update = std::make_shared<QXUpdateFilesOperation>(&r.doc, path("seed/seed.txt"), r.at("seed.txt")->shared_from_this());
  update->setSuccess(true);
  QSignalSpy menus(r.vc.get(), &QXZipArchiveViewController::menuStateChanged);
  r.vc->archivingOperationFinished(update.get());
  // The update's own number of menu signals is the baseline, so the test holds whatever that
  // number is; a plain add must send exactly one more.
  const int byUpdate = int(menus.count());
  menus.clear();
  auto add = std::make_shared<QXAddFilesOperation>(&r.doc, QStringList{});
  add->setSuccess(true);
  r.vc->archivingOperationFinished(add.get());
  EXPECT_EQ(int(menus.count()), byUpdate + 1);
  auto extract = std::make_shared<QXExtractOperation>(&r.doc);
  extract->setDestinationPath(path("o"));
  extract->setShowInFinder(true);
  // The operations are handed over as finished without being run, so success is only what
  // setSuccess says. The same extract opens nothing now and opens its folder once the flag is set.
  r.vc->archivingOperationFinished(extract.get());  // not successful
  EXPECT_EQ(r.c->count("openFolder"), 0);
  extract->setSuccess(true);
  r.vc->archivingOperationFinished(extract.get());
  EXPECT_EQ(r.c->count("openFolder " + path("o")), 1);
}

TEST_F(AddActionsTest, PromptWindowsButtonsBecomeTheOperationsAnswers) {
  Rig r;
  r.setUp();
  EXPECT_EQ(r.vc->retryPromptForOperation(nullptr, "c", "m", "t"), std::nullopt);  // no windows yet
  r.vc->setOperationPrompts(std::make_unique<WindowOperationPrompts>());
  struct Case {
    const char* window;
    int button;
    // The answer is not always the button's number: the retry window turns 0 and 1 round, the
    // other two keep them. Button 2 gives 5 in all three.
    int answer;
  } cases[] = {{"RetryWindow", 0, 1},         {"RetryWindow", 1, 0},         {"RetryWindow", 2, 5},
               {"ReplaceFileWindow", 0, 0},   {"ReplaceFileWindow", 1, 1},   {"ReplaceFileWindow", 2, 5},
               {"OverwriteFileWindow", 0, 0}, {"OverwriteFileWindow", 1, 1}, {"OverwriteFileWindow", 2, 5}};
  for (const Case& c : cases) {
    prompter.expect(PromptStep{"dialog", c.window, QString::number(c.button), {}});
    std::optional<int> got;
    // Makes the comparisons below go by text; == between c.window and a literal would compare
    // pointers.
    const QString w = c.window;
    if (w == "RetryWindow") got = r.vc->retryPromptForOperation(nullptr, "caption", "message", "title");
    else if (w == "ReplaceFileWindow") got = r.vc->replacePromptForOperation(nullptr, "caption", "message", "title", true);
    else got = r.vc->overwritePromptForOperation(nullptr, "caption", "message", "title");
    EXPECT_EQ(got, c.answer) << c.window << " " << c.button;
  }
  // Each run starts afresh (a Stop ticks apply-to-all for the rest of its own run only).
  r.vc->operationPrompts()->setSingleFileMode(true);
  prompter.expect(PromptStep{"dialog", "ReplaceFileWindow", "1", {}});
  EXPECT_EQ(r.vc->replacePromptForOperation(nullptr, "/tmp/out/a.txt"), 1);
  auto* prompts = static_cast<WindowOperationPrompts*>(r.vc->operationPrompts());
  // The caption was a full path, and the window shows only its last part, a.txt.
  EXPECT_TRUE(prompts->replaceController()->detailText()->text().contains("An item named \"a.txt\" already exists"));
}

}  // namespace
