// The path and wildcard helpers of the file lists, as tables.
#include <gtest/gtest.h>

#include "QvArcLib/Lha/LhaPaths.h"

using namespace QvArcLib;

namespace {

// A ".." removes the component before it and keeps the slash, so "a/b/.." gives "a/"; with nothing
// left to remove it just vanishes, so no result climbs above its start. A final dot is dropped
// from "name." but kept in the pattern "*.".
TEST(LhaPaths, NormalizePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/./b/../c", "a/c"}, {"x/../y", "y"}, {"dir//f", "dir/f"}, {"a/b/", "a/b/"}, {"name.", "name"},
      {"*.", "*."},          {"../a", "a"},   {"a/b/..", "a/"},    {".../x", "x"},   {"/abs/x", "abs/x"},
      {"a\\..\\..\\x", "x"}, {"./", ""},      {"..", ""},          {"a/./", "a/"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalize_path(in), want) << in;
}

// The result is the length of the root: "//server/share/x" gives 2 + 6 + 1 + 5 + 1 = 15, leaving
// "x". Without a share name only the two slashes count.
TEST(LhaPaths, RootPrefix) {
  const std::pair<const char*, size_t> cases[] = {
      {"C:\\dir", 3}, {"/usr", 1}, {"//server/share/x", 15}, {"dir/f", 0}, {"//server", 2}, {"///x", 3},
      {"//a//b", 2},  {"c:", 2},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(skip_drive_unc(in), want) << in;
}

// Both helpers edit the string in place and return whether they changed it. An empty string gains
// no slash, and a lone "/" is not stripped.
TEST(LhaPaths, TrailingSeparators) {
  std::string s;
  EXPECT_FALSE(add_trail_slash(s));
  EXPECT_EQ(s, "");
  s = "dir";
  EXPECT_TRUE(add_trail_slash(s));
  EXPECT_EQ(s, "dir/");
  s = "/";
  EXPECT_FALSE(add_trail_slash(s));
  EXPECT_FALSE(strip_trail_slash(s));
  s = "dir/";
  EXPECT_TRUE(strip_trail_slash(s));
  EXPECT_EQ(s, "dir");
}

TEST(LhaPaths, Wildcards) {
  EXPECT_EQ(recmatch("a*b", "aXXb"), 1);
  // 2 is nonzero yet no match, so a result has to be compared with 1.
  EXPECT_EQ(recmatch("a*b", "aXXc"), 2);
  EXPECT_EQ(recmatch("a*b", "bXXb"), 0);
  EXPECT_EQ(recmatch("?", ""), 0);
  EXPECT_EQ(recmatch("*", ""), 1);
  EXPECT_EQ(recmatch("A?C", "abc"), 1);
  // The last argument lets "*.*" match a name without a dot.
  EXPECT_TRUE(w32patmatch("*.*", "README", true));
  EXPECT_FALSE(w32patmatch("*.*", "README", false));
  EXPECT_TRUE(w32patmatch("*.txt", "dir/a.txt", false));
  // The star runs across slashes.
  EXPECT_TRUE(w32patmatch("dir/*", "dir/sub/x", false));
}

TEST(LhaPaths, Orders) {
  EXPECT_TRUE(altpath_compare("dir", "dir/x"));
  EXPECT_TRUE(altpath_compare("dir/", "dir/x"));
  EXPECT_TRUE(altpath_compare("dir", "dir"));
  // A shared prefix is not enough; it must end at a separator.
  EXPECT_FALSE(altpath_compare("dir", "dirx"));
  EXPECT_FALSE(altpath_compare("dir/a", "dir/b"));
  // Case-insensitive order, the exact bytes breaking ties; equal only when the bytes are.
  EXPECT_LT(name_order("Apple", "banana"), 0);
  EXPECT_NE(name_order("xt_CONNMARK.h", "xt_connmark.h"), 0);
  EXPECT_EQ(name_order("same", "same"), 0);
  // Unlike name_order, 0 here does not mean equal bytes.
  EXPECT_EQ(string_compare("ABC", "abc"), 0);
}

}  // namespace
