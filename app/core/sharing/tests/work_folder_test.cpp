// The picture tools' writes: only inside their work folder and never through a link. A link to a file
// outside, a folder that is a link leading outside and a name climbing out are refused with the
// outside file as it was; a hard-linked copy is replaced without changing the file it shares its data
// with; a replaced file keeps its mode; removing a link removes the link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/sharing/WorkFolder.h"
#include "core/sharing/tests/PeerTools.h"

using namespace quova;

namespace {

QByteArray sha(const QString& file) { return QCryptographicHash::hash(qvpeer::bytes(file), QCryptographicHash::Sha256); }

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = qvpeer::folder("work");
    outside = qvpeer::folder("outside");
    qvpeer::write(outside + "/photo.jpg", "the user's photo");
    before = sha(outside + "/photo.jpg");
  }
  QString work, outside;
  QByteArray before;
};

TEST_F(WorkFolderTest, NothingOutsideTheWorkFolderOrThroughALinkIsWritten) {
  ASSERT_TRUE(QFile::link(outside + "/photo.jpg", work + "/l.jpg"));
  ASSERT_TRUE(QFile::link(outside, work + "/away"));
  QDir().mkpath(work + "/sub");
  const WorkFolder folder(work);
  ASSERT_TRUE(folder.isValid());
  const struct {
    QString path;
    const char* why;
  } refused[] = {{work + "/l.jpg", "it is a link"},
                 {work + "/away/photo.jpg", "it lies outside the work folder"},
                 {work + "/away/new.jpg", "it lies outside the work folder"},
                 {work + "/sub/../../outside/photo.jpg", "it lies outside the work folder"},
                 {work + "/sub", "it is not a plain file"},
                 {work + "/missing/x.jpg", "its folder is missing"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path.toStdString());
    QString why;
    EXPECT_FALSE(folder.mayWrite(r.path, &why));
    EXPECT_EQ(why, r.why);
    EXPECT_FALSE(folder.save(r.path, "new bytes", &why));
    EXPECT_EQ(why, r.why);
  }
  EXPECT_EQ(sha(outside + "/photo.jpg"), before);
  EXPECT_TRUE(QFileInfo(work + "/l.jpg").isSymLink());
  EXPECT_FALSE(QFileInfo::exists(outside + "/new.jpg"));
  QString why;
  EXPECT_FALSE(folder.remove(work + "/away/photo.jpg", &why));
  EXPECT_EQ(why, "it lies outside the work folder");
  EXPECT_TRUE(QFileInfo::exists(outside + "/photo.jpg"));
  EXPECT_FALSE(WorkFolder(QString()).save(work + "/x.jpg", "x", &why));
  EXPECT_EQ(why, "there is no work folder to write in");
  // Nothing was left beside the names either.
  EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
            (QStringList{"away", "l.jpg", "sub"}));
}

TEST_F(WorkFolderTest, AFileIsReplacedByANewOneKeepingItsModeAndLinksAreRemovedThemselves) {
  const WorkFolder folder(work);
  // A copy that shares its data with the user's file.
  ASSERT_EQ(::link(QFile::encodeName(outside + "/photo.jpg").constData(), QFile::encodeName(work + "/hard.jpg").constData()), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(work + "/hard.jpg").constData(), 0640), 0);
  QString why;
  ASSERT_TRUE(folder.save(work + "/hard.jpg", "smaller", &why)) << why.toStdString();
  EXPECT_EQ(qvpeer::bytes(work + "/hard.jpg"), "smaller");
  EXPECT_EQ(sha(outside + "/photo.jpg"), before);
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(work + "/hard.jpg").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_nlink, 1u);
  ASSERT_TRUE(folder.save(work + "/new.png", "fresh", &why)) << why.toStdString();
  EXPECT_EQ(qvpeer::bytes(work + "/new.png"), "fresh");
  // Copies in keep a link a link; a taken name is refused.
  ASSERT_TRUE(folder.copyIn(outside + "/photo.jpg", work + "/copy.jpg", &why)) << why.toStdString();
  ASSERT_TRUE(QFile::link(outside + "/photo.jpg", work + "/l.jpg"));
  ASSERT_TRUE(folder.copyIn(work + "/l.jpg", work + "/l2.jpg", &why)) << why.toStdString();
  EXPECT_TRUE(QFileInfo(work + "/l2.jpg").isSymLink());
  EXPECT_FALSE(folder.copyIn(work + "/l.jpg", work + "/copy.jpg", &why));
  ASSERT_TRUE(folder.remove(work + "/l.jpg", &why)) << why.toStdString();
  EXPECT_FALSE(QFileInfo(work + "/l.jpg").isSymLink());
  EXPECT_EQ(sha(outside + "/photo.jpg"), before);
}

}  // namespace
