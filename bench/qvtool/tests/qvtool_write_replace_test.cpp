// Changing an archive that lies on another file system than the temporary folder (the object interface
// always works in the system temporary folder): the archive on /dev/shm (tmpfs) is rewritten through a
// temporary folder under /tmp, and after every add and delete the new archive is in its place, whole,
// with nothing left behind in either folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "QvToolTestSupport.h"

namespace {

class WriteReplace : public qvt::ToolTest {
 protected:
  void SetUp() override {
    qvt::ToolTest::SetUp();
    char tmpl[] = "/dev/shm/qvtool_replace_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no /dev/shm here";
    other_ = tmpl;
    struct stat a, b;
    if (::stat(other_.c_str(), &a) != 0 || ::stat(dir_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
      GTEST_SKIP() << "/dev/shm and /tmp are one file system here";
    qvt::fs::create_directories(dir_ / "private-tmp");
  }
  void TearDown() override {
    std::error_code ec;
    if (!other_.empty()) qvt::fs::remove_all(other_, ec);
    qvt::ToolTest::TearDown();
  }

  // Names in a folder, "" when it is empty.
  static std::string Listing(const qvt::fs::path& folder) {
    std::string names;
    for (auto& e : qvt::fs::directory_iterator(folder)) names += e.path().filename().string() + " ";
    return names;
  }

  void ExpectClean(const std::string& archiveName) {
    EXPECT_EQ(Listing(dir_ / "private-tmp"), "") << "the temporary folder keeps nothing";
    EXPECT_EQ(Listing(other_), archiveName + " ") << "the archive's folder holds the archive alone";
    qvt::Result t = Run("unzip -tqq " + qvt::Quote((other_ / archiveName).string()));
    EXPECT_EQ(t.status, 0) << t.out << t.err;
  }

  qvt::fs::path other_;
};

TEST_F(WriteReplace, ArchiveOnAnotherFileSystemIsReplacedInPlace) {
  qvt::MakeMixedTree(dir_ / "in");
  const std::string archive = qvt::Quote((other_ / "a.zip").string());
  const std::string env = "TMPDIR=" + qvt::Quote((dir_ / "private-tmp").string()) + " ";
  qvt::Result r = Run(env + qvt::Quote(tool_.string()) + " add " + archive + " in/src --method deflate");
  if (r.status == 2) GTEST_SKIP() << "qvtool add answers not supported: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectClean("a.zip");

  // A rewrite of the existing archive: the old members are copied, a new file joins them.
  qvt::Spit(dir_ / "extra.txt", "joins the archive later\n");
  r = Run(env + qvt::Quote(tool_.string()) + " add " + archive + " extra.txt --method deflate");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectClean("a.zip");

  r = Run(env + qvt::Quote(tool_.string()) + " delete " + archive + " in/src/readme.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectClean("a.zip");

  qvt::Result x = Run("unzip -qq " + archive + " -d x");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::Slurp(dir_ / "x/extra.txt"), "joins the archive later\n");
  EXPECT_FALSE(qvt::fs::exists(dir_ / "x/in/src/readme.txt"));
  qvt::fs::remove(dir_ / "in/src/readme.txt");
  qvt::fs::remove(dir_ / "x/extra.txt");
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "x/in"), "");
}

}  // namespace
