// The threaded file copy: a copy with progress reaches the callback, a missing source or an empty name
// fails with its code and makes no target, a copy onto the same name (in another case) is refused, an
// abort deletes the target. And the direct Zip archive object.
#include <gtest/gtest.h>

#include <filesystem>

#include "EditTestSupport.h"
#include "QvArcLib/Zip/Edit/QvThreadedFileCopy.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

using namespace QvArcLib;

namespace {

// Checks QvThreadedFileCopy from the outside, by the target's bytes, the error id and the folder
// listing. One recording callback serves the progress and abort cases: it collects the percentages
// and counts how often it was asked about aborting. The last test stands apart: it makes a zip
// archive object straight from a path and loads it.
class Callback : public zipt::RecordingCallback {
 public:
  void PercentComplete(int p) override { percents.push_back(p); }
  // While abortAfter is -1 the && stops at once and asked stays 0. With abortAfter 1 the first
  // poll compares 1 > 1 and goes on, the second compares 2 > 1 and aborts.
  bool AbortByUser() override { return abortAfter >= 0 && ++asked > abortAfter; }
  std::vector<int> percents;
  int abortAfter = -1;
  int asked = 0;
};

}  // namespace

TEST(EditFileCopy, CopiesWithProgress) {
  zipt::TempDir dir;
  std::string data = zipw::RandomBytes(20 << 20, 4);
  zipw::WriteAll(dir / "a.bin", data);
  Callback cb;
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(QvThreadedFileCopy(QvLib::FidString((dir / "a.bin").c_str()), QvLib::FidString((dir / "b.bin").c_str()),
                                 err, &cb))
      << err.id;
  EXPECT_EQ(zipw::ReadAll(dir / "b.bin"), data);
  ASSERT_FALSE(cb.percents.empty());
  EXPECT_LE(cb.percents.back(), 100);
  // Copying over an existing file replaces its contents.
  zipw::WriteAll(dir / "c.bin", std::string(30 << 20, 'x'));
  ASSERT_TRUE(QvThreadedFileCopy(QvLib::FidString((dir / "a.bin").c_str()), QvLib::FidString((dir / "c.bin").c_str()),
                                 err, &cb));
  // The old target held 30 MiB and the source 20 MiB, so a copy that did not shorten the file
  // would leave a tail of 10 MiB and fail here.
  EXPECT_EQ(zipw::ReadAll(dir / "c.bin"), data);
}

TEST(EditFileCopy, RefusalsLeaveNoTarget) {
  zipt::TempDir dir;
  zipw::WriteAll(dir / "a.bin", "abc");
  Callback cb;
  QvLib::QvErrorInfo err;
  struct Case {
    std::string from, to;
    QvArcCallback* cb;
    int code;
  } cases[] = {
      {dir / "none.bin", dir / "t.bin", &cb, 28},
      {"", dir / "t.bin", &cb, 26},
      {dir / "a.bin", "", &cb, 26},
      {dir / "a.bin", dir / "t.bin", nullptr, 26},
      {dir / "a.bin", dir / "A.BIN", &cb, 236},
      {dir / "a.bin", dir / "no/such/dir/t.bin", &cb, 7},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(QvThreadedFileCopy(QvLib::FidString(c.from.c_str()), QvLib::FidString(c.to.c_str()), err, c.cb));
    EXPECT_EQ(err.id, c.code) << c.from << " -> " << c.to;
  }
  // One listing after the loop covers the six refusals together, so the cases must not create
  // anything of their own in this folder.
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"a.bin"}));
  EXPECT_EQ(zipw::ReadAll(dir / "a.bin"), "abc");
}

TEST(EditFileCopy, AbortDeletesTheTarget) {
  zipt::TempDir dir;
  zipw::WriteAll(dir / "a.bin", zipw::RandomBytes(64 << 20, 5));
  Callback cb;
  cb.abortAfter = 1;
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(QvThreadedFileCopy(QvLib::FidString((dir / "a.bin").c_str()), QvLib::FidString((dir / "b.bin").c_str()),
                                  err, &cb));
  EXPECT_GE(err.level, QvLib::kQvLevelCorrectable);
  EXPECT_FALSE(std::filesystem::exists(dir / "b.bin"));
}

TEST(EditFileCopy, DirectZipArchiveObject) {
  zipt::TempDir dir;
  std::string zip = dir / "z.zip";
  edit::MakeArchive(zip);
  std::unique_ptr<QvZipFile> a(QvCreateZipFileArchiveInstance(QvLib::FidString(zip.c_str())));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->IsLoaded());
  EXPECT_EQ(a->GetArchiveType(), kQvArcTypeZip);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(a->Load(0, -1, nullptr, err));
  // The count takes in the folder entry Docs/ beside the four files.
  EXPECT_EQ(a->GetNumberOfFiles(), 5);
}
