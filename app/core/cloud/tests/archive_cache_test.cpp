// The cache of opened cloud archives over a local-folder "Dropbox" account: the record and the cache
// folder's layout, a second download marked "OldDownload" that deletes the earlier copy, the earlier copy
// kept while an open document uses it, when the record points outside our folder, or through a link
// inside it that leads out; an account label or file name that would climb out stays one component.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "CloudTestSupport.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/RecentCloudFiles.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

namespace {

class ArchiveCache : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    root = qvtest::TestRoot();
    account = qvcloud::FilledAccount(root + "/account", {"docs/r.zip", "docs/s.zip"});
    ASSERT_FALSE(CloudArchiveCache::folder().isEmpty());
  }
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    UserDefaults::setStandard(nullptr);
  }
  PickerItemRef item(const QString& name) { return qvcloud::ItemAt(account, "docs/" + name); }
  // A downloaded file in a fresh work folder, as the download leaves it.
  QString download(const QString& name, const QByteArray& bytes = "zip bytes") {
    const QString work = TemporaryFolders::makeTimeFolder(CloudArchiveCache::folder());
    const QString file = work + "/" + name;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return file;
  }
  QStringList values(int i = 0) { return RecentCloudFiles::valuesOf(RecentCloudFiles::records().value(i)); }
  QString copyOf(int i = 0) { return QUrl(values(i).value(1)).toLocalFile(); }

  QString root;
  std::shared_ptr<Stratoline::LocalFolderService> account;
};

TEST_F(ArchiveCache, TheCopyIsRecordedAndKeptInItsCacheFolder) {
  const PickerItemRef r = item("r.zip");
  const QString downloaded = download("r.zip");
  const QString work = QFileInfo(downloaded).path();
  const auto got = CloudArchiveCache::recordAndCache(r, downloaded, "ann@example.com", {});
  EXPECT_EQ(got.state, "NewDownload");
  ASSERT_EQ(RecentCloudFiles::records().size(), 1);
  EXPECT_EQ(RecentCloudFiles::keyOf(RecentCloudFiles::records()[0]), r.entryId());
  EXPECT_EQ(values(), (QStringList{"Dropbox", QUrl::fromLocalFile(got.copy).toString(QUrl::FullyEncoded), "ann@example.com",
                                   "NewDownload", r.parentId()}));
  // .../PickerDownloadAndUploadSubFolder/Dropbox/ann@example.com/SECONDS/Dropbox/r.zip
  const QStringList parts = got.copy.mid(CloudArchiveCache::folder().size() + 1).split('/');
  ASSERT_EQ(parts.size(), 5) << got.copy.toStdString();
  EXPECT_EQ(parts[0], "Dropbox");
  EXPECT_EQ(parts[1], "ann@example.com");
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(parts[2]).hasMatch());
  EXPECT_EQ(parts[3], "Dropbox");
  EXPECT_EQ(parts[4], "r.zip");
  EXPECT_EQ(got.modified, QFileInfo(got.copy).lastModified());
  EXPECT_FALSE(QFileInfo::exists(work));  // the emptied work folder went
  EXPECT_TRUE(CloudArchiveCache::isInsideCloudFolder(got.copy));
}

TEST_F(ArchiveCache, ASecondDownloadDeletesTheEarlierCopyOnlyWhenItIsOursAndUnused) {
  const PickerItemRef r = item("r.zip");
  const QString first = CloudArchiveCache::recordAndCache(r, download("r.zip"), "ann", {}).copy;
  // Kept while an open document uses it (named through another path: a link to it).
  const QString link = root + "/link-to-first.zip";
  ASSERT_TRUE(QFile::link(first, link));
  const auto second = CloudArchiveCache::recordAndCache(r, download("r.zip"), "ann", {link});
  EXPECT_EQ(second.state, "OldDownload");
  EXPECT_TRUE(QFileInfo::exists(first));
  ASSERT_EQ(RecentCloudFiles::records().size(), 1);
  EXPECT_EQ(copyOf(), second.copy);
  EXPECT_EQ(values().value(3), "OldDownload");
  // Unused: it goes.
  const auto third = CloudArchiveCache::recordAndCache(r, download("r.zip"), "ann", {first});
  EXPECT_FALSE(QFileInfo::exists(second.copy));
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_EQ(copyOf(), third.copy);
  // Another file of the account has an element of its own.
  CloudArchiveCache::recordAndCache(item("s.zip"), download("s.zip"), "ann", {});
  EXPECT_EQ(RecentCloudFiles::records().size(), 2);
  EXPECT_EQ(values(1).value(3), "NewDownload");
}

TEST_F(ArchiveCache, ARecordPointingOutsideOurFolderKeepsThatFile) {
  const PickerItemRef r = item("r.zip");
  CloudArchiveCache::recordAndCache(r, download("r.zip"), "ann", {});
  struct Case {
    const char* what;
    std::function<QString()> make;  // the file the record is made to point at
  };
  const QString outside = root + "/home/keep.zip";
  const QList<Case> cases = {
      {"a file in the home folder", [&] { return outside; }},
      // A link inside our folder to a folder outside: the file is not ours.
      {"through a link inside our folder", [&] {
         const QString linkDir = CloudArchiveCache::folder() + "/leads-out";
         QFile::link(root + "/home", linkDir);
         return linkDir + "/keep.zip";
       }},
      {"climbing out with ..", [&] { return CloudArchiveCache::folder() + "/" + QDir(CloudArchiveCache::folder()).relativeFilePath(outside); }},
  };
  for (const Case& k : cases) {
    qvcloud::Touch(outside);
    const QString pointed = k.make();
    QVariantList list = RecentCloudFiles::records();
    QStringList v = RecentCloudFiles::valuesOf(list[0]);
    v[1] = QUrl::fromLocalFile(pointed).toString(QUrl::FullyEncoded);
    list[0] = QVariantMap{{RecentCloudFiles::keyOf(list[0]), v}};
    RecentCloudFiles::setRecords(list);
    EXPECT_FALSE(CloudArchiveCache::isInsideCloudFolder(pointed)) << k.what;
    CloudArchiveCache::recordAndCache(r, download("r.zip"), "ann", {});
    EXPECT_TRUE(QFileInfo::exists(outside)) << k.what;
    EXPECT_EQ(values().value(3), "OldDownload");
  }
}

TEST_F(ArchiveCache, LabelsAndNamesThatWouldClimbOutStayOneComponent) {
  struct Case {
    QString label, name;
    QString labelPart, namePart;
  };
  for (const Case& k : {Case{"a/../../x", "r.zip", "a_.._.._x", "r.zip"}, Case{"..", "..", "_", "_"},
                        Case{"", ".", "_", "_"}}) {
    // A file called ".." or "." cannot be made; the download names it as it was reported, made safe.
    const QString downloaded = download(k.name == "r.zip" ? k.name : "_");
    const auto got = CloudArchiveCache::recordAndCache(item("r.zip"), downloaded, k.label, {});
    ASSERT_TRUE(got.copy.startsWith(CloudArchiveCache::folder() + "/")) << got.copy.toStdString();
    const QStringList parts = got.copy.mid(CloudArchiveCache::folder().size() + 1).split('/');
    ASSERT_EQ(parts.size(), 5) << got.copy.toStdString();
    EXPECT_EQ(parts[1], k.labelPart);
    EXPECT_EQ(parts[4], k.namePart);
    // Read back as the other parts do: the fourth component from the end is the account.
    EXPECT_EQ(got.copy.split('/').value(got.copy.split('/').size() - 4), k.labelPart);
    EXPECT_EQ(values().value(2), k.label);  // the record keeps the label as the account gave it
    EXPECT_TRUE(CloudArchiveCache::isInsideCloudFolder(got.copy));
  }
}

}  // namespace
