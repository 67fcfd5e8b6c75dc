// The messages an extraction shows carry every parameter their texts name: a member whose target
// cannot be made says why and names the target, with no "%N%" left in any text.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "RunTestSupport.h"

namespace {

std::string Python(const std::string& dir, const std::string& members) {
  return "cd " + zipw::Quote(dir) + " && python3 -c \"import zipfile\nz = zipfile.ZipFile('t.zip', 'w')\n" + members +
         "z.close()\"";
}

TEST(ExtractMessages, ATargetThatCannotBeMadeNamesItsReasonAndItsPath) {
  // x/y.txt makes a folder x where the member x is then to be written.
  zipw::TempDir t;
  ASSERT_EQ(zipw::Sh(Python(t.Path(), "z.writestr('x/y.txt', 'y')\nz.writestr('x', 'file')\n")), 0);
  zipr::Callback cb;
  QvArcLib::QvZipFile zip{QvLib::FidString((t / "t.zip").c_str())};
  zip.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(zip.Load(0, -1, nullptr, err)) << err.id;
  QvArcLib::QvExtractSettings s;
  s.targetFolder = t / "out";
  s.overwriteAll = true;
  EXPECT_FALSE(QvArcLib::QvZipRunExtractor(zip, s, err));
  std::string all;
  for (const auto& l : cb.lines) all += l.text + "\n";
  EXPECT_FALSE(std::regex_search(all, std::regex("%[0-9]+%"))) << all;
  EXPECT_NE(all.find("Error: Is a directory. Cannot create \"" + (t / "out/x") + "\"."), std::string::npos) << all;
}

}  // namespace
