// Writing to the cloud from real archive windows over signed-in local-folder accounts: the save's format
// decision as a table; unzipping through the picker's answer (the prompts' single-file mode, the last
// unzip settings, the refresh, the files in the account like `unzip -d`); saving (a Zipx conversion
// that `7z t` passes, copies that keep the bytes, a selected folder as the target, the record and the
// cached copy reopened as a cloud archive, the lookup that finds the file at its third try, six failed
// lookups and their alert, an existing record turned "OldDownload"); pasting (a refresh after success,
// none after a stop), also through the files pane's host; the user's errors (a cancelled picker, an
// archive file gone before the save); the archive uploaded to a service's top folder.
#include <QCryptographicHash>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include "PaneWindowFixture.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/CloudSaveFormat.h"
#include "core/window/OperationPrompts.h"
#include "core/window/tests/AlertScreens.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/NotificationCenter.h"
#include "stratoline/LocalFolderService.h"
#include "ui/window/QXMatrixToolbarItem.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

using Op = Stratoline::LocalFolderService::Op;

// Answers each prompt with 0 without opening a window and keeps the single-file flags in the order
// they arrive. A test hands the object over to the view controller and reads the list through a
// raw pointer, so it may do so only while the controller still holds these prompts.
class ModeRecordingPrompts final : public OperationPrompts {
 public:
  QList<bool> modes;
  int runReplace(const QString&) override { return 0; }
  int runReplace(const QString&, const QString&, const QString&, bool) override { return 0; }
  int runOverwrite(const QString&, const QString&, const QString&) override { return 0; }
  int runRetry(const QString&, const QString&, const QString&) override { return 0; }
  void setSingleFileMode(bool single) override { modes << single; }
  // Each window's mode; the replace window's is the one kept.
  void setDisplayMode(Kind kind, bool single) override {
    // Other kinds are dropped, so an operation that sets the mode on several windows still adds a
    // single entry. The tests compare the whole list and would see extra entries without this
    // condition.
    if (kind == Kind::Replace) setSingleFileMode(single);
  }
};

// Fixture with one signed-in account, "acc1", kept in a plain folder on disk. Uploads are
// therefore checked by reading accountFolder directly, and the number of service requests by
// asking the account itself.
class CloudSaveTest : public qvwin::PaneWindowTest {
 protected:
  std::shared_ptr<Stratoline::LocalFolderService> account;
  QString accountFolder;
  // Wraps the base fixture's prompter: expectations still go on prompter, while the alerts and
  // sheets that were shown stay here so that a test can read their texts afterwards.
  std::unique_ptr<qvwin::KeepingPrompter> keeping;
  // Entry ids of the folders named by the two notifications, in order of arrival. They are not
  // cleared between the steps of a test, so a second unzip is awaited with size() == 2 and not
  // with a non-empty list.
  QStringList refreshes, drops;
  NotificationCenter::Token watch = 0, dropWatch = 0;

  void SetUp() override {
    PaneWindowTest::SetUp();
    keeping = std::make_unique<qvwin::KeepingPrompter>(&prompter);
    // The shared prompter is a raw pointer to a member of this fixture, which is why TearDown puts
    // the base's prompter back before the members are destroyed.
    Prompter::setShared(keeping.get());
    // The dictionary is a singleton that outlives a test. Without the reset, accounts registered
    // by an earlier test would still be found here.
    QXSingletonCloudServiceDictionary::getInstance().reset();
    RecentCloudFilesStore::install();
    accountFolder = path("clouds/dropbox");
    account = Stratoline::LocalFolderService::create({accountFolder.toStdString(), "acc1", "Dropbox", true});
    // The account goes only into the dictionary keyed by account identifier. It is not set as the
    // service for the name "Dropbox", so a lookup by service name finds nothing until a test calls
    // setCloudService.
    QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acc1", account);
    // Made before any test body runs, so an untouched account lists as "." and "./inbox", which is
    // what the tests for a cancelled or failed command compare with.
    QDir().mkpath(accountFolder + "/inbox");
    watch = NotificationCenter::defaultCenter().addObserver(
        "QXRefreshExpandedViewAfterZipFileNotification", [this](const Notification& n) { refreshes << n.object.toMap().value("entryId").toString(); });
    dropWatch = NotificationCenter::defaultCenter().addObserver(
        "QXCloudFolderChildrenDropNotification", [this](const Notification& n) { drops << n.object.toMap().value("entryId").toString(); });
  }
  void TearDown() override {
    // Both observers capture this. They go first, so nothing posted while the base closes its
    // windows is recorded, and none of them can run on a destroyed fixture.
    NotificationCenter::defaultCenter().removeObservation(watch);
    NotificationCenter::defaultCenter().removeObservation(dropWatch);
    PaneWindowTest::TearDown();
    // The account is released after the base's teardown has dealt with the windows that may still
    // use it. The dictionary holds a second reference, which the next line gives up.
    account.reset();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Prompter::setShared(&prompter);
  }

  // a.txt, b.txt and sub/c.txt by zip.
  QString makeSmallZip(const QString& name = "small.zip") {
    WriteFile(path("small-src/a.txt"), "alpha");
    WriteFile(path("small-src/b.txt"), "beta");
    WriteFile(path("small-src/sub/c.txt"), "gamma");
    // zip runs inside small-src, so the members get relative names. Because of -r, sub is stored
    // as an entry of its own, which the tests select as "sub/".
    Sh(path("small-src"), "zip -qr '../" + name + "' a.txt b.txt sub");
    return path(name);
  }
  PickerItemRef root() const { return PickerItemRef::initWithCloudService(account); }
  PickerItemRef childOf(const PickerItemRef& folder, const QString& name) { return qvcloud::ChildNamed(folder, name); }
  // Waits until the document has no operation running and then lets the remaining events through.
  // A timeout is recorded as a failure but doesn't end the test, so the checks that follow still
  // run.
  void idle(Open& w) {
    EXPECT_TRUE(WaitFor([&] { return !w.doc->isBusy(); }, 60000));
    settle();
  }
  // A file that can't be opened gives an empty string, which equals no real digest. Comparing an
  // upload that never arrived with an existing source therefore fails as it should.
  static QString sha256(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  // Sorted by byte value, so the order doesn't depend on the machine's locale. The folder itself
  // comes first as ".", and subfolders have lines of their own: an inbox holding just a.txt gives
  // ".", "./a.txt".
  static QStringList listing(const QString& folder) {
    return Sh(folder, "find . | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts);
  }
  // The answer of a picker closed with Save. Without a selected item the copy goes into the folder
  // shown; with one, the selected folder is the target and the shown one is ignored.
  static WindowHost::CloudPickAnswer saveAnswer(const QString& name, std::optional<PickerItemRef> selected,
                                                         const PickerItemRef& shown) {
    WindowHost::CloudPickAnswer a;
    a.code = 3;
    a.saveName = name;
    if (selected) a.selected = {*selected};
    a.shownFolder = shown;
    return a;
  }
  // Runs the window's save command for Dropbox with the answer; true once the copy opened.
  bool saveThroughPicker(Open& w, const WindowHost::CloudPickAnswer& answer) {
    // The answer is queued before the command runs, because the picker takes it while the command
    // is being performed.
    w.c->pickAnswers.push_back(answer);
    // One window can save several times, so the wait is for the list to grow past its present
    // size. A check for a non-empty list would pass at once on the second save.
    const qsizetype before = w.c->openedUploads.size();
    EXPECT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "acc1", true, "File", {}));
    return WaitFor([&] { return w.c->openedUploads.size() > before; }, 30000);
  }
  QStringList recordOf(const QString& fileName) const {
    // Gives the five fields of the first record whose file has this name, or an empty list if
    // there is none. Field 1 is a file URL. The "/" put before the name makes the whole name
    // count, so a record of "mycopy.zip" doesn't answer for "copy.zip".
    for (const QVariant& r : RecentCloudFilesStore::shared()->records()) {
      const QStringList v = RecentCloudFiles::valuesOf(r);
      if (QUrl(v.value(1)).toLocalFile().endsWith("/" + fileName)) return v;
    }
    return {};
  }
};

// A conversion is asked for only when the chosen extension names another known format than the
// archive's. Case doesn't matter, and "lzh" counts as "lha": copy.LZH from a.zip gives convert
// with extension "lha", while copy.zip from B.ZIP stays as it is. Names with no extension, with
// "txt" or with "jar" leave the file alone. When nothing is converted, extension and type are both
// empty.
TEST(CloudSaveFormatTest, TheChosenNamesFormatAgainstTheArchivesFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString zip = dir.path() + "/a.zip", upper = dir.path() + "/B.ZIP", bz2 = dir.path() + "/n.txt.bz2",
                sevenZ = dir.path() + "/s.7z";
  WriteFile(dir.path() + "/n.txt", "note");
  // The order matters: B.ZIP is a copy of the finished a.zip, and bzip2 needs -k to leave n.txt in
  // place for the 7z call after it.
  Sh(dir.path(), "zip -q a.zip n.txt && cp a.zip B.ZIP && bzip2 -k n.txt && 7z a -bd -y s.7z n.txt >/dev/null");
  struct Case {
    QString chosen, archive;
    bool convert;
    const char* extension;
    const char* type;
  } cases[] = {
      {"copy.zipx", zip, true, "zipx", "com.quova.zipx-archive"},
      {"copy.zip", zip, false, "", ""},
      {"X.ZIP", zip, false, "", ""},
      {"copy.zip", upper, false, "", ""},
      {"copy.lha", zip, true, "lha", "public.archive.lha"},
      {"copy.LZH", zip, true, "lha", "public.archive.lha"},
      {"copy.bz2", bz2, false, "", ""},
      {"copy.zip", bz2, true, "zip", "com.quova.zip-archive"},
      {"copy.zip", sevenZ, true, "zip", "com.quova.zip-archive"},
      {"copy.jar", sevenZ, false, "", ""},
      {"copy.txt", zip, false, "", ""},
      {"copy", zip, false, "", ""},
  };
  for (const Case& c : cases) {
    const CloudSaveFormat::Decision d = CloudSaveFormat::decide(c.chosen, c.archive);
    EXPECT_EQ(d.convert, c.convert) << c.chosen.toStdString() << " from " << c.archive.toStdString();
    EXPECT_EQ(d.extension, c.extension) << c.chosen.toStdString();
    EXPECT_EQ(d.archiveType, c.type) << c.chosen.toStdString();
  }
}

// A password, or a filter that leaves files out, rewrites every member into the chosen format of ours;
// a format that cannot take them refuses the save.
TEST(CloudSaveFormatTest, APasswordOrAFilterRewritesIntoTheChosenFormatOrRefuses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The filters are read from the standard defaults, so the test puts in an object of its own
  // before the first decision. The last line of the test takes it out again, so that the list
  // doesn't reach other tests.
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  // A case's filter is an index into this list, with -1 for no filter. Filter 0 lets everything
  // through, 1 takes only *.txt and 2 takes everything except *.bin.
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.txt"}}, {"ExcludeFilterList", QStringList{}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{"*.bin"}}}});
  const QString zip = dir.path() + "/a.zip", sevenZ = dir.path() + "/s.7z";
  WriteFile(dir.path() + "/n.txt", "note");
  Sh(dir.path(), "zip -q a.zip n.txt && 7z a -bd -y s.7z n.txt >/dev/null");
  struct Case {
    QString chosen, archive, password;
    qint64 filter;
    bool rewrite, convert, refused;
    const char* extension;
  } cases[] = {
      {"copy.zip", zip, "pw", -1, true, false, false, "zip"},
      {"copy.zipx", zip, "pw", -1, true, false, false, "zipx"},
      {"copy.zip", sevenZ, "pw", -1, true, false, false, "zip"},
      {"copy.zip", zip, "", 0, false, false, false, ""},
      {"copy.zipx", zip, "", 0, false, true, false, "zipx"},
      {"copy.zip", zip, "", 1, true, false, false, "zip"},
      {"copy.zip", zip, "", 2, true, false, false, "zip"},
      {"copy.lha", zip, "", 1, true, false, false, "lha"},
      {"copy.lha", zip, "pw", -1, false, false, true, ""},
      {"copy.7z", sevenZ, "pw", -1, false, false, true, ""},
      {"copy.7z", sevenZ, "", 1, false, false, true, ""},
      {"copy.7z", sevenZ, "", 0, false, false, false, ""},
  };
  // Rewriting and converting exclude each other. copy.zipx from a.zip under filter 0 is a plain
  // conversion, since that filter leaves nothing out; with the password "pw" it becomes a rewrite
  // and convert is false. Filters 1 and 2 force a rewrite although the only member, n.txt, passes
  // both, so the decision follows the filter and not the members. "lha" takes a filter but refuses
  // a password; "7z" refuses both.
  for (const Case& c : cases) {
    const CloudSaveFormat::Decision d = CloudSaveFormat::decide(c.chosen, c.archive, {c.password, c.filter});
    const std::string what = c.chosen.toStdString() + " password " + c.password.toStdString() + " filter " + std::to_string(c.filter);
    EXPECT_EQ(d.rewrite, c.rewrite) << what;
    EXPECT_EQ(d.convert, c.convert) << what;
    // The refusal is a text for the user, and an empty one means that the save may go on. The
    // password 7z case has a refusal and neither of the two flags.
    EXPECT_EQ(!d.refusal.isEmpty(), c.refused) << what;
    EXPECT_EQ(d.extension, c.extension) << what;
  }
  UserDefaults::setStandard(nullptr);
}

// Three unzips from one window, each waited for by the number of refreshes so far. The later
// listings build on what the earlier steps left in the inbox, so the steps can't be reordered.
TEST_F(CloudSaveTest, UnzipThroughThePickerFillsTheChosenFolder) {
  Open& w = open(makeSmallZip());
  auto prompts = std::make_unique<ModeRecordingPrompts>();
  // Taken before the move, which leaves the unique_ptr empty. The object itself lives on in the
  // view controller.
  ModeRecordingPrompts* modes = prompts.get();
  w.vc()->setOperationPrompts(std::move(prompts));
  const PickerItemRef inbox = childOf(root(), "inbox");

  // One selected entry: single-file prompts, into the selected folder.
  w.vc()->zipArchiveArrayController()->setSelectedObjects({w.doc->rootFolder()->entryForPath("a.txt")});
  WindowHost::CloudPickAnswer one;
  one.code = 4;
  // Index 1 unzips the selected entries and 0 the whole archive. Here a.txt alone must arrive,
  // although the zip has three files.
  one.unzipSelectionIndex = 1;
  one.selected = {inbox};
  one.shownFolder = root();
  w.c->pickAnswers.push_back(one);
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropboxSubMenuItem:", "acc1", true, "File", "Unzip to"));
  ASSERT_TRUE(WaitFor([&] { return !refreshes.isEmpty(); }, 30000));
  idle(w);
  EXPECT_EQ(w.c->calls.filter("cloudPicker"), QStringList{"cloudPicker Dropbox acc1 mode 4 selected 1"});
  // One selected file makes one entry, and it is true. The two entries selected later add a false,
  // even though sub holds just one file.
  EXPECT_EQ(modes->modes, QList<bool>{true});
  EXPECT_EQ(listing(accountFolder + "/inbox"), (QStringList{".", "./a.txt"}));
  EXPECT_EQ(refreshes, QStringList{inbox.entryId()});
  // The folder's listing is dropped a second after the upload.
  ASSERT_TRUE(WaitFor([&] { return !drops.isEmpty(); }, 5000));
  EXPECT_EQ(drops, QStringList{inbox.entryId()});
  UserDefaults& d = UserDefaults::standard();
  EXPECT_EQ(d.stringForKey("prefsLastUnzipCloudName"), "Dropbox");
  EXPECT_EQ(d.stringForKey("prefsLastUnzipCloudIdentifier"), "acc1");
  // The path is stored relative to the account's top folder and not as the path on disk.
  EXPECT_EQ(d.stringForKey("prefsLastUnzipFolderPath"), "/inbox");
  EXPECT_TRUE(d.stringForKey("LastSuccessOcuCloudName").isEmpty());

  // Two entries: the prompts keep apply-to-all.
  w.vc()->zipArchiveArrayController()->setSelectedObjects(
      {w.doc->rootFolder()->entryForPath("b.txt"), w.doc->rootFolder()->entryForPath("sub/")});
  // The same answer serves again: index 1 and the inbox still fit, and just the selection in the
  // archive has changed.
  w.c->pickAnswers.push_back(one);
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropbox:", "acc1", true, "File", {}));
  ASSERT_TRUE(WaitFor([&] { return refreshes.size() == 2; }, 30000));
  idle(w);
  EXPECT_EQ(modes->modes, (QList<bool>{true, false}));
  EXPECT_EQ(listing(accountFolder + "/inbox"), (QStringList{".", "./a.txt", "./b.txt", "./sub", "./sub/c.txt"}));

  // Everything into the folder shown, with nothing picked there: as `unzip -d` makes it.
  WindowHost::CloudPickAnswer all;
  all.code = 4;
  all.unzipSelectionIndex = 0;
  all.shownFolder = childOf(root(), "inbox");
  // Emptied so that the files from the first two unzips neither raise replace prompts nor hide a
  // file that the full unzip failed to bring.
  QDir(accountFolder + "/inbox").removeRecursively();
  QDir().mkpath(accountFolder + "/inbox");
  // Looked up again now that the folder has been made anew, so the answer refers to the folder
  // that exists.
  all.shownFolder = childOf(root(), "inbox");
  w.c->pickAnswers.push_back(all);
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropbox:", "acc1", true, "File", {}));
  ASSERT_TRUE(WaitFor([&] { return refreshes.size() == 3; }, 30000));
  idle(w);
  // The reference is made by unzip itself from the same archive, so the comparison covers folders
  // as well as files. The listing shows names only; the contents are compared on the line after
  // it.
  Sh(dir.path(), "unzip -q small.zip -d peer");
  EXPECT_EQ(listing(accountFolder + "/inbox"), listing(path("peer")));
  EXPECT_EQ(Sh(accountFolder + "/inbox", "cat a.txt b.txt sub/c.txt"), "alphabetagamma");
}

// A command can be accepted and still do nothing. Both cancelled pickers and the parent without an
// account return true, while the add command returns false because it isn't handled on this path.
TEST_F(CloudSaveTest, ACancelledPickerOrASubmenusParentChangesNothing) {
  Open& w = open(makeSmallZip());
  w.c->pickAnswers.push_back({});  // cancelled
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropbox:", "acc1", true, "File", {}));
  w.c->pickAnswers.push_back({});
  ASSERT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "acc1", true, "File", {}));
  // The parent of an account submenu has no account: no picker.
  ASSERT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "", true, "File", {}));
  EXPECT_FALSE(w.vc()->performCloudCommand("addFilesFromDropbox:", "acc1", true, "File", {}));
  idle(w);
  // Two pickers for four commands: the cancelled unzip and the cancelled save. The request counter
  // shows that no upload was even tried, which the listing alone couldn't tell.
  EXPECT_EQ(w.c->calls.filter("cloudPicker").size(), 2);
  EXPECT_EQ(listing(accountFolder), (QStringList{".", "./inbox"}));
  EXPECT_EQ(account->requestCount(Op::Upload), 0);
  EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CloudSaveTest, ASaveConvertsOnlyWhenTheNameAsksForAnotherFormat) {
  const QString zip = makeSmallZip();
  // Hashed before the window opens the archive, so a save that changed the source itself would
  // show up as well.
  const QString source = sha256(zip);
  Open& w = open(zip);
  const PickerItemRef inbox = childOf(root(), "inbox");

  // Zipx: converted, into the folder shown.
  ASSERT_TRUE(saveThroughPicker(w, saveAnswer("copy.zipx", std::nullopt, root())));
  EXPECT_EQ(w.c->calls.filter("cloudPicker"), QStringList{"cloudPicker Dropbox acc1 mode 3 selected 1"});
  ASSERT_TRUE(QFileInfo::exists(accountFolder + "/copy.zipx"));
  // The conversion writes a new file, so there is no digest to compare with. 7z reads through the
  // members and prints this line only if no error was found.
  EXPECT_TRUE(Sh(accountFolder, "7z t copy.zipx").contains("Everything is Ok"));

  // The same format, also in capitals, is the file unchanged; a selected folder is the target.
  ASSERT_TRUE(saveThroughPicker(w, saveAnswer("copy.zip", inbox, root())));
  EXPECT_EQ(sha256(accountFolder + "/inbox/copy.zip"), source);
  ASSERT_TRUE(saveThroughPicker(w, saveAnswer("X.ZIP", std::nullopt, root())));
  EXPECT_EQ(sha256(accountFolder + "/X.ZIP"), source);
  // The previous save had the top folder shown and the inbox selected. A copy in the top folder
  // would mean that the shown folder had won over the selected one.
  EXPECT_FALSE(QFileInfo::exists(accountFolder + "/copy.zip"));

  // A bzip2 file under its own extension: unchanged too.
  WriteFile(path("n.txt"), "a note");
  Sh(dir.path(), "bzip2 -k n.txt");
  Open& bz = open(path("n.txt.bz2"), "bzip2");
  ASSERT_TRUE(saveThroughPicker(bz, saveAnswer("copy.bz2", std::nullopt, root())));
  EXPECT_EQ(sha256(accountFolder + "/copy.bz2"), sha256(path("n.txt.bz2")));
}

// Follows one upload from the cached copy to its record, then repeats it with the same name and
// folder to see what is renewed and what is kept.
TEST_F(CloudSaveTest, TheUploadedCopyIsRecordedCachedAndReopened) {
  const QString zip = makeSmallZip();
  Open& w = open(zip);
  bool closed = false;
  // Connected before the save, since the signal comes during it: the window of the original closes
  // once the uploaded copy has been opened in its place.
  QObject::connect(w.doc.get(), &Document::closed, [&] { closed = true; });
  ASSERT_TRUE(saveThroughPicker(w, saveAnswer("copy.zip", std::nullopt, root())));
  ASSERT_TRUE(WaitFor([&] { return closed; }));
  const auto opened = w.c->openedUploads.last();
  // Cached as temp/PickerDownloadAndUploadSubFolder/Dropbox/ACCOUNT/TIME/Dropbox/copy.zip.
  const QStringList parts = opened.path.split('/');
  // The checks below count back from the end of the path, so a shorter path has to stop the test
  // before it is indexed.
  ASSERT_GE(parts.size(), 6);
  EXPECT_TRUE(opened.path.startsWith(TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder/Dropbox/"));
  EXPECT_EQ(parts.last(), "copy.zip");
  EXPECT_EQ(parts[parts.size() - 2], "Dropbox");
  EXPECT_EQ(sha256(opened.path), sha256(zip));
  EXPECT_EQ(opened.fileName, "copy.zip");
  EXPECT_TRUE(opened.folderId.isEmpty());  // the account's top folder
  ASSERT_TRUE(opened.date.has_value());
  // The date given on opening is that of the cached file, not the time of the upload or the date
  // of the original.
  EXPECT_EQ(*opened.date, QFileInfo(opened.path).lastModified());
  const QStringList record = recordOf("copy.zip");
  ASSERT_EQ(record.size(), 5);
  EXPECT_EQ(record[0], "Dropbox");
  EXPECT_EQ(QUrl(record[1]).toLocalFile(), opened.path);
  // Counting from the end of ACCOUNT/TIME/Dropbox/copy.zip, the last part is the file, the next
  // "Dropbox", then the time and, fourth from the end, the account's folder, which the record
  // repeats.
  EXPECT_EQ(record[2], parts[parts.size() - 4]);
  EXPECT_EQ(record[3], "NewDownload");

  // Saved again under that name into that folder (replacing the cloud's file): the record turns
  // "OldDownload", the earlier copy stays.
  Open& again = open(zip);
  // The account already holds copy.zip from the first save, so the upload asks before it replaces
  // the file. Without this expectation the prompt would have no answer.
  prompter.expect({"dialog", "ReplaceFileWindow", "0", {}});
  ASSERT_TRUE(saveThroughPicker(again, saveAnswer("copy.zip", std::nullopt, root())));
  const QStringList second = recordOf("copy.zip");
  EXPECT_EQ(second.value(3), "OldDownload");
  EXPECT_EQ(QUrl(second.value(1)).toLocalFile(), again.c->openedUploads.last().path);
  // The second copy is cached under a path of its own, so the first file isn't overwritten. The
  // store still has a single record: it is updated to the new path instead of being joined by
  // another.
  EXPECT_NE(again.c->openedUploads.last().path, opened.path);
  EXPECT_TRUE(QFileInfo::exists(opened.path));
  EXPECT_EQ(RecentCloudFilesStore::shared()->records().size(), 1);
}

TEST_F(CloudSaveTest, TheUploadedFileIsLookedUpSixTimesASecondApart) {
  const QString zip = makeSmallZip();
  // The first round lets the file turn up in time, and the second never does. The round's name
  // goes into the work folder and the upload, so the two don't meet in the same account.
  for (const bool appears : {true, false}) {
    Open& w = open(zip);
    // The uploaded file, not (yet) listed by the account's top folder.
    const QString name = appears ? "third.zip" : "never.zip";
    const QString uploaded = path("work-" + name + "/" + name);
    QDir().mkpath(QFileInfo(uploaded).path());
    ASSERT_TRUE(QFile::copy(zip, uploaded));
    if (!appears) {
      prompter.expectAlert("", "OK");
      // A folder of that name is no uploaded file.
      QDir().mkpath(accountFolder + "/" + name);
    }
    // The account is shared by both rounds and its counters run on, so each round compares
    // differences from these values.
    const int lists = account->requestCount(Op::List), finds = account->requestCount(Op::Find);
    // The counter starts at 0 here because loadUploadedFile is called directly, without the upload
    // that normally comes before it.
    w.vc()->loadUploadFileRetryCount = 0;
    w.vc()->loadUploadedFile({uploaded, root()});
    if (appears) {
      // Listed from the third lookup on (the second failed lookup waits a second for the next).
      ASSERT_TRUE(WaitFor([&] { return w.vc()->loadUploadFileRetryCount == 2; }, 30000));
      ASSERT_TRUE(QFile::copy(zip, accountFolder + "/" + name));
      ASSERT_TRUE(WaitFor([&] { return !w.c->openedUploads.isEmpty(); }, 30000));
      EXPECT_EQ(w.vc()->loadUploadFileRetryCount, 2);
      // Each lookup asks the folder for the name; none lists it.
      EXPECT_EQ(account->requestCount(Op::Find) - finds, 3);
      EXPECT_EQ(account->requestCount(Op::List), lists);
      EXPECT_EQ(w.c->openedUploads.last().fileName, name);
      EXPECT_FALSE(QFileInfo::exists(QFileInfo(uploaded).path()));  // the emptied work folder went
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }, 30000));
    settle();
    EXPECT_EQ(keeping->alerts.last().informativeText, "Upload file failed, please try again.");
    // Six lookups leave the count at 5: each of the first five failures raises it and plans
    // another try, and the sixth shows the alert instead.
    EXPECT_EQ(w.vc()->loadUploadFileRetryCount, 5);
    EXPECT_EQ(account->requestCount(Op::Find) - finds, 6);
    EXPECT_EQ(account->requestCount(Op::List), lists);
    EXPECT_TRUE(w.c->openedUploads.isEmpty());
    EXPECT_TRUE(w.window->isVisible());
    // After a failure the uploaded file stays in its work folder and the window stays open. After
    // a success, as in the first round, the work folder is removed.
    EXPECT_TRUE(QFileInfo::exists(uploaded));
    qvwin::SaveLastAlertScreens(keeping->alerts, "cloud_save_upload_failed");
  }
}

TEST_F(CloudSaveTest, AnArchiveFileGoneBeforeTheSaveShowsTheCopysErrorAndUploadsNothing) {
  const QString zip = makeSmallZip("gone.zip");
  Open& w = open(zip);
  // Removed once the window is open, so the command itself starts normally and it is the copying
  // of the archive that fails.
  ASSERT_TRUE(QFile::remove(zip));
  prompter.expectAlert("", "OK");
  w.c->pickAnswers.push_back(saveAnswer("copy.zip", std::nullopt, root()));
  ASSERT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "acc1", true, "File", {}));
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }, 30000));
  idle(w);
  EXPECT_EQ(account->requestCount(Op::Upload), 0);
  EXPECT_TRUE(w.c->openedUploads.isEmpty());
}

TEST_F(CloudSaveTest, AWorkFolderThatCannotBeMadeStopsTheUnzipAndTheSave) {
  Open& w = open(makeSmallZip());
  // A file where the cloud folder should be.
  const QString picker = ArchiveCloudService::pickerTempFolder();
  // A folder left there by earlier operations has to go first, because WriteFile can't put a file
  // where a folder stands.
  QDir(picker).removeRecursively();
  // With a regular file at this path no folder can be made at or below it, which is the failure
  // wanted for both commands.
  WriteFile(picker, "in the way");
  WindowHost::CloudPickAnswer unzip;
  unzip.code = 4;
  unzip.unzipSelectionIndex = 0;
  unzip.shownFolder = root();
  w.c->pickAnswers.push_back(unzip);
  // One alert is expected for each command, queued just before it. The wait for remaining() == 0
  // below therefore needs both of them to have been shown.
  prompter.expectAlert("couldn't be created", "OK");
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropbox:", "acc1", true, "File", {}));
  w.c->pickAnswers.push_back(saveAnswer("copy.zip", std::nullopt, root()));
  prompter.expectAlert("couldn't be created", "OK");
  ASSERT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "acc1", true, "File", {}));
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }, 10000));
  idle(w);
  EXPECT_EQ(account->requestCount(Op::Upload), 0);
  EXPECT_EQ(listing(accountFolder), (QStringList{".", "./inbox"}));
  EXPECT_TRUE(refreshes.isEmpty());
  EXPECT_TRUE(w.c->openedUploads.isEmpty());
  // The path lies outside the account, and the file would keep later cloud operations from making
  // their work folder.
  QFile::remove(picker);
}

TEST_F(CloudSaveTest, APasteRefreshesTheFolderOnlyAfterItWentThrough) {
  Open& w = open(makeSmallZip());
  const PickerItemRef inbox = childOf(root(), "inbox");
  WriteFile(path("local/p.txt"), "pasted");
  WriteFile(path("local/dir/q.txt"), "deep");
  // The pasted folder is marked by the true passed below and goes up with its contents, so
  // dir/q.txt must arrive below dir and not beside p.txt.
  w.vc()->pasteItems({PickerItemRef::initWithLocalPath(path("local/p.txt"), false),
                      PickerItemRef::initWithLocalPath(path("local/dir"), true)},
                     inbox);
  ASSERT_TRUE(WaitFor([&] { return !refreshes.isEmpty(); }, 30000));
  idle(w);
  EXPECT_EQ(refreshes, QStringList{inbox.entryId()});
  EXPECT_EQ(listing(accountFolder + "/inbox"), (QStringList{".", "./dir", "./dir/q.txt", "./p.txt"}));

  // A failed upload the user stops: no refresh.
  account->failNext(Op::Upload, Stratoline::kCSErrorOperationFailed);
  prompter.expect({"dialog", "RetryWindow", "2", {}});
  WriteFile(path("local/r.txt"), "again");
  // The drop of the first paste comes about a second late. It is awaited here so that a count
  // still at 1 in the end shows that the stopped paste caused none.
  ASSERT_TRUE(WaitFor([&] { return drops.size() == 1; }, 5000));
  w.vc()->pasteItems({PickerItemRef::initWithLocalPath(path("local/r.txt"), false)}, inbox);
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }, 30000));
  idle(w);
  // Nothing can be waited for when nothing should happen, so the test lets more than the one
  // second go by in which a drop would have arrived.
  QTest::qWait(1200);
  EXPECT_EQ(refreshes.size(), 1);
  EXPECT_EQ(drops.size(), 1);
}

// The same call is made twice, first with no service under the name "Dropbox" and then with one.
// The first call must end in the sheet and leave the block unrun.
TEST_F(CloudSaveTest, TheArchiveGoesToAServicesTopFolderAndTheBlockGetsItsFile) {
  const QString zip = makeSmallZip("top.zip");
  Open& w = open(zip);
  // No service of that name: the sheet saying so, nothing uploaded.
  prompter.expectAlert("No cloud service is available.", "OK");
  bool ran = false;
  w.vc()->getCloudUploadFileWithCloudServiceName("Dropbox", [&](std::optional<PickerItemRef>) { ran = true; });
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  settle();
  ASSERT_EQ(keeping->sheets.size(), 1);
  EXPECT_EQ(keeping->sheets[0].informativeText, "Sign in to the cloud service first, then try again.");
  EXPECT_FALSE(ran);
  qvwin::SaveLastAlertScreens(keeping->sheets, "cloud_save_no_service");

  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", account);
  // Files around the upload's name; the uploaded file is found by its exact name.
  WriteFile(accountFolder + "/Top.zip", "another");
  WriteFile(accountFolder + "/top.zip.bak", "another");
  const int lists = account->requestCount(Op::List);
  std::optional<PickerItemRef> delivered;
  // ran is still false from the first call, as checked above, so it can serve again to tell when
  // the block has been given its file.
  w.vc()->getCloudUploadFileWithCloudServiceName("Dropbox", [&](std::optional<PickerItemRef> file) {
    ran = true;
    delivered = file;
  });
  ASSERT_TRUE(WaitFor([&] { return ran; }, 30000));
  idle(w);
  EXPECT_EQ(sha256(accountFolder + "/top.zip"), sha256(zip));
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(delivered->name(), "top.zip");
  EXPECT_EQ(delivered->size(), QFileInfo(zip).size());
  // The top folder is listed before the upload and by the upload (to find its entry), not after: the
  // file is asked for by name.
  EXPECT_EQ(account->requestCount(Op::List) - lists, 2);
  // The upload also ties the open document to the cloud: it now counts as a cloud file, and its
  // related folder is the top folder it went to.
  EXPECT_TRUE(w.doc->isCloudFile.load());
  ASSERT_TRUE(w.vc()->relatedCloudFolder.has_value());
  EXPECT_TRUE(w.vc()->relatedCloudFolder->isRoot());
}

TEST_F(CloudSaveTest, ASignedOutServiceIsOnlySignedInAndLinkoraThenComposesItsLinkMail) {
  Open& w = open(makeSmallZip("top.zip"));
  QStringList composed;
  // Replaced so that the names are collected and no mail is composed. It has to be in place before
  // the first call, which reaches it once the sign-in is done.
  w.vc()->cloudService().composeMailAndInsertTheLinkUsing = [&](const QString& name) { composed << name; };
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const QString linkoraFolder = path("clouds/linkora"), dropboxFolder = path("clouds/dropbox-out");
  // The last value is the signed-in state: false here, true for the fixture's account. Both
  // services have their own folder and replace nothing in the fixture's dictionary by identifier.
  auto linkora = Stratoline::LocalFolderService::create({linkoraFolder.toStdString(), "linkora", "Linkora", false});
  auto dropbox = Stratoline::LocalFolderService::create({dropboxFolder.toStdString(), "acc9", "Dropbox", false});
  registry.setCloudService("Linkora", linkora);
  registry.setCloudService("Dropbox", dropbox);
  bool ran = false;
  w.vc()->getCloudUploadFileWithCloudServiceName("Linkora", [&](std::optional<PickerItemRef>) { ran = true; });
  ASSERT_TRUE(WaitFor([&] { return !composed.isEmpty(); }, 10000));
  EXPECT_EQ(composed, QStringList{"Linkora"});
  EXPECT_TRUE(linkora->isLogin());
  w.vc()->getCloudUploadFileWithCloudServiceName("Dropbox", [&](std::optional<PickerItemRef>) { ran = true; });
  ASSERT_TRUE(WaitFor([&] { return dropbox->isLogin(); }, 10000));
  idle(w);
  // Still one entry after both sign-ins: Dropbox is signed in and left at that, with no mail, no
  // block and no upload.
  EXPECT_EQ(composed, QStringList{"Linkora"});
  EXPECT_FALSE(ran);
  EXPECT_EQ(linkora->requestCount(Op::Upload) + dropbox->requestCount(Op::Upload), 0);
  EXPECT_FALSE(w.doc->isCloudFile.load());
}

TEST_F(CloudSaveTest, TheFilesPanesPasteIntoACloudFolderReachesTheAccount) {
  Open& w = open(makeSmallZip());
  // The pane's host as the window set it, over a node the collaborators know as the inbox.
  const PickerItemRef inbox = childOf(root(), "inbox");
  WriteFile(path("local/p.txt"), "pasted");
  ASSERT_NE(w.window->fileExpandedViewController(), nullptr);
  // The test calls the host's functions directly, the way the pane would on a paste or a drop, so
  // it covers the window's wiring and not the pane's own handling.
  const FilesPaneHost host = w.window->fileExpandedViewController()->host();
  ASSERT_TRUE(host.pasteItemsToCloudFolder);
  ASSERT_TRUE(host.extractFilesToCloudFolder);
  // Any node is answered with the inbox, which is why the calls below can pass nullptr as the
  // folder. It must be set before the first of them.
  w.c->cloudItems = [&](const std::shared_ptr<QXBaseNode>&) { return std::optional<PickerItemRef>(inbox); };
  host.pasteItemsToCloudFolder({path("local/p.txt")}, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !refreshes.isEmpty(); }, 30000));
  idle(w);
  EXPECT_EQ(Sh(accountFolder + "/inbox", "cat p.txt"), "pasted");
  // The archive pane's selection dropped on the folder.
  w.vc()->zipArchiveArrayController()->setSelectedObjects({w.doc->rootFolder()->entryForPath("b.txt")});
  // The entries aren't passed in: the call takes what is selected in the archive pane, so the
  // selection has to be made first.
  host.extractFilesToCloudFolder(nullptr);
  ASSERT_TRUE(WaitFor([&] { return refreshes.size() == 2; }, 30000));
  idle(w);
  EXPECT_EQ(Sh(accountFolder + "/inbox", "cat b.txt"), "beta");
}

TEST_F(CloudSaveTest, TheToolbarsUnzipAsksWhichOfSeveralAccounts) {
  const QString second = path("clouds/dropbox-two");
  // The second account has a folder of its own, so an unzip that went to the wrong account would
  // show in the listing.
  auto two = Stratoline::LocalFolderService::create({second.toStdString(), "acc2", "Dropbox", true});
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("acc2", two);
  registry.addCloudAccountIdentifier("acc1", "Dropbox", "one@example.com");
  registry.addCloudAccountIdentifier("acc2", "Dropbox", "two@example.com");
  settle();
  Open& w = open(makeSmallZip());
  auto* unzipTo = w.window->findChild<QXMatrixToolbarItem*>("unzipToItem");
  ASSERT_NE(unzipTo, nullptr);
  QAction* toDropbox = nullptr;
  for (QAction* a : unzipTo->menu()->actions())
    if (a->data().toString() == "extractFilesToDropbox:") toDropbox = a;
  ASSERT_NE(toDropbox, nullptr);
  toDropbox->trigger();
  // Nothing happens until an account is chosen.
  EXPECT_TRUE(w.c->calls.filter("cloudPicker").isEmpty());
  // The menu is looked up after the trigger, since it is that command which brings it up when a
  // service has more than one account.
  auto* menu = w.window->findChild<QMenu*>("cloudAccountsMenu");
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  for (QAction* a : menu->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"one@example.com", "two@example.com"}));
  WindowHost::CloudPickAnswer all;
  all.code = 4;
  all.unzipSelectionIndex = 0;
  all.shownFolder = PickerItemRef::initWithCloudService(two);
  w.c->pickAnswers.push_back(all);
  // The entries follow the order in which the identifiers were added, so index 1 is "acc2". The
  // picker's answer was queued before this, as the trigger asks for it at once.
  menu->actions()[1]->trigger();
  // Checked without a wait: the picker has been run by the time trigger returns. "selected 0" fits
  // a window in which no entry was selected.
  EXPECT_EQ(w.c->calls.filter("cloudPicker"), QStringList{"cloudPicker Dropbox acc2 mode 4 selected 0"});
  ASSERT_TRUE(WaitFor([&] { return !refreshes.isEmpty(); }, 30000));
  idle(w);
  EXPECT_EQ(listing(second), (QStringList{".", "./a.txt", "./b.txt", "./sub", "./sub/c.txt"}));
  // Chosen from a menu of no title, the unzip counts as the archive pane's.
  EXPECT_TRUE(w.c->calls.filter("track ").join("\n").contains("ZipPane")) << w.c->calls.filter("track ").join("\n").toStdString();
}

}  // namespace
