// The cloud follow-ups of finished operations, on a local-folder "Dropbox" account: an add to an
// archive flagged for upload sends the archive up into its cloud folder (the same bytes) and clears the
// flag, an unflagged one uploads nothing, one flagged only for reopening closes the archive; an upload of an archive flagged for reopening records the
// file's date and the uploaded cloud file and closes the window's archive, a failed one only clears
// the flag; a finished download that opened a cloud archive counts the archive as unchanged from then.
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

#include "CloudWindowFixture.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/Clock.h"
#include "stratoline/CloudError.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using Op = Stratoline::LocalFolderService::Op;

namespace {

class CloudFollowUps : public qvwin::CloudAccountWindowTest {
 protected:
  PickerItemRef accountRoot() const { return PickerItemRef::initWithCloudService(dropbox); }
  void idle() {
    ASSERT_TRUE(qvwin::WaitFor([&] { return !doc->isBusy(); }, 60000));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static QByteArray sha256(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() : QByteArray();
  }
  void queueUpload() {
    auto upload = std::make_shared<QXUploadToCloudOperation>(
        doc.get(), QList<PickerItemRef>{PickerItemRef::initWithLocalPath(doc->filePath(), false)}, accountRoot());
    upload->setReplaceIfExist(true);
    upload->setDelegate(doc->delegate());
    doc->performOperation(upload);
  }
};

TEST_F(CloudFollowUps, AnAddToAnArchiveFlaggedForUploadSendsItUpOnceAndClearsTheFlag) {
  open(makeZip("cloudy.zip"));
  vc->relatedCloudFolder = accountRoot();
  qvwin::WriteFile(path("more/new.txt"), "new");
  // Unflagged: the add stays local.
  vc->addFilesToArchive({path("more/new.txt")}, path("more"), {}, 0);
  idle();
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 0);
  EXPECT_FALSE(QFileInfo::exists(path("account/cloudy.zip")));

  doc->needUpload = true;
  qvwin::WriteFile(path("more/second.txt"), "second");
  vc->addFilesToArchive({path("more/second.txt")}, path("more"), {}, 0);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc->needUpload.load() && !doc->isBusy(); }, 60000));
  idle();
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  EXPECT_TRUE(unzipNames(path("account/cloudy.zip")).contains("second.txt"));
  EXPECT_EQ(sha256(path("account/cloudy.zip")), sha256(doc->filePath()));
  EXPECT_FALSE(doc->needReopen.load());

  // Flagged for reopening with nothing to upload: the add shows the archive again and closes it.
  QSignalSpy closed(doc.get(), &Document::closed);
  doc->needReopen = true;
  qvwin::WriteFile(path("more/third.txt"), "third");
  vc->addFilesToArchive({path("more/third.txt")}, path("more"), {}, 0);
  ASSERT_TRUE(qvwin::WaitFor([&] { return closed.count() == 1; }, 60000));
  EXPECT_FALSE(doc->needReopen.load());
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
}

TEST_F(CloudFollowUps, AnUploadOfAnArchiveFlaggedForReopeningRecordsItsCloudFileAndClosesTheArchive) {
  open(makeZip("cloudy.zip"));
  vc->relatedCloudFolder = accountRoot();
  QSignalSpy closed(doc.get(), &Document::closed);
  // A failed upload only clears the flag.
  doc->needReopen = true;
  dropbox->failNext(Op::Upload, Stratoline::kCSErrorOperationFailed, 1, "The upload broke off.");
  prompter.setFailureHandler([](const QString&) {});  // the upload's own error
  queueUpload();
  idle();
  EXPECT_FALSE(doc->needReopen.load());
  EXPECT_EQ(closed.count(), 0);
  EXPECT_FALSE(vc->relatedCloudFile.has_value());
  EXPECT_FALSE(QFileInfo::exists(path("account/cloudy.zip")));

  dropbox->clearFaults();
  // A folder of a near name beside it; the file is asked for by its exact name, the folder not listed.
  QDir().mkpath(path("account/Cloudy.zip"));
  const int lists = dropbox->requestCount(Op::List);
  doc->needReopen = true;
  vc->setModificationDateWhenOpen(QDateTime::fromSecsSinceEpoch(0));
  queueUpload();
  ASSERT_TRUE(qvwin::WaitFor([&] { return closed.count() == 1 && vc->relatedCloudFile.has_value(); }, 60000));
  EXPECT_FALSE(doc->needReopen.load());
  EXPECT_EQ(vc->relatedCloudFile->name(), "cloudy.zip");
  EXPECT_TRUE(vc->relatedCloudFile->isLeaf());
  // One listing: the upload's own, which finds the top folder's entry.
  EXPECT_EQ(dropbox->requestCount(Op::List) - lists, 1);
  EXPECT_EQ(vc->modificationDateWhenOpen(), QFileInfo(doc->filePath()).lastModified());
  EXPECT_EQ(sha256(path("account/cloudy.zip")), sha256(doc->filePath()));
}

TEST_F(CloudFollowUps, ADownloadThatOpenedACloudArchiveCountsItUnchangedFromThen) {
  open(makeZip("cloudy.zip"));
  const QDateTime earlier = QDateTime::fromSecsSinceEpoch(1000);
  struct Case {
    QVariantMap context;
    bool success;
    bool renewed;
  };
  for (const Case& c : {Case{{{"path", path("w")}}, true, false}, Case{{{"relatedCloudFile", true}}, false, false},
                        Case{{{"path", path("w")}, {"relatedCloudFile", true}}, true, true}}) {
    vc->setModificationDateWhenOpen(earlier);
    QXDownloadFromCloudOperation download(doc.get(), {}, path("w"));
    download.setContextInfo(c.context);
    download.setSuccess(c.success);
    const QDateTime before = Clock::shared().now();
    vc->archivingOperationFinished(&download);
    if (c.renewed) {
      EXPECT_GE(vc->modificationDateWhenOpen(), before) << c.context.keys().join(",").toStdString();
    } else {
      EXPECT_EQ(vc->modificationDateWhenOpen(), earlier) << c.context.keys().join(",").toStdString();
    }
  }
}

}  // namespace
