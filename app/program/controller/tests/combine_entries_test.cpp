// Combining archive entries into one PDF, as the program's archive window asks it of its services: the
// entries are extracted on the archive's queue and their pages follow the selection's order, a folder
// giving its pictures; a damaged entry is named and no PDF is made; the files pane's cloud pictures of
// an archive that went once their download had ended are not uploaded; cloud pictures of one name
// from two folders are each their own page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/tests/OpsFixture.h"
#include "program/controller/ProgramWindowHost.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

class CombineEntries : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    Prompter::setShared(&prompter);
    if (QProcess::execute("sh", {"-c", "command -v zip >/dev/null && command -v pdfinfo >/dev/null"}) != 0)
      GTEST_SKIP() << "zip or poppler-utils is not installed";
    const QString src = qvtest::TestRoot() + "/src";
    QDir().mkpath(src + "/pics");
    QImage a(120, 80, QImage::Format_RGB32), b(60, 40, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    for (QImage* i : {&a, &b}) {  // 72 dpi: one pixel a point
      i->setDotsPerMeterX(2835);
      i->setDotsPerMeterY(2835);
    }
    ASSERT_TRUE(a.save(src + "/pics/a.jpg"));
    ASSERT_TRUE(b.save(src + "/pics/b.png"));
    QFile broken(src + "/pics/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\nbroken");
    broken.close();
    zip = qvtest::TestRoot() + "/pics.zip";
    ASSERT_EQ(QProcess::execute("sh", {"-c", "cd '" + src + "' && zip -qr '" + zip + "' pics"}), 0);
    archive = std::make_unique<QXZipArchive>();
    Load(*archive, zip);
    ASSERT_NE(archive->rootFolder()->entryForPath("pics/b.png"), nullptr);
  }
  void TearDown() override {
    archive.reset();
    Prompter::setShared(nullptr);
    OperationTest::TearDown();
  }
  // Runs the combine on the archive's queue, as the window does; (pdf, error).
  std::pair<QString, QString> combine(const QStringList& paths) {
    EntryList entries;
    for (const QString& p : paths) entries << archive->rootFolder()->entryForPath(p)->shared_from_this();
    ProgramWindowHost services(archive.get());
    std::atomic<bool> done{false};
    std::pair<QString, QString> out;
    archive->operationQueue().addBlock([&] {
      services.combineToPdf(entries, [&](const QString& pdf, const QString& error) {
        out = {pdf, error};
        done = true;
      });
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    return out;
  }
  static QString info(const QString& pdf, const QString& page) {
    QProcess p;
    p.start("pdfinfo", {"-f", page, "-l", page, pdf});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
  }

  ScriptedPrompter prompter;
  QString zip;
  std::unique_ptr<QXZipArchive> archive;
};

TEST_F(CombineEntries, PagesFollowTheSelectionsOrder) {
  const auto [pdf, error] = combine({"pics/b.png", "pics/a.jpg"});
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(QFileInfo(pdf).fileName(), "b.pdf");
  EXPECT_TRUE(info(pdf, "1").contains("Pages: 2"));
  EXPECT_TRUE(info(pdf, "1").contains("Page 1 size: 60 x 40 pts"));
  EXPECT_TRUE(info(pdf, "2").contains("Page 2 size: 120 x 80 pts")) << info(pdf, "2").toStdString();
}

TEST_F(CombineEntries, ADamagedEntryIsNamedAndNoPdfIsMade) {
  const auto [pdf, error] = combine({"pics/a.jpg", "pics/broken.png"});
  EXPECT_TRUE(pdf.isEmpty());
  EXPECT_EQ(error, "The file broken.png may be damaged and Quova cann't convert it");
}

// The PDF of cloud pictures goes on to its upload on the main thread: an archive gone by then uploads
// nothing, and the downloaded pictures' work folder goes.
TEST_F(CombineEntries, CloudPicturesOfAnArchiveThatWentAreNotUploaded) {
  const QString account = qvtest::TestRoot() + "/account";
  QDir().mkpath(account);
  ASSERT_TRUE(QFile::copy(qvtest::TestRoot() + "/src/pics/a.jpg", account + "/a.jpg"));
  ASSERT_TRUE(QFile::copy(qvtest::TestRoot() + "/src/pics/b.png", account + "/b.png"));
  auto service = Stratoline::LocalFolderService::create({account.toStdString(), "acct", "Dropbox", true});
  const auto root = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  QList<PickerItemRef> listed;
  bool done = false;
  root->pickerItem().reloadChildren([&](QList<PickerItemRef> children, QString) {
    listed = children;
    done = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
  QList<std::shared_ptr<QXBaseNode>> items;
  for (const PickerItemRef& item : listed) items << PickerItemNode::make(item, root);
  ASSERT_EQ(items.size(), 2);
  const auto workFolders = [] { return QDir(TemporaryFolders::directory()).entryList({"qvCP.*"}, QDir::Dirs); };
  ASSERT_TRUE(workFolders().isEmpty());
  {
    ProgramWindowHost services(archive.get());
    services.combineCloudItemsToPdf(items, root);
  }
  // The download ends on the queue; the archive goes before the main thread hears of it.
  archive->operationQueue().waitUntilAllOperationsAreFinished();
  archive.reset();
  QTest::qWait(100);
  EXPECT_EQ(service->requestCount(Stratoline::LocalFolderService::Op::Download), 2);
  EXPECT_EQ(service->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
  EXPECT_TRUE(QDir(account).entryList({"*.pdf"}).isEmpty());
  // The work folder goes on the removal worker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return workFolders().isEmpty(); }, 20000)) << workFolders().join(' ').toStdString();
}

// Two pictures named x.png in two folders of the account (as the flat list selects them), and a
// third of that name: each is downloaded apart from the others and gives its own page, in order.
TEST_F(CombineEntries, CloudPicturesOfOneNameAreEachTheirOwnPage) {
  const QString account = qvtest::TestRoot() + "/same";
  // Three pictures of one name, told apart by their sizes (72 dpi: a pixel a point).
  const std::pair<const char*, QSize> pictures[] = {{"/a", {120, 80}}, {"/b", {60, 40}}, {"/c", {30, 30}}};
  for (const auto& [folder, size] : pictures) {
    QDir().mkpath(account + folder);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    ASSERT_TRUE(image.save(account + folder + "/x.jpg", "JPG"));
  }
  auto service = Stratoline::LocalFolderService::create({account.toStdString(), "acct-same", "Dropbox", true});
  const auto root = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  auto list = [](const PickerItemRef& folder) {
    QList<PickerItemRef> listed;
    bool done = false;
    folder.reloadChildren([&](QList<PickerItemRef> children, QString) {
      listed = children;
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return listed;
  };
  QList<std::shared_ptr<PickerItemNode>> folders;
  QList<std::shared_ptr<QXBaseNode>> items;
  for (const PickerItemRef& folder : list(root->pickerItem())) {
    folders << PickerItemNode::make(folder, root);
    for (const PickerItemRef& file : list(folder)) items << PickerItemNode::make(file, folders.last());
  }
  ASSERT_EQ(items.size(), 3);
  std::sort(items.begin(), items.end(), [](const auto& l, const auto& r) {
    return l->parentNode()->name() < r->parentNode()->name();
  });
  ProgramWindowHost services(archive.get());
  services.combineCloudItemsToPdf(items, root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(account + "/x.pdf") && archive->operationQueue().operationCount() == 0; }, 30000));
  const QString first = info(account + "/x.pdf", "1");
  EXPECT_TRUE(first.contains("Pages: 3")) << first.toStdString();
  EXPECT_TRUE(first.contains("Page 1 size: 120 x 80 pts")) << first.toStdString();
  EXPECT_TRUE(info(account + "/x.pdf", "2").contains("Page 2 size: 60 x 40 pts"));
  EXPECT_TRUE(info(account + "/x.pdf", "3").contains("Page 3 size: 30 x 30 pts"));
  EXPECT_EQ(service->requestCount(Stratoline::LocalFolderService::Op::Download), 3);
  EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvCP.*"}, QDir::Dirs).isEmpty());
}

}  // namespace
