// A task's run in the program: one group {A, B} from A, B, C, two empty files, a hidden file and a file
// in a bundle that equal A, with its notification; a hidden folder is walked; recurse off leaves the
// bundle and sub-folders out; overlapping folders, a hard-linked pair and links add no group; a cloud
// folder on a local-folder account pairs with a local file; no network, a signed-out account and a
// folder gone from its account.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <unistd.h>

#include "core/dff/DffTaskFile.h"
#include "core/dff/DuplicateScan.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/tests/DffTestSupport.h"

using namespace quova;
using qvdff::Pattern;
using qvdff::ReadFile;
using qvdff::WriteFile;

namespace {

class Scan : public qvdff::DffTest {
 protected:
  std::shared_ptr<QXDuplicateFileFinderOperation> Task(const QStringList& folders, bool recurse,
                                                       const QList<CloudFileRecord>& cloud = {}) {
    DffTaskFields t;
    t.name = "Documents";
    t.frequency = 7;
    t.recurse = recurse;
    t.targetFolders = folders;
    t.cloudFolders = cloud;
    const QString p = path("tasks/1/1.bgt");
    WriteFile(p, DffTaskFile::write(t));
    return std::make_shared<QXDuplicateFileFinderOperation>(p);
  }
  struct Run {
    QList<DffGroupPtr> groups;
    bool listed = false;
  };
  Run RunTask(const std::shared_ptr<QXDuplicateFileFinderOperation>& task) {
    Run r;
    bool done = false;
    task->runWithCompletionBlock([&](QList<DffGroupPtr> g, bool listed) {
      r.groups = g;
      r.listed = listed;
      done = true;
    });
    EXPECT_TRUE(qvdff::WaitUntil([&] { return done; }));
    return r;
  }
  static QStringList Names(const QList<DffGroupPtr>& groups) {
    QStringList out;
    for (const auto& g : groups) {
      QStringList names;
      for (const auto& i : g->items) names << QFileInfo(i->displayName()).fileName();
      names.sort();
      out << names.join(",");
    }
    out.sort();
    return out;
  }
  QString LastNote() const { return notes.posted().isEmpty() ? QString() : notes.posted().last().body; }
};

TEST_F(Scan, OneGroupOfTheVisibleCopies) {
  const QByteArray a = Pattern(5000);
  WriteFile(path("docs/A"), a);
  WriteFile(path("docs/B"), a);
  QByteArray c = a;
  c[0] = 'z';
  WriteFile(path("docs/C"), c);
  WriteFile(path("docs/empty1"), "");
  WriteFile(path("docs/empty2"), "");
  WriteFile(path("docs/.hidden"), a);
  WriteFile(path("docs/Tool.app/Contents/x"), a);
  auto task = Task({path("docs")}, true);
  const Run r = RunTask(task);
  EXPECT_TRUE(r.listed);
  EXPECT_EQ(Names(r.groups), QStringList{"A,B"});
  EXPECT_EQ(LastNote(), "Clean up 2 duplicate files in your 'Documents' search.");
  EXPECT_EQ(notes.posted().last().title, "Quova");
  // The identifier less its last "+" part is the task file.
  const QString id = notes.posted().last().identifier;
  EXPECT_EQ(id.left(id.lastIndexOf('+')), task->bgtFile);
  // The results file holds the group and reads back; the last run is recorded.
  QXDuplicateFileFinderOperation again(task->bgtFile);
  ASSERT_EQ(again.result.size(), 1);
  EXPECT_EQ(again.result[0]->items.size(), 2);
  EXPECT_FALSE(QXDFFHelper::getLastRun(task->bgtFile).isEmpty());
  EXPECT_EQ(QXDuplicateFileFinderOperation::scansInProgress(), 0);
  // Ignored entries come off the count.
  WriteFile(task->ignorePath(), QString(R"({"ignoreList": ["%1"]})").arg(path("docs/A")).toUtf8());
  task->loadResult();
  RunTask(task);
  EXPECT_EQ(LastNote(), "Clean up 1 duplicate files in your 'Documents' search.");
}

// The task read again after the scan has ended on its thread, but before the main thread has heard:
// still running, with no results file yet (a results file beside a running task means a stale run).
TEST_F(Scan, ATaskReadBeforeItsRunEndsOnTheMainThreadIsStillRunning) {
  const QByteArray a = Pattern(5000);
  WriteFile(path("docs/A"), a);
  WriteFile(path("docs/B"), a);
  auto task = Task({path("docs")}, true);
  QXDFFHelper::addToRunningList(task->bgtFile);
  bool done = false;
  task->runWithCompletionBlock([&](QList<DffGroupPtr>, bool) { done = true; });
  // Wait for the scan's thread without running the main thread's events.
  QElapsedTimer t;
  t.start();
  const QString folder = QFileInfo(task->resultPath()).absolutePath();
  const QString beside = "." + QFileInfo(task->resultPath()).fileName() + ".*";
  const auto written = [&] { return !QDir(folder).entryList({beside}, QDir::Files | QDir::Hidden).isEmpty(); };
  while (!written() && t.elapsed() < 20000) QThread::msleep(5);
  ASSERT_TRUE(written());
  QThread::msleep(50);
  ASSERT_FALSE(done);
  EXPECT_FALSE(QFileInfo::exists(task->resultPath()));
  QXDuplicateFileFinderOperation meanwhile(task->bgtFile);
  EXPECT_TRUE(meanwhile.isRunning);
  ASSERT_TRUE(qvdff::WaitUntil([&] { return done; }));
  EXPECT_TRUE(QFileInfo::exists(task->resultPath()));
  EXPECT_FALSE(written());
  EXPECT_FALSE(QXDFFHelper::runningList().contains(task->bgtFile));
  QXDuplicateFileFinderOperation after(task->bgtFile);
  EXPECT_EQ(after.result.size(), 1);
}

TEST_F(Scan, HiddenFoldersAndRecurse) {
  const QByteArray a = Pattern(700);
  WriteFile(path("docs/.cache/A"), a);
  WriteFile(path("docs/B"), a);
  WriteFile(path("docs/sub/C"), a);
  WriteFile(path("docs/Tool.app"), Pattern(900));  // a file named like a bundle is left out too
  WriteFile(path("docs/other.app"), Pattern(900));
  EXPECT_EQ(Names(RunTask(Task({path("docs")}, true)).groups), QStringList{"A,B,C"});
  const Run flat = RunTask(Task({path("docs")}, false));
  EXPECT_TRUE(flat.groups.isEmpty());
  EXPECT_EQ(LastNote(), "No files found in your 'Documents' search.");
  EXPECT_FALSE(QFile::exists(Task({}, false)->resultPath()));
}

TEST_F(Scan, NoFileIsItsOwnDuplicate) {
  const QByteArray a = Pattern(4096);
  WriteFile(path("t/A"), a);
  WriteFile(path("t/sub/only"), Pattern(333));
  ASSERT_EQ(::link(QFile::encodeName(path("t/A")).constData(), QFile::encodeName(path("t/hard")).constData()), 0);
  ASSERT_TRUE(QFile::link(path("t/A"), path("t/linkA")));
  ASSERT_TRUE(QFile::link(path("t/sub"), path("t/linkSub")));
  const Run r = RunTask(Task({path("t"), path("t/sub"), path("t")}, true));
  EXPECT_TRUE(r.groups.isEmpty()) << Names(r.groups).join(" ").toStdString();
  EXPECT_EQ(LastNote(), "No files found in your 'Documents' search.");
}

TEST_F(Scan, CloudFolders) {
  Account();
  const QByteArray a = Pattern(3000);
  WriteFile(path("account/photos/x/A"), a);
  WriteFile(path("account/photos/B"), Pattern(3000, 'b'));
  WriteFile(path("local/A2"), a);
  const CloudFileRecord photos = FolderRecord("photos");
  const Run r = RunTask(Task({path("local"), "Dropbox(a@b.c)/photos"}, true, {photos, photos}));
  EXPECT_EQ(Names(r.groups), QStringList{"A,A2"});
  ASSERT_EQ(r.groups.size(), 1);
  for (const auto& i : r.groups[0]->items)
    if (i->isCloudFile) {
      EXPECT_EQ(i->displayName(), "Dropbox(a@b.c)/photos/x/A");
    }
  // The stored cloud file reads back with its record.
  QXDuplicateFileFinderOperation stored(path("tasks/1/1.bgt"));
  ASSERT_EQ(stored.result.size(), 1);
  bool sawCloud = false;
  for (const auto& i : stored.result[0]->items)
    if (i->isCloudFile) {
      sawCloud = true;
      EXPECT_EQ(i->recordValue("cloudFileDisplayName"), "Dropbox(a@b.c)/photos/x/A");
    }
  EXPECT_TRUE(sawCloud);
  // Without recurse only the folder's own files.
  WriteFile(path("account/photos/A"), a);
  EXPECT_EQ(Names(RunTask(Task({path("local")}, false, {photos})).groups), QStringList{"A,A2"});
}

TEST_F(Scan, CloudFaults) {
  Account();
  WriteFile(path("account/photos/A"), Pattern(100));
  WriteFile(path("local/A"), Pattern(100));
  WriteFile(path("local/B"), Pattern(100));
  const CloudFileRecord photos = FolderRecord("photos");
  // No network: that notice and no results, whatever the local folder holds.
  DffRunHost::shared().networkUp = [] { return false; };
  auto task = Task({path("local")}, true, {photos});
  const Run offline = RunTask(task);
  EXPECT_FALSE(offline.listed);
  EXPECT_TRUE(offline.groups.isEmpty());
  EXPECT_EQ(LastNote(), "No files found in your 'Documents' search. No network connection.");
  EXPECT_FALSE(QFile::exists(task->resultPath()));
  // Signed out: the sign-in text with the account label.
  DffRunHost::shared().networkUp = [] { return true; };
  account->setSignedIn(false);
  EXPECT_FALSE(RunTask(task).listed);
  EXPECT_EQ(LastNote(), "Please sign in as the 'Dropbox(a@b.c)' account to continue 'Documents' search.");
  // A folder gone from its account: the run goes on with the files found so far.
  account->setSignedIn(true);
  CloudFileRecord gone = photos;
  gone.fileId = "no-such-id";
  const Run missing = RunTask(Task({path("local")}, true, {gone, photos}));
  EXPECT_TRUE(missing.listed);
  EXPECT_EQ(Names(missing.groups), QStringList{"A,B"});
  EXPECT_TRUE(QXDFFHelper::runningList().isEmpty());
}

TEST_F(Scan, ApplicationContents) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {{"/a/Tool.app/Contents/x", true}, {"/a/TOOL.APP", true}, {"/a/app/x", false}, {"/a/x.apps/y", false}, {"/a/.app/y", false}};
  for (const auto& c : cases) EXPECT_EQ(DuplicateScan::isContentOfApplication(c.path), c.inside) << c.path;
}

}  // namespace
