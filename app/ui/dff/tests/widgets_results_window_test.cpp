// The results window on the real widgets: the keep-one alert, keeping the newest (equal dates, a stored
// cloud file), the size filter's bounds, the Trash (its .trashinfo in $XDG_DATA_HOME/Trash) and the
// permanent deletion (the Trash stays empty), the check before each removal as a table of faults,
// ignore and restore with the ignore file, Done with the results file and the refresh, the conclusion's
// heights, the preview of local and cloud files, and the screens of each state.
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include "core/dff/DffJsonFiles.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/tests/DffTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/PreviewPanel.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/dff/DffResultsTable.h"
#include "ui/dff/DffSmallWindows.h"
#include "ui/dff/QXDuplicateFileFinderResultController.h"
#include "ui/dff/QXHighlightBox.h"

using namespace quova;
using qvdff::Pattern;
using qvdff::ReadFile;
using qvdff::WriteFile;

namespace {

// Drives the results window over task and results files written by the tests, and checks what
// stays on disk, in the account and in the session. A test builds records with LocalFile or Cloud,
// wraps them with Task, opens the window and checks files with Click. It then queues the answers
// to the dialogs that the next step will raise and starts the action, through RunAndWait where the
// end may come later. What the conclusion dialog showed is copied into the fixture and piles up
// over the test.
class ResultsWindow : public qvdff::WindowTest {
 protected:
  // A task whose results file holds the groups (records as given).
  std::shared_ptr<QXDuplicateFileFinderOperation> Task(const QList<QList<QJsonObject>>& groups) {
    DffTaskFields t;
    t.name = "Documents";
    t.frequency = 7;
    // The path is fixed, so a second call in one test replaces the earlier task and its results.
    const QString p = path("tasks/1/1.bgt");
    WriteFile(p, DffTaskFile::write(t));
    QJsonArray texts;
    for (const auto& g : groups) {
      // Records and groups are stored as text: each record becomes a string in items, and each
      // group object becomes a string in result. A reader has to parse the file, then the group,
      // then the record.
      QJsonArray items;
      for (const QJsonObject& r : g) items.append(QString::fromUtf8(QJsonDocument(r).toJson()));
      texts.append(QString::fromUtf8(QJsonDocument(QJsonObject{{"items", items}}).toJson()));
    }
    WriteFile(path("tasks/1/1.txt"), QJsonDocument(QJsonObject{{"result", texts}}).toJson());
    return std::make_shared<QXDuplicateFileFinderOperation>(p);
  }
  // The stored record of a file of the account, under the display name given.
  static QJsonObject Cloud(const std::shared_ptr<Stratoline::CloudEntry>& entry, qint64 size, const QString& shown) {
    // The display name is passed apart from the entry, so a record can call a file something else
    // than the account does. The identifier has to match the account the fixture sets up.
    return {{"isCloudFile", true}, {"fileSize", size}, {"cloudFileId", QString::fromStdString(entry->entryId())},
            {"cloudFilePID", QString::fromStdString(entry->parent()->entryId())}, {"cloudFileCloud", "Dropbox"},
            {"cloudIdentifier", "acct"}, {"cloudFileDisplayName", shown}};
  }
  static QJsonObject Local(const QString& p, qint64 size) { return {{"filePath", p}, {"isCloudFile", false}, {"fileSize", size}}; }
  QJsonObject LocalFile(const QString& name, const QByteArray& data) {
    WriteFile(path(name), data);
    return Local(path(name), data.size());
  }
  QXDuplicateFileFinderResultController* Open(const std::shared_ptr<QXDuplicateFileFinderOperation>& task) {
    window = new QXDuplicateFileFinderResultController(task);
    window->present();
    shown = window;
    QCoreApplication::processEvents();
    return window;
  }
  void Click(int row, int file) { window->resultRowClicked(row, file); }
  // The row counts in the current result, which a filter or a removal changes.
  DffGroupPtr Group(int row) { return window->session().result[row]; }
  // Expects the conclusion and answers it (Done or Continue), keeping what it showed.
  void ExpectConclusion(bool done) {
    // Accept is Done, and reject is Continue, which leaves the window open. An entry of the list
    // has the file on its first line, so the part after the line break is kept as the reason.
    prompter.expect({"dialog", "QXDFFConclusionWindowController", done ? "accept" : "reject", [this](QDialog* d) {
                       auto* c = static_cast<QXDFFConclusionWindowController*>(d);
                       heights << d->height();
                       counts << c->label("actionFileCountLabel")->text();
                       if (auto* list = d->findChild<QListWidget*>("notRemovedList"))
                         for (int i = 0; i < list->count(); ++i) reasons << list->item(i)->text().section('\n', 1);
                     }});
  }
  void RunAndWait(void (QXDuplicateFileFinderResultController::*act)()) {
    // The count is taken before the action starts, so an action that ends within the call is
    // noticed as well as one that ends later.
    const int before = finished;
    if (!connected.contains(window.data()))
      QObject::connect(window, &QXDuplicateFileFinderResultController::actionFinished, window, [this] { ++finished; });
    connected << window.data();
    (window->*act)();
    ASSERT_TRUE(qvdff::WaitUntil([&] { return finished > before; }));
  }
  QStringList TrashInfos() const {
    // The Trash keeps one info file for each item, so these names tell what was moved there. A
    // folder that does not exist yet gives an empty list.
    return QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info").entryList({"*.trashinfo"}, QDir::Files);
  }

  // This becomes null when the window is deleted, which is how a test sees that Done has closed
  // it.
  QPointer<QXDuplicateFileFinderResultController> window;
  // Each conclusion adds one height and one count, and one reason for each file it lists as not
  // removed. With several conclusions in a test, the earlier entries have to be allowed for or
  // cleared.
  QList<int> heights;
  QStringList counts;
  QStringList reasons;
  int finished = 0;
  QSet<QObject*> connected;
};

TEST_F(ResultsWindow, OneFileOfEveryGroupStaysUnchecked) {
  const QByteArray a = Pattern(1000);
  Open(Task({{LocalFile("a1", a), LocalFile("a2", a)}}));
  qvtest::SaveScreens(window, "dff-results");
  // Sizes are shown in units of 1000: two files of 1000 bytes read as 2.0 kB.
  EXPECT_EQ(window->selectionDetailLabel()->text(), "Showing 2 duplicate(s) occupying 2.0 kB");
  EXPECT_FALSE(window->deleteBox()->isActionEnabled());
  Click(0, 0);
  EXPECT_TRUE(Group(0)->items[0]->selected);
  EXPECT_EQ(window->selectionDetailLabel()->text(), "1 file(s) selected (1.0 kB)");
  EXPECT_TRUE(window->deleteBox()->isActionEnabled());
  EXPECT_TRUE(window->wipeBox()->isActionEnabled());
  EXPECT_TRUE(window->previewButton()->isVisible());
  qvtest::SaveScreens(window, "dff-results-checked");
  prompter.expectAlert("At least one file in the group must remain as the original file.", "OK");
  // The group has two files and the first is checked, so checking the second would leave no
  // original. The click is refused with the alert, and the file stays unchecked.
  Click(0, 1);
  ASSERT_TRUE(qvdff::WaitUntil([&] { return prompter.remaining() == 0; }));
  EXPECT_FALSE(Group(0)->items[1]->selected);
  EXPECT_EQ(window->session().checked.size(), 1);
  // The table's own click on a file's line does the same as the check block.
  window->resize(900, 600);
  QCoreApplication::processEvents();
  const QRect r = window->resultTableView()->fileRect(0, 0, DffResultsModel::Name);
  // Item views take mouse events on their viewport, so the click goes there. File 0 is still
  // checked, and this click unchecks it.
  QTest::mouseClick(window->resultTableView()->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_FALSE(Group(0)->items[0]->selected);
}

TEST_F(ResultsWindow, TheFilesDatesAreReadForTheListBeforeItIsScrolled) {
  const QByteArray a = Pattern(1000), b = Pattern(2000);
  QList<QJsonObject> first = {LocalFile("a1", a), LocalFile("a2", a)}, second = {LocalFile("b1", b), LocalFile("b2", b)};
  const QDateTime old = QDateTime::currentDateTime().addDays(-40);
  QFile f(path("b2"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // One file is dated 40 days back, so a date taken from the present moment could not pass for the
  // one on disk.
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  f.close();
  Open(Task({first, second}));
  // Every local file's date comes in from the pool thread, as the file system has it.
  ASSERT_TRUE(qvdff::WaitUntil([&] {
    for (const DffGroupPtr& g : window->session().result)
      for (const DffItemPtr& item : g->items)
        if (!item->modificationDateKnown()) return false;
    return true;
  }));
  for (const DffGroupPtr& g : window->session().result)
    for (const DffItemPtr& item : g->items)
      EXPECT_EQ(item->modificationDate(), QFileInfo(item->filePath).lastModified()) << item->filePath.toStdString();
  EXPECT_EQ(Group(1)->items[1]->lastModified(), old.toString("d/MM/yyyy H:mm:ss"));
}

TEST_F(ResultsWindow, KeepingTheNewestOrTheOldest) {
  const QByteArray a = Pattern(100);
  auto task = Task({{LocalFile("old", a), LocalFile("new", a), LocalFile("same", a)},
                    {LocalFile("e1", Pattern(50)), LocalFile("e2", Pattern(50)), LocalFile("e3", Pattern(50))},
                    {LocalFile("l1", Pattern(70)),
                     QJsonObject{{"isCloudFile", true}, {"fileSize", 70}, {"cloudFileId", "x"}, {"cloudFileCloud", "Dropbox"},
                                 {"cloudIdentifier", "acct"}, {"cloudFileDisplayName", "Dropbox(a@b.c)/l1"}}}});
  // In the first group old has t0, same is a day later and new two days later, so the order of the
  // records is not the order of the dates. The dates are set before the window opens, because it
  // reads them from the files.
  const QDateTime t0 = QDateTime::currentDateTime().addDays(-10);
  auto touch = [&](const QString& n, const QDateTime& t) {
    QFile f(path(n));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
  };
  touch("old", t0);
  touch("new", t0.addDays(2));
  touch("same", t0.addDays(1));
  for (const char* n : {"e1", "e2", "e3"}) touch(n, t0);
  Open(task);
  window->selectionPopup()->setCurrentIndex(1);
  // Setting the index does not send activated, which Qt keeps for the user's own choice, so it is
  // sent by hand. Entry 1 keeps the newest, 2 keeps the oldest and 3 clears the checks.
  emit window->selectionPopup()->activated(1);
  auto unchecked = [&](int row) {
    QStringList out;
    for (const auto& f : Group(row)->items)
      if (!f->selected) out << QFileInfo(f->displayName()).fileName();
    return out;
  };
  // The choice applies once the pool thread has read the dates.
  ASSERT_TRUE(qvdff::WaitUntil([&] { return !window->session().checked.isEmpty(); }));
  // The wait ended at the first checks seen, so these lines rely on the choice reaching the three
  // groups in one go.
  EXPECT_EQ(unchecked(0), QStringList{"new"});
  EXPECT_EQ(unchecked(1).size(), 1);  // equal dates: exactly one stays
  // The stored cloud file counts as the newest.
  for (const auto& f : Group(2)->items) EXPECT_EQ(f->selected, !f->isCloudFile);
  EXPECT_TRUE(window->wipeBox()->isActionEnabled());
  emit window->selectionPopup()->activated(2);
  // The earlier choice left files checked, so waiting for just any check would end too soon; the
  // kept file's name is awaited instead.
  ASSERT_TRUE(qvdff::WaitUntil([&] { return unchecked(0) == QStringList{"old"}; }));
  // Groups of 3, 3 and 2 files keep one each, so 2 + 2 + 1 = 5 are checked.
  EXPECT_EQ(window->session().checked.size(), 5);
  // One checked cloud file: Trash and ignore, no permanent deletion.
  for (const auto& f : Group(2)->items) EXPECT_EQ(f->selected, f->isCloudFile);
  EXPECT_TRUE(window->deleteBox()->isActionEnabled());
  EXPECT_TRUE(window->ignoreBox()->isActionEnabled());
  EXPECT_FALSE(window->wipeBox()->isActionEnabled());
  emit window->selectionPopup()->activated(3);
  EXPECT_TRUE(window->session().checked.isEmpty());
}

TEST_F(ResultsWindow, TheSizeFilterBounds) {
  // Sparse files of the sizes that meet the classes' bounds.
  QList<QList<QJsonObject>> groups;
  // The first two sizes lie on either side of 16 KiB, and the last two are exactly 2 GiB and 4
  // GiB. Neither of those fits a signed 32-bit number, so sizes must stay 64 bits wide through the
  // record, the reading and the filter.
  for (qint64 size : {16383LL, 16384LL, 2147483648LL, 4294967296LL}) {
    QList<QJsonObject> g;
    for (const char* n : {"x", "y"}) {
      const QString p = path(QString("s%1%2").arg(size).arg(n));
      WriteFile(p, "");
      ASSERT_TRUE(QFile::resize(p, size));
      g << Local(p, size);
    }
    groups << g;
  }
  Open(Task(groups));
  // A size on a bound belongs to the upper class: 16384 is in class 2 and not 1, and 4 GiB is in
  // class 6 and not 5. Class 3 fits none of the four sizes, so its list is empty.
  const struct {
    int type;
    QList<qint64> shown;
  } cases[] = {{0, {16383, 16384, 2147483648LL, 4294967296LL}}, {1, {16383}}, {2, {16384}}, {3, {}}, {5, {2147483648LL}}, {6, {4294967296LL}}};
  // A file is checked first so that the change of filter has a check to clear; otherwise a file
  // could stay chosen while it is out of sight.
  Click(0, 0);
  for (const auto& c : cases) {
    emit window->filterPopup()->activated(c.type);
    QList<qint64> shown;
    for (const auto& g : window->session().result) shown << g->items.first()->fileSize;
    EXPECT_EQ(shown, c.shown) << c.type;
    EXPECT_TRUE(window->session().checked.isEmpty());
    EXPECT_EQ(window->selectionPopup()->currentIndex(), 0);
  }
}

TEST_F(ResultsWindow, TrashAndPermanentDeletion) {
  const QByteArray a = Pattern(2000);
  auto task = Task({{LocalFile("docs/a1", a), LocalFile("docs/a2", a)}, {LocalFile("docs/b1", Pattern(900)), LocalFile("docs/b2", Pattern(900))}});
  Open(task);
  Click(0, 1);
  prompter.expect({"dialog", "QXDFFDeleteConfirmWindowController", "accept", {}});
  ExpectConclusion(false);
  RunAndWait(&QXDuplicateFileFinderResultController::deleteAction);
  EXPECT_FALSE(QFile::exists(path("docs/a2")));
  EXPECT_TRUE(QFile::exists(path("docs/a1")));
  EXPECT_EQ(TrashInfos(), QStringList{"a2.trashinfo"});
  EXPECT_TRUE(reasons.isEmpty()) << reasons.join(";").toStdString();
  EXPECT_EQ(heights, QList<int>{310});  // Trash used, the session's count equals the action's
  EXPECT_EQ(counts, QStringList{"1"});
  EXPECT_FALSE(window->coverView()->isVisible());
  // A group left with one file shows it, and it cannot be checked.
  ASSERT_EQ(window->session().result.size(), 2);
  EXPECT_EQ(Group(0)->items.size(), 1);
  // Permanent deletion without asking: nothing more in the Trash.
  UserDefaults::standard().setBool("HideDffWipeAlert", true);
  Click(1, 0);
  ExpectConclusion(false);
  RunAndWait(&QXDuplicateFileFinderResultController::wipeAction);
  EXPECT_FALSE(QFile::exists(path("docs/b1")));
  EXPECT_EQ(TrashInfos(), QStringList{"a2.trashinfo"});
  // The session now counts two files and the action one, so the two differ. 420 is the height for
  // that together with the Trash notice: this action bypassed the Trash, but the first one used it
  // and the session still tells so.
  EXPECT_EQ(heights, (QList<int>{310, 420}));
  EXPECT_EQ(window->session().session.fileCount, 2);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(ResultsWindow, NothingIsRemovedWithoutItsDuplicate) {
  const QByteArray a = Pattern(3000);
  // In these cases the two records no longer stand for two equal files. The edited file still has
  // 3000 bytes, so comparing sizes would miss it. A link to the checked file, the same path twice
  // and a hard link would compare as equal, though there is one set of data and removing it would
  // leave no copy or prove nothing.
  const struct {
    const char* name;
    std::function<void(ResultsWindow*)> fault;
    bool sameFileTwice;
    bool hardLinks;
  } cases[] = {
      {"kept file edited", [](ResultsWindow* t) { WriteFile(t->path("k/keep"), Pattern(3000, 'z')); }, false, false},
      {"kept file deleted", [](ResultsWindow* t) { QFile::remove(t->path("k/keep")); }, false, false},
      {"kept file made a link", [](ResultsWindow* t) {
         QFile::remove(t->path("k/keep"));
         QFile::link(t->path("k/copy"), t->path("k/keep"));
       }, false, false},
      {"checked file changed size", [](ResultsWindow* t) { WriteFile(t->path("k/copy"), Pattern(3001)); }, false, false},
      {"one file named twice", nullptr, true, false},
      {"two hard links", nullptr, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(path("k")).removeRecursively();
    QJsonObject keep = LocalFile("k/keep", a), copy = LocalFile("k/copy", a);
    if (c.sameFileTwice) copy = keep;
    if (c.hardLinks) {
      // The link call fails if the new name exists, so the plain copy goes first. QFile::link
      // would make a symbolic link, and this case needs two names for one inode.
      QFile::remove(path("k/copy"));
      ASSERT_EQ(::link(QFile::encodeName(path("k/keep")).constData(), QFile::encodeName(path("k/copy")).constData()), 0);
    }
    Open(Task({{keep, copy}}));
    // The fault comes after the window has loaded the results and before the deletion, so the
    // check has to look at the disk again and not trust the records.
    if (c.fault) c.fault(this);
    Click(0, 1);
    UserDefaults::standard().setBool("HideDffDeleteAlert", true);
    reasons.clear();
    ExpectConclusion(false);
    RunAndWait(&QXDuplicateFileFinderResultController::deleteAction);
    EXPECT_EQ(reasons, QStringList{DffResultsSession::notRemovedText()});
    EXPECT_EQ(counts.last(), "0");
    EXPECT_TRUE(QFileInfo::exists(path("k/copy")) || QFileInfo(path("k/copy")).isSymLink());
    EXPECT_TRUE(TrashInfos().isEmpty());
    EXPECT_EQ(window->session().result.size(), 1);
    window->close();
    // Closing leaves the deletion as a posted event. It is delivered here so that the old window
    // is gone before the next case rewrites its files.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ResultsWindow, StoredCloudFilesAreCheckedByRangesAndAnswerOnce) {
  Account();
  const QByteArray a = Pattern(2000000);
  WriteFile(path("account/d/copy"), a);
  const auto entry = Entry("d/copy");
  const QJsonObject cloud{{"isCloudFile", true}, {"fileSize", a.size()}, {"cloudFileId", QString::fromStdString(entry->entryId())},
                          {"cloudFilePID", QString::fromStdString(entry->parent()->entryId())}, {"cloudFileCloud", "Dropbox"},
                          {"cloudIdentifier", "acct"}, {"cloudFileDisplayName", "Dropbox(a@b.c)/d/copy"}};
  UserDefaults::standard().setBool("HideDffDeleteAlert", true);
  // Signed out: nothing removed, the reason told, the cover down.
  account->setSignedIn(false);
  Open(Task({{LocalFile("keep", a), cloud}}));
  Click(0, 1);
  ExpectConclusion(false);
  RunAndWait(&QXDuplicateFileFinderResultController::deleteAction);
  EXPECT_EQ(reasons, QStringList{"Not removed: In a logged out cloud"});
  EXPECT_FALSE(window->coverView()->isVisible());
  EXPECT_TRUE(QFile::exists(path("account/d/copy")));
  window->close();
  // Signed in: compared with the kept local file by ranges, then deleted from the account.
  account->setSignedIn(true);
  reasons.clear();
  const int ranges = account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange);
  Open(Task({{LocalFile("keep", a), cloud}}));
  Click(0, 1);
  ExpectConclusion(false);
  RunAndWait(&QXDuplicateFileFinderResultController::deleteAction);
  EXPECT_TRUE(reasons.isEmpty()) << reasons.join(";").toStdString();
  EXPECT_FALSE(QFile::exists(path("account/d/copy")));
  // The 2,000,000 bytes take exactly two range requests; the count is a difference, so requests
  // made before this part do not matter.
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange) - ranges, 2);
  EXPECT_TRUE(QFile::exists(path("keep")));
  EXPECT_TRUE(TrashInfos().isEmpty());
}

// The preview: a local file shows at once; a stored cloud file is first downloaded through the download
// window into a temporary "qvDFFP." folder, and a second preview shows that download again; a signed-out
// account tells its reason, and a later preview can still start.
TEST_F(ResultsWindow, PreviewOfLocalAndCloudFiles) {
  Account();
  const QByteArray a = QByteArray("One line of the kept text file.\n").repeated(10000);
  WriteFile(path("account/d/copy.txt"), a);
  const auto entry = Entry("d/copy.txt");
  Open(Task({{LocalFile("keep.txt", a), Cloud(entry, a.size(), "Dropbox(a@b.c)/d/copy.txt")}}));
  using Op = Stratoline::LocalFolderService::Op;
  Click(0, 0);
  window->previewAction();
  ASSERT_TRUE(PreviewPanel::isVisible());
  EXPECT_EQ(PreviewPanel::currentTitle(), "keep.txt");
  EXPECT_TRUE(window->inPreview());
  qvtest::SaveScreens(PreviewPanel::window(), "dff-results-preview");
  window->previewAction();  // nothing while the preview shows
  PreviewPanel::orderOut();
  EXPECT_FALSE(window->inPreview());
  // The local file is unchecked first: with it still checked, checking the cloud file would leave
  // the group no original and be refused.
  Click(0, 0);
  Click(0, 1);
  const DffItemPtr f = Group(0)->items[1];
  ASSERT_TRUE(f->isCloudFile && f->selected);

  account->setSignedIn(false);
  prompter.expect({"dialog", "QXDownloadProgressWindowController", "reject", {}});
  prompter.expectAlert("Quova", "Return");
  window->previewAction();
  ASSERT_TRUE(qvdff::WaitUntil([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join("\n").contains("| In a logged out cloud |")) << prompter.log().join("\n").toStdString();
  EXPECT_FALSE(window->inPreview());
  EXPECT_FALSE(PreviewPanel::isVisible());
  EXPECT_TRUE(f->previewPath.isEmpty());

  account->setSignedIn(true);
  prompter.expect({"dialog", "QXDownloadProgressWindowController", "accept", [&](QDialog* d) {
                     qvtest::SaveScreens(d, "dff-results-preview-download");
                     EXPECT_TRUE(qvdff::WaitUntil([&] { return !f->previewPath.isEmpty(); }));
                   }});
  window->previewAction();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(QFileInfo(f->previewPath).path().section('/', -1).startsWith("qvDFFP.")) << f->previewPath.toStdString();
  EXPECT_EQ(QFileInfo(f->previewPath).fileName(), "copy.txt");
  EXPECT_EQ(ReadFile(f->previewPath), a);
  ASSERT_TRUE(PreviewPanel::isVisible());
  EXPECT_EQ(PreviewPanel::currentTitle(), "copy.txt");
  PreviewPanel::orderOut();
  // The next preview must not add to this count, since the path is set and its file still exists.
  const int downloads = account->requestCount(Op::Download);
  window->previewAction();
  EXPECT_TRUE(PreviewPanel::isVisible());
  EXPECT_EQ(account->requestCount(Op::Download), downloads);
  PreviewPanel::orderOut();
  // The download is gone: the next preview fetches it again.
  QFile::remove(f->previewPath);
  // The path is still set from the first download, so the file on disk is awaited here and not the
  // path.
  prompter.expect({"dialog", "QXDownloadProgressWindowController", "accept", [&](QDialog*) {
                     EXPECT_TRUE(qvdff::WaitUntil([&] { return QFile::exists(f->previewPath); }));
                   }});
  window->previewAction();
  EXPECT_EQ(account->requestCount(Op::Download), downloads + 1);
  PreviewPanel::orderOut();
}

// A stored cloud file's preview is the file its download brought, whatever the record's display name
// says (renamed since the scan, or ".."); a download that fails tells why and shows no preview.
TEST_F(ResultsWindow, CloudPreviewIsTheDownloadedFileNotTheRecordsName) {
  Account();
  const QByteArray a = QByteArray("The copy's own text.\n").repeated(100);
  WriteFile(path("account/d/copy.txt"), a);
  const auto entry = Entry("d/copy.txt");
  // The first name ends in "..", which as a path would mean the folder above; the second is a name
  // the account does not have. The preview must take copy.txt from the download in both cases.
  for (const char* shown : {"Dropbox(a@b.c)/d/..", "Dropbox(a@b.c)/d/old name.txt"}) {
    SCOPED_TRACE(shown);
    Open(Task({{LocalFile("keep.txt", a), Cloud(entry, a.size(), shown)}}));
    Click(0, 1);
    const DffItemPtr f = Group(0)->items[1];
    prompter.expect({"dialog", "QXDownloadProgressWindowController", "accept", [&](QDialog*) {
                       EXPECT_TRUE(qvdff::WaitUntil([&] { return !f->previewPath.isEmpty(); }));
                     }});
    window->previewAction();
    EXPECT_EQ(prompter.remaining(), 0u);
    EXPECT_EQ(QFileInfo(f->previewPath).fileName(), "copy.txt") << f->previewPath.toStdString();
    EXPECT_EQ(ReadFile(f->previewPath), a);
    ASSERT_TRUE(PreviewPanel::isVisible());
    EXPECT_EQ(PreviewPanel::currentTitle(), "copy.txt");
    PreviewPanel::orderOut();
    window->close();
  }

  Open(Task({{LocalFile("keep.txt", a), Cloud(entry, a.size(), "Dropbox(a@b.c)/d/copy.txt")}}));
  Click(0, 1);
  const DffItemPtr f = Group(0)->items[1];
  account->failNext(Stratoline::LocalFolderService::Op::Download, Stratoline::kCSErrorOperationFailed);
  // The dialog is held until the alert queued after it has been answered, which shows that the
  // error is told while the download window is still up.
  prompter.expect({"dialog", "QXDownloadProgressWindowController", "reject", [&](QDialog*) {
                     EXPECT_TRUE(qvdff::WaitUntil([&] { return prompter.remaining() == 0; }));
                   }});
  prompter.expectAlert("Quova", "OK");
  window->previewAction();
  ASSERT_TRUE(qvdff::WaitUntil([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join("\n").contains("The preview could not be prepared.")) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(f->previewPath.isEmpty()) << f->previewPath.toStdString();
  EXPECT_FALSE(PreviewPanel::isVisible());
  EXPECT_FALSE(window->inPreview());
}

TEST_F(ResultsWindow, IgnoreRestoreAndDone) {
  const QByteArray a = Pattern(400);
  auto task = Task({{LocalFile("a1", a), LocalFile("a2", a), LocalFile("a3", a), LocalFile("a4", a)}});
  Open(task);
  Click(0, 1);
  Click(0, 2);
  Click(0, 3);
  ExpectConclusion(false);
  window->ignoreAction();
  EXPECT_EQ(counts, QStringList{"3"});
  EXPECT_EQ(heights, QList<int>{320});
  EXPECT_EQ(window->session().session.fileCount, 3);
  // The file is read afresh at each call, so the comparisons see what was saved and not the
  // window's own list.
  auto ignoreFile = [&] { return QJsonDocument::fromJson(ReadFile(task->ignorePath())).object().value("ignoreList").toArray().toVariantList(); };
  EXPECT_EQ(ignoreFile(), (QVariantList{path("a2"), path("a3"), path("a4")}));
  window->showIgnored();
  EXPECT_EQ(window->ignoredTableView()->rowCount(), 3);
  EXPECT_EQ(window->selectionDetailLabel()->text(), "Show 3 ignored file(s)");
  qvtest::SaveScreens(window, "dff-results-ignored");
  // Row 0 is a2, the first in the ignore file. Restoring it takes it out of the file and puts it
  // back beside a1, so the group has two files again.
  window->ignoredRowClicked(0);
  EXPECT_TRUE(window->removeIgnoredBox()->isActionEnabled());
  window->restoreIgnoredAction();
  EXPECT_EQ(ignoreFile(), (QVariantList{path("a3"), path("a4")}));
  EXPECT_EQ(window->session().result[0]->items.size(), 2);
  // Reopened, the ignore file keeps its files out.
  window->showDuplicate();
  int refreshed = 0;
  QString refreshedPath;
  // The observer is in place before Done is answered, because the refresh comes with it. It writes
  // to locals of this test, so it is removed before they go.
  NotificationCenter::defaultCenter().addObserver("QXDFFRefreshNotification", [&](const Notification& n) {
    ++refreshed;
    refreshedPath = n.object.toString();
  }, this);
  Click(0, 0);
  ExpectConclusion(true);
  window->ignoreAction();
  ASSERT_TRUE(qvdff::WaitUntil([&] { return window.isNull(); }));
  EXPECT_FALSE(QFile::exists(task->resultPath()));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(refreshedPath, task->bgtFile);
  NotificationCenter::defaultCenter().removeObserver(this);
  // Closing without an action keeps the results file.
  auto again = Task({{LocalFile("b1", a), LocalFile("b2", a)}});
  Open(again);
  window->close();
  EXPECT_TRUE(QFile::exists(again->resultPath()));
}

TEST_F(ResultsWindow, ConclusionHeights) {
  // The file counts decide the height and not the sizes: in the equal cases both counts are 1
  // while the sizes are 10 and 20, and the lower window is still expected.
  const struct {
    bool trash, equal;
    int height;
  } cases[] = {{true, false, 420}, {true, true, 310}, {false, false, 410}, {false, true, 320}};
  for (const auto& c : cases) {
    DffCounters action{1, 10, 10}, session{c.equal ? 1 : 2, 20, 20};
    QXDFFConclusionWindowController w(action, session, c.trash, "Documents");
    EXPECT_EQ(w.height(), c.height);
    EXPECT_EQ(w.width(), 375);
    EXPECT_EQ(w.label("taskTitleLabel")->text(), "Space recovered/recycled by the Documents:");
    // The dialog is not on screen yet, so isVisible would be false for its labels; isVisibleTo
    // asks whether they would show along with it.
    EXPECT_EQ(w.label("trashNoticeLabel")->isVisibleTo(&w), c.trash);
    if (c.trash && !c.equal) qvtest::SaveScreens(&w, "dff-conclusion");
  }
  // Each block shows its own counts, and its local line only when local files went.
  QXDFFConclusionWindowController w(DffCounters{1, 10, 0}, DffCounters{3, 30, 30}, false, "Documents");
  EXPECT_EQ(w.label("actionFileCountLabel")->text(), "1");
  EXPECT_EQ(w.label("sessionFileCountLabel")->text(), "3");
  EXPECT_EQ(w.label("sessionFileSizeLabel")->text(), DffResultsSession::formattedSize(30));
  // The action has 0 local bytes and the session 30, so the local line is hidden in one block and
  // shown in the other.
  EXPECT_FALSE(w.label("actionLocalTitle")->isVisibleTo(&w));
  EXPECT_FALSE(w.label("actionLocalSizeLabel")->isVisibleTo(&w));
  EXPECT_TRUE(w.label("sessionLocalTitle")->isVisibleTo(&w));
  EXPECT_TRUE(w.label("sessionLocalSizeLabel")->isVisibleTo(&w));
  // The second argument names the setting that the permanent deletion test turns on to skip this
  // question.
  QXDFFDeleteConfirmWindowController confirm("Are you sure you want to permanently delete file(s)?", "HideDffWipeAlert");
  qvtest::SaveScreens(&confirm, "dff-confirm");
}

}  // namespace
