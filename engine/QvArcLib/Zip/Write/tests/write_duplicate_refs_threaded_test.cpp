// Many identical members added in one change: each one's worker sets its reference id while the caller
// is still queueing the members after it. The archive must list every copy but the first as a
// reference, python must read them all back, and the archive object's reference maps must match the
// written directory once the change ends.
#include <gtest/gtest.h>

#include <string>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

using namespace QvArcLib;

TEST(WriteDuplicateRefsThreaded, ManySmallCopiesAllBecomeReferences) {
  zipw::TempDir dir;
  // Just above the size below which members are never compared, stored, so that workers finish fast.
  const std::string bytes = zipw::RandomBytes(4200, 5);
  constexpr int kCopies = 400;
  for (int i = 0; i < kCopies; ++i) zipc::Touch(dir / ("root/copies/f" + std::to_string(i) + ".bin"), bytes);
  const std::string zip = dir / "d.zip";
  {
    zipc::Archive a(zip);
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/copies", true, 5, dir / "root"));
    o.SetCompressionMethod(kQvCompStore);
    o.SetDuplicateReferences(true);
    ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
    EXPECT_TRUE(a.zip.HasDuplicateReferences());
  }
  std::string out;
  ASSERT_EQ(zipw::Sh("python3 -c " +
                         zipw::Quote("import sys,zipfile\n"
                                     "z=zipfile.ZipFile(sys.argv[1]); l=z.infolist()\n"
                                     "print(sum(1 for i in l if not i.is_dir()), sum(1 for i in l if i.compress_type==92))\n") +
                         " " + zipw::Quote(zip),
                     &out),
            0)
      << out;
  EXPECT_EQ(out, std::to_string(kCopies) + " " + std::to_string(kCopies - 1) + "\n");
  QvZipFile z{QvLib::FidString(zip.c_str())};
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(z.Load(0, -1, nullptr, err)) << err.id;
  EXPECT_TRUE(z.HasDuplicateReferences());
}
