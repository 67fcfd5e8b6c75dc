// qvtool list and extract on the read-only formats, with archives their own tools make at test time:
// every member comes out with the source's bytes, and the listing names the members the peer names.
#include "QvToolTestSupport.h"

namespace {

using namespace qvt;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class ReadOnly : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    MakeMixedTree(dir_);
    Spit(dir_ / "notes.txt", TextBytes(300000, 9) + RandomBytes(20000, 10));
  }
  // Extracts archive into a fresh folder and answers the folder.
  fs::path Extract(const std::string& archive, const std::string& folder) {
    fs::create_directories(dir_ / folder);
    Result r = Tool("extract " + Quote(archive) + " " + Quote((dir_ / folder).string()));
    EXPECT_EQ(r.status, 0) << archive << "\n" << r.err;
    return dir_ / folder;
  }
};

// One file through each single-member compressor: extraction gives it back under its own name.
TEST_F(ReadOnly, SingleMemberFormatsExtract) {
  struct Case {
    const char* tool;
    const char* command;  // makes ARCHIVE from notes.txt
    const char* archive;
  };
  const Case cases[] = {
      {"gzip", "gzip -c notes.txt > notes.txt.gz", "notes.txt.gz"},
      {"xz", "xz -c notes.txt > notes.txt.xz", "notes.txt.xz"},
      {"bzip2", "bzip2 -c notes.txt > notes.txt.bz2", "notes.txt.bz2"},
      {"compress", "compress -c -b 12 notes.txt > notes.txt.Z", "notes.txt.Z"},
      {"compress", "compress -c -b 16 notes.txt > notes16.txt.Z", "notes16.txt.Z"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    if (!Have(c.tool)) continue;
    ASSERT_EQ(Run(c.command).status, 0);
    Result list = Tool("list " + std::string(c.archive));
    ASSERT_EQ(list.status, 0) << list.err;
    const std::string member = std::string(c.archive).substr(0, std::string(c.archive).rfind('.'));
    EXPECT_EQ(list.out.substr(0, list.out.find('\t')), member);
    const fs::path out = Extract(c.archive, "out" + std::to_string(n++));
    EXPECT_EQ(Slurp(out / member), Slurp(dir_ / "notes.txt"));
  }
}

// A tar of the mixed tree and a 7z of it: every file and folder comes out as it went in.
TEST_F(ReadOnly, TarAnd7zTreesExtract) {
  int n = 0;
  if (Have("tar")) {
    ASSERT_EQ(Run("cd src && tar -cf ../tree.tar .").status, 0);
    EXPECT_EQ(CompareTrees(dir_ / "src", Extract("tree.tar", "tar" + std::to_string(n++))), "");
  }
  if (Have("7z")) {
    ASSERT_EQ(Run("cd src && 7z a -bd ../tree.7z . >/dev/null").status, 0);
    EXPECT_EQ(CompareTrees(dir_ / "src", Extract("tree.7z", "sevenzip")), "");
    EXPECT_EQ(Tool("test tree.7z").status, 0);
  }
}

}  // namespace
