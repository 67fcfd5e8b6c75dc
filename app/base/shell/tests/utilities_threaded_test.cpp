// Shared utilities as tables: temporary folders made from eight threads (every name recorded, all gone
// after the next launch's clean-up), the private temporary directory's checks, common paths, ancestors
// and bundle roots, recursive path lists, archive extensions from content, and the panels' folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/shell/PanelFolders.h"
#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "platform/Clock.h"
#include "platform/PrivateTempDir.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;

namespace {

// The fixture loads a settings store from its standard file for each test and offers a folder tree
// under the test root, which mk fills with empty files or folders. The temporary folder tests
// follow one path: a folder is made, its name is recorded in the store, and clearRecorded later
// removes what the records name. The store must therefore be in place before a folder is made. The
// other tests run the directory check and the path, copy and panel helpers on real files, links,
// pipes and stored settings.
class Utilities : public ::testing::Test {
 protected:
  void SetUp() override { UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath())); }
  void TearDown() override { UserDefaults::setStandard(nullptr); }
  QString root() const { return qvtest::TestRoot() + "/t"; }
  // Returns the absolute path. Parent folders are made first because opening a file does not
  // create them, and a file that exists already is emptied.
  QString mk(const QString& rel, bool folder = false) {
    const QString p = root() + "/" + rel;
    if (folder) {
      QDir().mkpath(p);
    } else {
      QDir().mkpath(QFileInfo(p).path());
      QFile f(p);
      f.open(QIODevice::WriteOnly);
    }
    return p;
  }
};

}  // namespace

TEST_F(Utilities, TemporaryFoldersFromEightThreadsAreAllRecordedAndGoneAfterTheCleanUp) {
  constexpr int kThreads = 8, kEach = 25;
  // The outer vector gets its full size before the threads start and each thread appends only to
  // its own list, so the results need no lock.
  std::vector<QStringList> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      // Odd turns use the first template and even ones the second, so all threads ask for names
      // from the same two patterns at once.
      for (int i = 0; i < kEach; ++i)
        made[t] << TemporaryFolders::pathForTemporaryFolderWithTemplate(i % 2 ? "qvFO.XXXXXX" : "qvAO.XXXXXX");
    });
  }
  for (auto& th : threads) th.join();
  std::set<QString> names;
  const QString dir = TemporaryFolders::directory();
  for (const auto& list : made) {
    for (const QString& p : list) {
      ASSERT_FALSE(p.isEmpty());
      EXPECT_EQ(QFileInfo(p).path(), dir);
      EXPECT_EQ(QFileInfo(p).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
      // The set drops duplicates, so a size of 8 * 25 = 200 proves that no name was handed out
      // twice.
      names.insert(QFileInfo(p).fileName());
    }
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kEach));
  const QStringList recorded = UserDefaults::standard().stringArrayForKey("TemporaryDirectories");
  // Compared as sets, because the order of the records depends on how the threads were scheduled.
  EXPECT_EQ(std::set<QString>(recorded.begin(), recorded.end()), names);

  // Folders made inside a named subfolder by these two calls add no record, so the count below is
  // still 200.
  const QString inSub = TemporaryFolders::pathForTemporaryFolderWithSubfolder("QuovaNewZipTempSubFolder", "qvSE.XXXXXX");
  const QString mailFile = TemporaryFolders::pathForTemporaryFileWithName("Zipped Attachments", "zip",
                                                                         "QuovaNewZipTempSubFolder", "QuovaMacZipNEmail.XXXXXX");
  EXPECT_TRUE(QFileInfo(inSub).isDir());
  EXPECT_TRUE(mailFile.endsWith("/Zipped Attachments.zip"));
  EXPECT_FALSE(QFileInfo::exists(mailFile));  // the file itself is not made
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").size(), kThreads * kEach);
  // A refused template gives an empty path: the first has no trailing X characters to replace, the
  // second would climb out of the directory.
  EXPECT_TRUE(TemporaryFolders::pathForTemporaryFolderWithTemplate("no-x-at-end").isEmpty());
  EXPECT_TRUE(TemporaryFolders::pathForTemporaryFolderWithTemplate("../escape.XXXXXX").isEmpty());

  // The next launch: the store is read again from its file, and the clean-up runs.
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  TemporaryFolders::clearRecorded();
  for (const QString& n : names) EXPECT_FALSE(QFileInfo::exists(dir + "/" + n)) << n.toStdString();
  // The key itself is gone, not left behind with an empty list.
  EXPECT_FALSE(UserDefaults::standard().contains("TemporaryDirectories"));
  EXPECT_TRUE(QFileInfo(inSub).isDir());  // not recorded, left to its owner
}

TEST_F(Utilities, TimeFoldersAreMadeExclusivelyAndRecordedOnesInASubfolderGoAtTheNextLaunch) {
  FakeClock clock(QDateTime::fromMSecsSinceEpoch(1709283907123));
  Clock::setShared(&clock);
  const QString dir = TemporaryFolders::directory();
  const QString first = TemporaryFolders::makeRecordedTimeFolder("PickerDownloadAndUploadSubFolder");
  const QString second = TemporaryFolders::makeRecordedTimeFolder("PickerDownloadAndUploadSubFolder");
  // The clock reads 1709283907123 ms; the name is the whole seconds, a dot and the remaining 123
  // milliseconds.
  EXPECT_EQ(first, dir + "/PickerDownloadAndUploadSubFolder/1709283907.123");
  EXPECT_EQ(second, dir + "/PickerDownloadAndUploadSubFolder/1709283907.124");  // the taken name moves on
  mk("elsewhere/x", true);
  const QString plain = TemporaryFolders::makeTimeFolder(root() + "/elsewhere");  // not recorded
  // A name is taken only within its own parent folder, so here .123 is free again.
  EXPECT_EQ(QFileInfo(plain).fileName(), "1709283907.123");
  // A download's folder beside them is not recorded and stays.
  QDir().mkpath(dir + "/PickerDownloadAndUploadSubFolder/Dropbox/me/1709283000.000");
  // With a file inside, the recorded folder can only go if its contents are removed as well.
  QFile(first + "/photos_20240301 090507.zip").open(QIODevice::WriteOnly);
  QString why;
  EXPECT_TRUE(TemporaryFolders::makeRecordedTimeFolder("../up", &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  // A forged record naming something outside the directory removes nothing.
  UserDefaults::standard().update("TemporaryDirectories", [&](const QVariant& v) {
    QStringList names = v.toStringList();
    // The second name begins with the genuine subfolder, so a look at the prefix alone would
    // accept it; its first .. leads back to the directory and the next one out of it.
    names << "../t/elsewhere" << "PickerDownloadAndUploadSubFolder/../../t";
    return QVariant(names);
  });
  // Records are relative to the temporary directory and keep the order of making; the first two
  // are the genuine ones.
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").mid(0, 2),
            QStringList({"PickerDownloadAndUploadSubFolder/1709283907.123", "PickerDownloadAndUploadSubFolder/1709283907.124"}));
  TemporaryFolders::clearRecorded();
  // The shared clock points at a local object, so it has to be reset before that object goes out
  // of scope.
  Clock::setShared(nullptr);
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_FALSE(QFileInfo::exists(second));
  EXPECT_TRUE(QFileInfo(dir + "/PickerDownloadAndUploadSubFolder/Dropbox/me/1709283000.000").isDir());
  EXPECT_TRUE(QFileInfo(plain).isDir());
  EXPECT_TRUE(QFileInfo(root() + "/elsewhere/x").isDir());
}

TEST_F(Utilities, ThePrivateTemporaryDirectoryMustBeOursAndClosed) {
  const QString expected = QDir::tempPath() + "/quova-" + QString::number(::getuid());
  EXPECT_EQ(PrivateTempDir::path(), expected);
  // Qt's permission flags use one hexadecimal digit for each class of user, unlike octal mode
  // bits, so 0x0077 covers read, write and execute for group and others.
  EXPECT_EQ(QFileInfo(expected).permissions() & 0x0077, 0);
  ::chmod(expected.toUtf8().constData(), 0755);
  // The mode is now 0755. The directory was accepted a moment ago, so this also shows that the
  // check is made again and the earlier answer is not reused.
  EXPECT_TRUE(PrivateTempDir::path().isEmpty());
  // The name must be free, or the symlink call below would fail.
  QDir(expected).removeRecursively();
  // The link's target belongs to this user and has mode 0700, so the link itself is the only
  // reason left to refuse it.
  const QString elsewhere = qvtest::TestRoot() + "/elsewhere";
  QDir().mkpath(elsewhere);
  ::chmod(elsewhere.toUtf8().constData(), 0700);
  ASSERT_EQ(::symlink(elsewhere.toUtf8().constData(), expected.toUtf8().constData()), 0);
  QString why;
  EXPECT_TRUE(PrivateTempDir::path(&why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  // The refusal carries through: without a private directory no temporary folder is made.
  EXPECT_TRUE(TemporaryFolders::pathForTemporaryFolderWithTemplate("qvFO.XXXXXX").isEmpty());
}

TEST_F(Utilities, CommonPathsCompareWholeComponentsAndClimbToAnExistingFolder) {
  mk("docs/x.txt");
  mk("docs/y/z.txt");
  // abc/1 and abd/2 share the letters ab, and with this folder present a comparison by characters
  // would find a believable answer.
  mk("ab", true);
  mk("abc/1");
  mk("abd/2");
  const QString r = root();
  // A single file gives its parent folder. In the fourth case the shared part is docs/gone, which
  // does not exist, so the answer climbs to docs. The doubled and the trailing slash in the fifth
  // case do not count as components, and paths with nothing in common meet at the root.
  const struct { QStringList paths; QString expected; } cases[] = {
      {{r + "/docs/x.txt", r + "/docs/y/z.txt"}, r + "/docs"},
      {{r + "/docs/x.txt"}, r + "/docs"},
      {{r + "/abc/1", r + "/abd/2"}, r},                       // not r/ab although it exists
      {{r + "/docs/gone/deeper/f", r + "/docs/gone/other"}, r + "/docs"},  // climbs past missing folders
      {{r + "/docs/y/z.txt", r + "/docs/x.txt", r + "//docs/y/"}, r + "/docs"},
      {{"/nonexistent-a/x", "/nonexistent-b/y"}, "/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PathUtilities::commonPathForFilenames(c.paths), c.expected) << c.paths.join(" ").toStdString();
}

TEST_F(Utilities, AncestorsAndBundles) {
  // Ancestors run from the nearest to "/", each with a trailing slash and without the leading one.
  // When bundles are nested, the root is the outermost: outer.key/, not inner.app/. Without a
  // bundle the root is empty.
  const struct { const char* path; QStringList ancestors; bool inBundle; const char* root; } cases[] = {
      {"/x.app/Contents/Info.plist", {"x.app/Contents/", "x.app/", "/"}, true, "x.app/"},
      {"a/b/c", {"a/b/", "a/", "/"}, false, ""},
      {"//a/", {"/"}, false, ""},
      {"Report.pages/Data/p.jpg", {"Report.pages/Data/", "Report.pages/", "/"}, true, "Report.pages/"},
      {"outer.key/inner.app/x", {"outer.key/inner.app/", "outer.key/", "/"}, true, "outer.key/"},
      {"Photos.APP/x", {"Photos.APP/", "/"}, false, ""},  // the extension is compared exactly
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathUtilities::pathAncestors(c.path), c.ancestors) << c.path;
    EXPECT_EQ(PathUtilities::pathIsInBundle(c.path), c.inBundle) << c.path;
    EXPECT_EQ(PathUtilities::pathBundleRoot(c.path), QString(c.root)) << c.path;
  }
  // Neither name was created here, so the extension alone decides.
  EXPECT_TRUE(PathUtilities::pathIsBundle("Numbers.numbers"));
  EXPECT_FALSE(PathUtilities::pathIsBundle("archive.zip"));
}

TEST_F(Utilities, RecursiveListsKeepApplicationFoldersWholeAndSkipFolders) {
  mk("in/Tool.app/Contents/MacOS/tool");
  mk("in/empty", true);
  mk("in/a.txt");
  mk("in/sub/.hidden");
  const QString in = root() + "/in";
  // The missing path adds nothing and does not spoil the rest of the list.
  QStringList got = PathUtilities::pathsRecurseList({in, root() + "/missing"});
  got.sort();
  EXPECT_EQ(got, (QStringList{in + "/Tool.app", in + "/a.txt", in + "/sub/.hidden"}));
  // This one goes a single level deep and does count folders: Tool.app, empty, a.txt and sub.
  EXPECT_EQ(PathUtilities::pathsFromFolder(in).size(), 4);
  EXPECT_EQ(PathUtilities::pathsInFiles(got, [](const QString& p) { return p.endsWith(".txt"); }), (QStringList{in + "/a.txt"}));
}

TEST_F(Utilities, CopiesKeepLinksAsLinksAndRefuseWhatIsNoFile) {
  mk("src/a.txt");
  mk("src/sub/.hidden");
  mk("src/empty", true);
  ASSERT_EQ(::symlink("a.txt", (root() + "/src/link").toUtf8().constData()), 0);
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src", root() + "/copy"));
  QStringList got = PathUtilities::pathsFromFolder(root() + "/copy");
  got.sort();
  // The four direct entries are a.txt, sub, empty and link.
  EXPECT_EQ(got.size(), 4) << got.join(" ").toStdString();
  EXPECT_TRUE(QFileInfo(root() + "/copy/link").isSymLink());
  // A link keeps its own text: a relative link stays relative, and a dangling one is copied as well.
  ASSERT_EQ(::symlink("../gone", (root() + "/src/sub/dangling").toUtf8().constData()), 0);
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src/link", root() + "/link-copy"));
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src/sub/dangling", root() + "/dangling-copy"));
  // QFileInfo reports a link's target as an absolute path, so the stored text is read with
  // readlink.
  const auto linkText = [](const QString& path) {
    char text[256] = {};
    const ssize_t n = ::readlink(path.toUtf8().constData(), text, sizeof text);
    // readlink adds no terminating zero, so its count sets the length; a failure, -1, becomes an
    // empty string.
    return std::string(text, static_cast<size_t>(std::max<ssize_t>(0, n)));
  };
  EXPECT_EQ(linkText(root() + "/link-copy"), "a.txt");
  EXPECT_EQ(linkText(root() + "/dangling-copy"), "../gone");
  // With the dangling link gone, the pipe is the only special entry in sub when its copy is
  // expected to fail.
  ASSERT_EQ(::unlink((root() + "/src/sub/dangling").toUtf8().constData()), 0);
  EXPECT_TRUE(QFileInfo(root() + "/copy/sub/.hidden").isFile());
  EXPECT_TRUE(QFileInfo(root() + "/copy/empty").isDir());
  // A pipe is not read (that would wait for a writer): the copy fails; so does a taken target.
  ASSERT_EQ(::mkfifo((root() + "/src/sub/pipe").toUtf8().constData(), 0600), 0);
  EXPECT_FALSE(PathUtilities::copyItem(root() + "/src/sub/pipe", root() + "/pipe-copy"));
  // One entry that cannot be copied makes the copy of the whole folder report failure.
  EXPECT_FALSE(PathUtilities::copyItem(root() + "/src/sub", root() + "/sub-copy"));
  EXPECT_FALSE(PathUtilities::copyItem(root() + "/src", root() + "/copy"));
  EXPECT_FALSE(PathUtilities::copyItem(root() + "/missing", root() + "/missing-copy"));
}

TEST_F(Utilities, ALinkTheCopyIsToldToFollowIsCopiedAsTheFileItLeadsTo) {
  const QString outside = mk("outside/photo.jpg");
  {
    // The block closes the file, so its bytes are written out before the copy reads them.
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("photo bytes");
  }
  // A folder whose name ends in .jpg: the rule accepts a link to it, but only links to files are
  // followed.
  mk("outside/folder.jpg/inner.txt");
  mk("src/x.txt");
  ASSERT_EQ(::symlink(outside.toUtf8().constData(), (root() + "/src/l.jpg").toUtf8().constData()), 0);
  // Leads to the same picture, but the rule is given the link's own path, which ends in .txt, so
  // this one stays a link.
  ASSERT_EQ(::symlink(outside.toUtf8().constData(), (root() + "/src/t.txt").toUtf8().constData()), 0);
  ASSERT_EQ(::symlink((root() + "/outside/folder.jpg").toUtf8().constData(), (root() + "/src/d.jpg").toUtf8().constData()), 0);
  ASSERT_EQ(::symlink("../gone.jpg", (root() + "/src/dangling.jpg").toUtf8().constData()), 0);
  const auto pictures = [](const QString& link) { return link.endsWith(".jpg"); };
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src", root() + "/copy", pictures));
  // A picture link at any depth becomes the file; others, a link to a folder and a dangling link stay links.
  EXPECT_FALSE(QFileInfo(root() + "/copy/l.jpg").isSymLink());
  QFile copied(root() + "/copy/l.jpg");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "photo bytes");
  for (const char* link : {"t.txt", "d.jpg", "dangling.jpg"}) EXPECT_TRUE(QFileInfo(root() + "/copy/" + link).isSymLink()) << link;
  // The rule also holds for the source itself, not only for links found inside a folder.
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src/l.jpg", root() + "/top.jpg", pictures));
  EXPECT_FALSE(QFileInfo(root() + "/top.jpg").isSymLink());
  // Without the rule the link stays a link; a followed link to a pipe is a part that cannot be copied.
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/src/l.jpg", root() + "/plain.jpg"));
  EXPECT_TRUE(QFileInfo(root() + "/plain.jpg").isSymLink());
  ASSERT_EQ(::mkfifo((root() + "/outside/pipe").toUtf8().constData(), 0600), 0);
  ASSERT_EQ(::symlink((root() + "/outside/pipe").toUtf8().constData(), (root() + "/p.jpg").toUtf8().constData()), 0);
  EXPECT_FALSE(PathUtilities::copyItem(root() + "/p.jpg", root() + "/p-copy.jpg", pictures));
}

TEST_F(Utilities, CopiesKeepTheModificationDatesOfFilesAndFolders) {
  mk("dated/sub/a.txt");
  const auto setTime = [](const QString& path, time_t when) {
    // The first entry is the access time, the second the modification time; its extra half second
    // shows whether fractions of a second are kept.
    const struct timespec times[2] = {{when, 0}, {when, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
  };
  setTime(root() + "/dated/sub/a.txt", 1500000000);
  setTime(root() + "/dated/sub", 1400000000);
  setTime(root() + "/dated", 1300000000);
  ASSERT_TRUE(PathUtilities::copyItem(root() + "/dated", root() + "/dated-copy"));
  for (const char* rel : {"", "/sub", "/sub/a.txt"}) {
    const QFileInfo from(root() + "/dated" + rel), to(root() + "/dated-copy" + rel);
    // Writing an entry renews its folder's date, so the folders match only if their dates are set
    // after their contents are in place. The three dates differ, so a mix-up between levels shows
    // too.
    EXPECT_EQ(to.lastModified(), from.lastModified()) << rel;
  }
}

TEST_F(Utilities, ACopiedFileHasTheBytesAndModeOfItsSourceAndATakenTargetStays) {
  QByteArray data(3 << 20, Qt::Uninitialized);
  // The pattern makes lost or shifted bytes visible: byte 0 is 0, and byte 1 is 7919 >> 3 = 989,
  // of which the low eight bits, 221, are kept.
  for (qsizetype i = 0; i < data.size(); ++i) data[i] = char((i * 7919) >> 3);
  const QString from = root() + "/big.bin";
  QDir().mkpath(root());
  QFile f(from);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  // Closing writes out what is still buffered; otherwise the copy could read a shorter file.
  f.close();
  // A new file does not normally get 0750, so finding it on the copy means the mode was carried
  // over.
  ASSERT_EQ(::chmod(from.toUtf8().constData(), 0750), 0);
  ASSERT_TRUE(PathUtilities::copyItem(from, root() + "/big-copy.bin"));
  QFile c(root() + "/big-copy.bin");
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  // Compared inside EXPECT_TRUE so that a failure does not print three megabytes of data.
  EXPECT_TRUE(c.readAll() == data);
  struct stat st{};
  ASSERT_EQ(::stat((root() + "/big-copy.bin").toUtf8().constData(), &st), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // An empty file copies; a target that is there is neither replaced nor removed.
  const QString empty = mk("empty.txt");
  EXPECT_TRUE(PathUtilities::copyItem(empty, root() + "/empty-copy.txt"));
  EXPECT_EQ(QFileInfo(root() + "/empty-copy.txt").size(), 0);
  EXPECT_FALSE(PathUtilities::copyItem(empty, root() + "/big-copy.bin"));
  EXPECT_EQ(QFileInfo(root() + "/big-copy.bin").size(), data.size());
}

TEST_F(Utilities, ArchiveExtensionsComeFromTheContent) {
  const QString member = mk("m/member.txt");
  const QString zipped = root() + "/data.BIN";
  // Changing into the folder first stores the member as plain member.txt, without its path.
  ASSERT_EQ(std::system(("cd '" + QFileInfo(member).path() + "' && zip -q '" + zipped + "' member.txt").toUtf8().constData()), 0);
  // The zip content overrides the .BIN name. A missing file has no content to look at and
  // notes.TXT is empty, so both fall back to their own extension in lower case; with no extension
  // the result is empty.
  const struct { QString path; const char* ext; } cases[] = {
      {zipped, "zip"},
      {root() + "/missing.ZIPX", "zipx"},
      {mk("notes.TXT"), "txt"},
      {mk("noext"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathUtilities::standardArchiveExtensionForFilePath(c.path), c.ext) << c.path.toStdString();
}

TEST_F(Utilities, PanelsStartInTheLastFolderOfTheirKind) {
  const QString cloud = PanelFolders::kCloudDriveBasePath;
  EXPECT_EQ(PanelFolders::defaultDirctoryURLWithBasePath(QString()).toLocalFile(), QDir::homePath());
  EXPECT_TRUE(PanelFolders::defaultDirctoryURLWithBasePath(cloud).isEmpty());  // no Library folder set
  UserDefaults::standard().setObject("QuovaLibraryFolder", "/home/u/Library");
  // Until a folder is saved for this kind, the path is the Library folder followed by the base
  // path.
  EXPECT_EQ(PanelFolders::defaultDirctoryURLWithBasePath(cloud).toLocalFile(), "/home/u/Library/" + cloud);
  PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile("/srv/a"), QString());
  PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile("/srv/b"), cloud);
  // A base path with no folder of its own gets the general one, not the one saved for the cloud
  // drive.
  EXPECT_EQ(PanelFolders::defaultDirctoryURLWithBasePath("other").toLocalFile(), "/srv/a");
  // The saved folder now takes precedence over the one built from the Library folder.
  EXPECT_EQ(PanelFolders::defaultDirctoryURLWithBasePath(cloud).toLocalFile(), "/srv/b");
}
