// Folder enumeration on real trees: folder parts are never globbed, only the last component is matched,
// names with brackets, wildcards, backslashes, spaces, UTF-8 and maximal length list, dot names come
// after the others, and links are described, not followed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QvFsTestTree.h"
#include "QvLib/QvDirSearch.h"

using namespace QvLib;
using qvtest::TempTree;

namespace {

std::vector<std::string> Names(const std::string& pattern, const std::string& strip) {
  std::vector<std::string> got;
  EXPECT_TRUE(QvCollectMatches(pattern, got)) << pattern;
  for (auto& g : got) {
    if (g.compare(0, strip.size(), strip) == 0) g = g.substr(strip.size());
  }
  return got;
}

}  // namespace

TEST(QvWildcardMatch, StarAndQuestionMarkOnly) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "", true},          {"*", "anything", true},    {"a?", "ab", true},
      {"a?", "a", false},       {"a?", "abc", false},       {"a*b", "ab", true},
      {"a*b", "axxb", true},    {"a*b", "abx", false},      {"*.txt", "c.txt", true},
      {"*.txt", "C.TXT", false}, {"*.txt", "c.txt.gz", false}, {"[ab]", "a", false},
      {"[ab]", "[ab]", true},   {"a\\*", "a\\x", true},     {"a\\b", "a\\b", true},
      {"?", "\xC3\xA9", true},  {"??", "\xC3\xA9", false},  {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"**", "x", true},        {"*?", "", false},          {"x*y*z", "x__y__z", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QvWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(QvCollectMatches, FolderPartIsLiteralAndOddNamesList) {
  TempTree t;
  const std::string long_name(255, 'l');
  const char* folders[] = {"Photos [2020]", "star*dir", "what?dir", "back\\slash", "sp ace",
                           "\xC3\xA9t\xC3\xA9"};
  for (const char* f : folders) {
    t.Write(std::string(f) + "/b", "1");
    t.Write(std::string(f) + "/a [1].jpg", "2");
    t.Write(std::string(f) + "/" + long_name, "3");
    t.Write(std::string(f) + "/.hidden", "4");
    t.Write(std::string(f) + "/q?\\*", "5");
  }
  // A decoy that a globbing folder part would match instead.
  t.Write("Photos 2/b", "decoy");
  for (const char* f : folders) {
    std::string dir = t.Path(f) + "/";
    std::vector<std::string> want = {"a [1].jpg", "b", long_name, "q?\\*", ".", "..", ".hidden"};
    EXPECT_EQ(Names(dir + "*", dir), want) << f;
    EXPECT_EQ(Names(dir + "*.*", dir), want) << f;
    EXPECT_EQ(Names(dir + "a [1].jpg", dir), std::vector<std::string>{"a [1].jpg"}) << f;
    EXPECT_EQ(Names(dir + "q?\\*", dir), std::vector<std::string>{"q?\\*"}) << f;  // exact name
    EXPECT_EQ(Names(dir + "*.jpg", dir), std::vector<std::string>{"a [1].jpg"}) << f;
    EXPECT_EQ(Names(dir + ".h*", dir), std::vector<std::string>{".hidden"}) << f;
    EXPECT_TRUE(Names(dir + "*.JPG", dir).empty()) << f;  // names are case-sensitive
  }
}

TEST(QvCollectMatches, OrderDotNamesAndMissingFolders) {
  TempTree t;
  for (const char* n : {"b", "a", ".hidden", "c.txt", "Readme.TXT"}) t.Write(std::string("d/") + n, "x");
  std::string dir = t.Path("d") + "/";
  EXPECT_EQ(Names(dir + "*", dir),
            (std::vector<std::string>{"Readme.TXT", "a", "b", "c.txt", ".", "..", ".hidden"}));
  EXPECT_EQ(Names(dir + "*.txt", dir), std::vector<std::string>{"c.txt"});
  // An exact name does not also bring the dot name of the same spelling.
  t.Write("d/.a", "dot");
  EXPECT_EQ(Names(dir + "a", dir), std::vector<std::string>{"a"});
  // Relative to the current folder: never "." or "..".
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::vector<std::string> rel;
  ASSERT_TRUE(QvCollectMatches("*", rel));
  EXPECT_EQ(rel, (std::vector<std::string>{"Readme.TXT", "a", "b", "c.txt", ".a", ".hidden"}));
  rel.clear();
  ASSERT_TRUE(QvCollectMatches(".*", rel));
  EXPECT_EQ(rel, (std::vector<std::string>{".a", ".hidden"}));
  ASSERT_EQ(chdir("/"), 0);
  std::vector<std::string> none;
  EXPECT_FALSE(QvCollectMatches(t.Path("missing") + "/*", none));
  EXPECT_TRUE(QvCollectMatches(t.Path("missing"), none));  // a missing exact name: no match, no error
  EXPECT_TRUE(none.empty());
}

TEST(QvCollectMatches, LinksAreListedNotFollowed) {
  TempTree t;
  t.Mkdir("real");
  t.Write("real/inside", "x");
  t.Mkdir("d");
  ASSERT_EQ(symlink("../real", t.Path("d/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", t.Path("d/dangling").c_str()), 0);
  std::string dir = t.Path("d") + "/";
  EXPECT_EQ(Names(dir + "*", dir), (std::vector<std::string>{"dangling", "link", ".", ".."}));
  EXPECT_EQ(Names(dir + "dangling", dir), std::vector<std::string>{"dangling"});
}
