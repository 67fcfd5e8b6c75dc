// Opening and adding from the cloud in the archive window, on a local-folder "Dropbox" account: an
// archive opens in the window as a cloud archive from its cache folder, recorded; a second open marks
// the record "OldDownload" and removes the earlier copy unless another window has it open; "X.TGZ"
// opens as an archive; a PDF opens with the chosen application and writes no record; two archives
// each pair with their own item; a refused load still records. Adding keeps the cloud dates at every
// level, a 7z archive refuses before any download, a failed download adds nothing.
#include <QTest>
#include <QUrl>

#include "CloudItems.h"
#include "CloudWindowFixture.h"
#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/window/ArchiveCloudDownloads.h"
#include "stratoline/CloudError.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using Op = Stratoline::LocalFolderService::Op;

namespace {

class CloudOpenTest : public qvwin::CloudAccountWindowTest {
 protected:
  PickerItemRef itemNamed(const QString& name, const QString& folder = {}) {
    return qvwin::PickerItemAt(dropbox, folder.isEmpty() ? name : folder + "/" + name);
  }
  void openFromCloud(const QList<PickerItemRef>& items, const QString& application = {}) {
    ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, items, true, application);
  }
  // Waits until the window shows an archive of the cache folder other than `before`.
  bool waitForCloudArchive(const QString& before = {}) {
    return qvwin::WaitFor([&] {
      return doc->filePath().startsWith(CloudArchiveCache::folder() + "/") && doc->filePath() != before && !doc->isBusy() &&
             doc->rootFolder()->countOfChildren() > 0;
    });
  }
  QStringList record(int i = 0) { return RecentCloudFiles::valuesOf(RecentCloudFiles::records().value(i)); }
  QString key(int i = 0) { return RecentCloudFiles::keyOf(RecentCloudFiles::records().value(i)); }
  // A `zip -r` archive at the account's path.
  void putZip(const QString& relative) {
    const QString made = makeZip(QFileInfo(relative).fileName() + ".src.zip");
    QDir().mkpath(QFileInfo(path("account/" + relative)).path());
    ASSERT_TRUE(QFile::copy(made, path("account/" + relative)));
  }
};

TEST_F(CloudOpenTest, AnArchiveOpensInTheWindowAndASecondOpenReplacesItsCopy) {
  putZip("docs/r.zip");
  open(makeZip("local.zip"));
  const PickerItemRef r = itemNamed("r.zip", "docs");
  openFromCloud({r});
  ASSERT_TRUE(waitForCloudArchive());
  const QString first = doc->filePath();
  EXPECT_TRUE(doc->isCloudFile);
  ASSERT_TRUE(c->archiveCloudFile().has_value());
  EXPECT_EQ(c->archiveCloudFile()->entryId(), r.entryId());
  EXPECT_EQ(vc->modificationDateWhenOpen(), QFileInfo(first).lastModified());
  // Its cache folder: Dropbox / the account / time / Dropbox / r.zip.
  EXPECT_TRUE(first.contains("/PickerDownloadAndUploadSubFolder/Dropbox/acc1@localhost/")) << first.toStdString();
  EXPECT_TRUE(first.endsWith("/Dropbox/r.zip"));
  ASSERT_EQ(RecentCloudFiles::records().size(), 1);
  EXPECT_EQ(key(), r.entryId());
  EXPECT_EQ(record(), (QStringList{"Dropbox", QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded), "acc1@localhost",
                                   "NewDownload", r.parentId()}));
  EXPECT_EQ(unzipNames(first), unzipNames(path("account/docs/r.zip")));

  // Again: the record turns "OldDownload" and points to the new copy; the one this window showed goes.
  openFromCloud({r});
  ASSERT_TRUE(waitForCloudArchive(first));
  const QString second = doc->filePath();
  ASSERT_EQ(RecentCloudFiles::records().size(), 1);
  EXPECT_EQ(record().value(3), "OldDownload");
  EXPECT_EQ(record().value(1), QUrl::fromLocalFile(second).toString(QUrl::FullyEncoded));
  EXPECT_FALSE(QFileInfo::exists(first));

  // Another window has this copy open: it stays.
  c->openDocuments = {second};
  openFromCloud({r});
  ASSERT_TRUE(waitForCloudArchive(second));
  EXPECT_TRUE(QFileInfo::exists(second));
  EXPECT_NE(doc->filePath(), second);
}

TEST_F(CloudOpenTest, ARecordPointingOutsideOurFolderKeepsThatFile) {
  putZip("r.zip");
  open(makeZip("local.zip"));
  const PickerItemRef r = itemNamed("r.zip");
  const QString mine = path("home/r.zip");
  qvdoc::WriteFile(mine, "the user's own file");
  RecentCloudFiles::setRecords({QVariantMap{{r.entryId(), QStringList{"Dropbox", QUrl::fromLocalFile(mine).toString(QUrl::FullyEncoded),
                                                                      "acc1@localhost", "NewDownload", r.parentId()}}}});
  openFromCloud({r});
  ASSERT_TRUE(waitForCloudArchive());
  EXPECT_TRUE(QFileInfo::exists(mine));
  EXPECT_EQ(record().value(3), "OldDownload");
}

TEST_F(CloudOpenTest, AnExtensionInCapitalsOpensAsAnArchive) {
  makeSourceTree();
  qvdoc::Sh(path("src"), "tar czf ../X.TGZ docs");
  QDir().mkpath(path("account"));
  ASSERT_TRUE(QFile::copy(path("X.TGZ"), path("account/X.TGZ")));
  open(makeZip("local.zip"));
  openFromCloud({itemNamed("X.TGZ")});
  ASSERT_TRUE(waitForCloudArchive());
  EXPECT_TRUE(doc->filePath().endsWith("/X.TGZ"));
  // The gzip layer holds the tar archive.
  EXPECT_NE(doc->rootFolder()->entryForPath("X.tar"), nullptr);
  EXPECT_EQ(RecentCloudFiles::records().size(), 1);
}

TEST_F(CloudOpenTest, AFileOpensWithTheChosenApplicationAndIsNotRecorded) {
  qvdoc::WriteFile(path("account/paper.pdf"), "%PDF-1.4 not much of one");
  const QString marker = path("opened.txt");
  const QString program = path("bin/viewer.sh");
  qvdoc::WriteFile(program, QString("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(marker).toUtf8());
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qvdoc::WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/test-viewer.desktop",
                   QString("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%1 %f\nMimeType=application/pdf;\n").arg(program).toUtf8());
  open(makeZip("local.zip"));
  openFromCloud({itemNamed("paper.pdf")}, "test-viewer.desktop");
  ASSERT_TRUE(qvwin::WaitFor([&] { return QFileInfo::exists(marker); }));
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString opened = QString::fromUtf8(f.readAll()).trimmed();
  EXPECT_TRUE(opened.endsWith("/paper.pdf"));
  EXPECT_TRUE(opened.startsWith(CloudArchiveCache::folder() + "/"));
  EXPECT_TRUE(RecentCloudFiles::records().isEmpty());
  EXPECT_EQ(doc->filePath(), path("local.zip"));
}

TEST_F(CloudOpenTest, TwoArchivesOpenedAtOnceEachKeepTheirOwnItem) {
  putZip("r.zip");
  putZip("s.zip");
  open(makeZip("local.zip"));
  const PickerItemRef r = itemNamed("r.zip"), s = itemNamed("s.zip");
  openFromCloud({r, s});
  ASSERT_TRUE(qvwin::WaitFor([&] { return RecentCloudFiles::records().size() == 2 && !doc->isBusy(); }));
  QHash<QString, QString> copies;  // entry id -> copy
  for (int i = 0; i < 2; ++i) copies.insert(key(i), QUrl(record(i).value(1)).toLocalFile());
  ASSERT_TRUE(copies.contains(r.entryId()));
  ASSERT_TRUE(copies.contains(s.entryId()));
  EXPECT_TRUE(copies[r.entryId()].endsWith("/r.zip"));
  EXPECT_TRUE(copies[s.entryId()].endsWith("/s.zip"));
  // The window ends with the last one loaded, paired with its own item.
  ASSERT_TRUE(waitForCloudArchive());
  const QString shown = QFileInfo(doc->filePath()).fileName();
  EXPECT_EQ(c->archiveCloudFile()->name(), shown);
}

// The question of an unsaved new archive, answered Cancel: the window keeps its archive.
struct CancellingSavePrompt final : CloseSavePrompt {
  int asked = 0;
  int showModal() override { return ++asked, Cancel; }
  bool isSaveClose() const override { return false; }
  void setIsSaveClose(bool) override {}
  void setMovedFileWarningShown(bool) override {}
  bool movedFileWarningShown() const override { return false; }
};

TEST_F(CloudOpenTest, ARefusedLoadStillRecords) {
  putZip("r.zip");
  const QString folder = QXZipArchiveViewController::newArchiveTempFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(makeZip("new.zip"), folder + "/Untitled.zip"));
  open(folder + "/Untitled.zip");
  ASSERT_TRUE(vc->isUnsavedArchive());
  auto prompt = std::make_unique<CancellingSavePrompt>();
  CancellingSavePrompt* asked = prompt.get();
  vc->setCloseSaveController(std::move(prompt));
  openFromCloud({itemNamed("r.zip")});
  ASSERT_TRUE(qvwin::WaitFor([&] { return RecentCloudFiles::records().size() == 1 && asked->asked == 1; }));
  QTest::qWait(50);
  EXPECT_EQ(doc->filePath(), folder + "/Untitled.zip");
  EXPECT_FALSE(doc->isCloudFile);
  EXPECT_FALSE(c->archiveCloudFile().has_value());
  EXPECT_TRUE(QFileInfo::exists(QUrl(record().value(1)).toLocalFile()));
}

// ---- adding ----

TEST_F(CloudOpenTest, AddedFilesKeepTheirCloudDatesAtEveryLevel) {
  qvdoc::WriteFile(path("account/photos/a.txt"), "a");
  qvdoc::WriteFile(path("account/photos/trip/b.txt"), "bb");
  qvdoc::WriteFile(path("account/photos/trip/deep/c.txt"), "ccc");
  qvdoc::WriteFile(path("account/top.txt"), "top");
  const QStringList dated = {"photos/a.txt", "photos/trip/b.txt", "photos/trip/deep/c.txt", "photos/trip", "top.txt"};
  for (int i = 0; i < dated.size(); ++i)
    qvdoc::Sh(path("account"), QString("touch -d '2019-0%1-1%1 10:2%1:00' '%2'").arg(i + 1).arg(dated[i]));
  open(makeZip("local.zip"));
  const int before = int(doc->itemCount());
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(
      vc.get(), nullptr, {itemNamed("photos"), itemNamed("top.txt")}, false, {}, 0, true);
  ASSERT_TRUE(qvwin::WaitFor([&] { return doc->rootFolder()->entryForPath("photos/trip/deep/c.txt") != nullptr && !doc->isBusy(); }));
  EXPECT_GT(int(doc->itemCount()), before);
  // The downloaded copies (the work folder stays) carry the account's dates.
  QStringList works = QDir(CloudArchiveCache::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  works = works.filter(QRegularExpression("^\\d+\\.\\d+$"));
  ASSERT_EQ(works.size(), 1);
  const QString work = CloudArchiveCache::folder() + "/" + works.first();
  for (const QString& file : dated)
    EXPECT_EQ(qvdoc::Sh(dir.path(), "stat -c %Y '" + work + "/" + file + "'"), qvdoc::Sh(dir.path(), "stat -c %Y '" + path("account/" + file) + "'"))
        << file.toStdString();
  // And so do the members (to the zip format's two seconds).
  const QString listing = qvdoc::Sh(dir.path(), "unzip -Z -T '" + doc->filePath() + "'");
  EXPECT_TRUE(listing.contains("20190313.102")) << listing.toStdString();
  EXPECT_TRUE(c->calls.contains("track feature.file-add AddSource=CloudPicker"));
}

TEST_F(CloudOpenTest, CloudDatesBeforeNineteenSeventyAndWithFractionsAreKept) {
  // The account's dates, in UTC, and what the local copy's seconds must read then.
  const struct {
    const char* name;
    const char* date;
    const char* seconds;
  } cases[] = {
      {"before.txt", "1969-12-31 23:59:58.5", "-2"},
      {"epoch.txt", "1970-01-01 00:00:00", "0"},
      {"fraction.txt", "2019-03-13 10:20:30.25", "1552472430"},
  };
  QList<PickerItemRef> items;
  QStringList copies;
  for (const auto& k : cases) {
    qvdoc::WriteFile(path(QString("account/") + k.name), "x");
    qvdoc::Sh(path("account"), QString("TZ=UTC touch -d '%1' '%2'").arg(k.date, k.name));
    qvdoc::WriteFile(path(QString("local/") + k.name), "x");
    copies << path(QString("local/") + k.name);
  }
  for (const auto& k : cases) items << itemNamed(k.name);
  ArchiveCloudDownloads::restoreDateOfCloudFiles(items, copies);
  for (const auto& k : cases)
    EXPECT_EQ(qvdoc::Sh(dir.path(), QString("stat -c %Y '%1'").arg(path(QString("local/") + k.name))).trimmed().toStdString(), k.seconds) << k.name;
  EXPECT_EQ(qvdoc::Sh(dir.path(), QString("TZ=UTC stat -c %y '%1'").arg(path("local/fraction.txt"))).left(22).toStdString(), "2019-03-13 10:20:30.25");
}

TEST_F(CloudOpenTest, A7zArchiveRefusesBeforeAnyDownload) {
  qvdoc::WriteFile(path("account/top.txt"), "top");
  open(make7z(), "7z");
  prompter.expectAlert("Add Fail", "OK");
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {itemNamed("top.txt")}, false, {}, 0);
  EXPECT_EQ(prompter.remaining(), 0u);
  QTest::qWait(50);
  EXPECT_EQ(dropbox->requestCount(Op::Download), 0);
}

TEST_F(CloudOpenTest, AWorkFolderThatCannotBeMadeIsShownAndNothingIsDownloaded) {
  qvdoc::WriteFile(path("account/top.txt"), "top");
  open(makeZip("local.zip"));
  // A file where the cloud folder should be.
  QDir(CloudArchiveCache::folder()).removeRecursively();
  qvdoc::WriteFile(CloudArchiveCache::folder(), "in the way");
  prompter.expectAlert("could not be made", "OK");
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {itemNamed("top.txt")}, false, {}, 0);
  EXPECT_EQ(prompter.remaining(), 0u);
  QTest::qWait(50);
  EXPECT_EQ(dropbox->requestCount(Op::Download), 0);
  QFile::remove(CloudArchiveCache::folder());
}

TEST_F(CloudOpenTest, AFailedDownloadAddsNothing) {
  qvdoc::WriteFile(path("account/top.txt"), "top");
  open(makeZip("local.zip"));
  const auto before = unzipNames(doc->filePath());
  dropbox->failNext(Op::Download, Stratoline::kCSErrorOperationFailed, 100, "The download broke off.");
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {itemNamed("top.txt")}, false, {}, 0);
  ASSERT_TRUE(qvwin::WaitFor([&] { return dropbox->requestCount(Op::Download) >= 1; }));
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc->isBusy(); }));
  QTest::qWait(100);
  EXPECT_EQ(doc->rootFolder()->entryForPath("top.txt"), nullptr);
  EXPECT_EQ(unzipNames(doc->filePath()), before);
}

// A picked name too long for the file system (300 bytes): the alert, and nothing is downloaded or
// added, also of the good items picked with it.
TEST_F(CloudOpenTest, ANameTooLongForTheFileSystemStopsTheAddBeforeAnyDownload) {
  qvdoc::WriteFile(path("account/top.txt"), "top");
  open(makeZip("local.zip"));
  const auto before = unzipNames(doc->filePath());
  PickerItemRef tooLong = itemNamed("top.txt");
  tooLong.setName(QString(296, 'n') + ".txt");
  prompter.expectAlert("Error", "OK");
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {itemNamed("top.txt"), tooLong},
                                                                            false, {}, 0, true);
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  QTest::qWait(100);
  EXPECT_TRUE(prompter.log().join("\n").contains("is too long")) << prompter.log().join("\n").toStdString();
  EXPECT_EQ(dropbox->requestCount(Op::Download), 0);
  EXPECT_FALSE(doc->isBusy());
  EXPECT_EQ(unzipNames(doc->filePath()), before);
}

}  // namespace

namespace {

TEST_F(CloudOpenTest, TheAddFromCloudCommandsPickInTheAddModeAndAddThePickedItems) {
  qvdoc::WriteFile(path("account/top.txt"), "top");
  open(makeZip("local.zip"));
  UserDefaults::standard().setObject("MultiCloudIdentifiers", QVariantMap{{"Dropbox", QStringList{"acc1", "acc2"}}});
  // The toolbar's command takes the cloud's first account; the picker's answer is added and tracked.
  WindowHost::CloudPickAnswer picked;
  picked.code = 1;
  picked.selected = {itemNamed("top.txt")};
  c->pickAnswers.push_back(picked);
  ASSERT_TRUE(ArchiveCloudDownloads::performAddFromCloudCommand(vc.get(), "addFilesFromDropbox:"));
  EXPECT_TRUE(c->calls.contains("cloudPicker Dropbox acc1 mode 0 selected 1"));
  ASSERT_TRUE(qvwin::WaitFor([&] { return doc->rootFolder()->entryForPath("top.txt") && !doc->isBusy(); }));
  EXPECT_TRUE(c->calls.contains("track feature.file-add AddSource=CloudPicker"));
  // A submenu's account; a cancelled picker adds nothing; a submenu's parent shows none.
  const int downloads = dropbox->requestCount(Op::Download);
  picked.code = 0;
  c->pickAnswers.push_back(picked);
  ASSERT_TRUE(ArchiveCloudDownloads::performAddFromCloudCommand(vc.get(), "addFilesFromDropboxSubMenuItem:", "acc2"));
  EXPECT_TRUE(c->calls.contains("cloudPicker Dropbox acc2 mode 0 selected 1"));
  EXPECT_TRUE(ArchiveCloudDownloads::performAddFromCloudCommand(vc.get(), "addFilesFromDropboxSubMenuItem:", ""));
  EXPECT_EQ(c->count("cloudPicker"), 2);
  QTest::qWait(50);
  EXPECT_EQ(dropbox->requestCount(Op::Download), downloads);
  EXPECT_FALSE(ArchiveCloudDownloads::performAddFromCloudCommand(vc.get(), "extractFilesToDropbox:"));
}

}  // namespace
