// File-spec parsing and building, part matching and member-name safety, as tables of cases.
#include <gtest/gtest.h>

#include "QvLib/QvFileSpecCore.h"

using namespace QvLib;

namespace {

// A component of dots only (two or more) between any separators, the drive not skipped.
bool ClimbsOut(const std::wstring& name) {
  size_t start = 0;
  // The loop runs one step past the last character so that the last component, which has no
  // separator after it, is tested too. For "a/.." the step at i = 4 tests the two characters from
  // position 2.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || QvIsSeparator(name[i])) {
      if (QvSpecIsDotDots(std::wstring_view(name).substr(start, i - start))) return true;
      // After a closing separator start equals size(), which substr still accepts and answers with
      // an empty component.
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

// The dot column tells "name" from "name.", as both have an empty extension. The last dot splits,
// so ".." gives the name "." with an empty extension. Only the backslash form of a server and
// share becomes a drive; with forward slashes the same text is a plain path.
TEST(QvSpecParse, TakesPathsApart) {
  struct Case {
    const wchar_t* in;
    int policy;
    bool ok;
    const wchar_t* drive;
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* ext;
    bool dot;
  } cases[] = {
      {L"/Users/a/b.txt", 0, true, L"", L"/Users/a", L"b", L"txt", true},
      {L"a/b/", 0, true, L"", L"a/b", L"", L"", false},
      {L"C:file", 0, true, L"C:", L"", L"file", L"", false},
      {L"\\\\srv\\share\\x", 0, true, L"\\\\srv\\share", L"\\", L"x", L"", false},
      {L".profile", 0, true, L"", L"", L"", L"profile", true},
      {L"archive.tar.gz", 0, true, L"", L"", L"archive.tar", L"gz", true},
      {L"dir.d/name", 0, true, L"", L"dir.d", L"name", L"", false},
      {L"..", 0, true, L"", L"", L".", L"", true},
      {L".", 0, true, L"", L"", L"", L"", true},
      {L"C:\\dir\\file.txt", 0, true, L"C:", L"\\dir", L"file", L"txt", true},
      {L"\\\\srv\\share", 0, true, L"\\\\srv\\share", L"", L"", L"", false},
      {L"\\\\srv", 0, false, L"", L"", L"", L"", false},
      {L"//srv/share/x", 0, true, L"", L"//srv/share", L"x", L"", false},
      {L"a//", 0, true, L"", L"a//", L"", L"", false},
      {L"/", 0, true, L"", L"/", L"", L"", false},
      {L"\"quoted name.txt\"", 0, true, L"", L"", L"quoted name", L"txt", true},
      {L"1:x", 0, false, L"", L"", L"", L"", false},
      {L"", 1, true, L"", L"", L"", L"", false},
  };
  for (const Case& c : cases) {
    QvSpecParts p;
    ASSERT_EQ(QvSpecParse(c.in, c.policy, p), c.ok) << c.in;
    // Rows that must be refused check the return value only; their empty columns are fillers, not
    // expected output.
    if (!c.ok) continue;
    EXPECT_EQ(p.drive, c.drive) << c.in;
    EXPECT_EQ(p.path, c.path) << c.in;
    EXPECT_EQ(p.name, c.name) << c.in;
    EXPECT_EQ(p.ext, c.ext) << c.in;
    EXPECT_EQ(p.dot, c.dot) << c.in;
  }
}

// Name and extension may each have 256 characters, counted separately: "x." with 256 more still
// parses. Policy 1 also limits the whole spec to 1024 characters, which policy 0 does not.
TEST(QvSpecParse, LimitsOfPartsAndPolicies) {
  QvSpecParts p;
  EXPECT_TRUE(QvSpecParse(std::wstring(256, L'n'), 0, p));
  EXPECT_FALSE(QvSpecParse(std::wstring(257, L'n'), 0, p));
  EXPECT_TRUE(QvSpecParse(L"x." + std::wstring(256, L'e'), 0, p));
  EXPECT_FALSE(QvSpecParse(L"x." + std::wstring(257, L'e'), 0, p));
  // 1019 + 5 = 1024. The path part alone is far longer than 256, so the limit on names does not
  // apply to it.
  std::wstring long_path = std::wstring(1019, L'd') + L"/f.tx";  // 1024 characters
  ASSERT_EQ(long_path.size(), 1024u);
  EXPECT_TRUE(QvSpecParse(long_path, 1, p));
  EXPECT_FALSE(QvSpecParse(long_path + L"t", 1, p));
  EXPECT_TRUE(QvSpecParse(long_path + L"t", 0, p));
}

// Building puts "/" before the name whatever separators the path uses, so it is no exact inverse
// of parsing: "C:\dir\file.txt" comes back as "C:\dir/file.txt". A letter drive with no path gets
// no separator, as "C:/x" would be a different file from "C:x", while a share does get one. A path
// of "/" is not given a second.
TEST(QvSpecBuild, PutsPartsTogether) {
  struct Case {
    QvSpecParts parts;
    const wchar_t* full;
  } cases[] = {
      {{L"C:", L"", L"x", L"", false}, L"C:x"},
      {{L"", L"a", L"b", L"txt", true}, L"a/b.txt"},
      {{L"", L"", L"name", L"", true}, L"name."},
      {{L"C:", L"\\dir", L"file", L"txt", true}, L"C:\\dir/file.txt"},
      {{L"\\\\srv\\share", L"d", L"f", L"", false}, L"\\\\srv\\share/d/f"},
      {{L"\\\\srv\\share", L"", L"f", L"", false}, L"\\\\srv\\share/f"},
      {{L"", L"/", L"f", L"", false}, L"/f"},
  };
  for (const Case& c : cases) {
    std::wstring full;
    ASSERT_TRUE(QvSpecBuild(c.parts, 0, full));
    EXPECT_EQ(full, c.full);
  }
  // A name with a separator or an extension with a dot would parse back into other parts: "a" with
  // "t.x" would become "a.t" and "x". Both are refused, and the output keeps its earlier text.
  std::wstring full = L"kept";
  EXPECT_FALSE(QvSpecBuild({L"", L"", L"a/b", L"", false}, 0, full));
  EXPECT_FALSE(QvSpecBuild({L"", L"", L"a", L"t.x", true}, 0, full));
  EXPECT_EQ(full, L"kept");
}

TEST(QvSpecMatchPart, WildcardsOfOneSpecPart) {
  // With 200 letters there are about 2.5 billion ways to place the five a's of the last pattern,
  // so a matcher that tried them all would seem to hang on that row. The table keeps a pointer
  // into this string, which must outlive it.
  static const std::wstring many_a(200, L'a');
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    bool match;
  } cases[] = {
      {L"a?", L"a", true},        {L"a?", L"ab", true},      {L"a?", L"abc", false},
      {L"?", L"", true},          {L"*", L"", true},         {L"*", L"every text", true},
      {L"a*b", L"ab", true},      {L"a*b", L"axxb", true},   {L"a*b", L"abx", false},
      {L"", L"", true},           {L"", L"x", false},        {L"READ??", L"readme", true},
      {L"READ??", L"read", true}, {L"READ??", L"readmes", false}, {L"*.TXT", L"c.txt", true},
      {L"*a*a*a*a*a*b", many_a.c_str(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QvSpecMatchPart(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(QvSpecMakeSecure, MemberNamesStayBelowTheirFolder) {
  struct Case {
    // Strings rather than pointers, because some rows hold an embedded null and give their length,
    // and others are joined at run time.
    std::wstring in;
    bool ok;
    std::wstring out;  // the name afterwards (unchanged when not ok)
  } cases[] = {
      {L"..", false, L".."},
      {L"../x", false, L"../x"},
      {L"a/../../b", false, L"a/../../b"},
      {L"a/../b", false, L"a/../b"},
      {L"a/.../b", false, L"a/.../b"},
      {L"a\\..\\b", false, L"a\\..\\b"},
      {L"a/..", false, L"a/.."},
      {L"1:/../x", false, L"1:/../x"},
      {L"\"../x\"", false, L"\"../x\""},
      {L"a/..b/c", true, L"a/..b/c"},
      {L"a/./b", true, L"a/./b"},
      {L"/abs/path/f.txt", true, L"abs/path/f.txt"},
      {L"///abs", true, L"abs"},
      {L"C:/dir/f.txt", true, L"dir/f.txt"},
      {L"C:\\x", true, L"x"},
      {L"C:f.txt", true, L"f.txt"},
      {L"\\\\srv\\share/d/f", true, L"d/f"},
      {L"dir\\f", true, L"dir/f"},
      {L"d1\\d2\\f", true, L"d1\\d2/f"},
      {L"dir/", true, L"dir/"},
      {L"a//b", true, L"a//b"},
      {L"", true, L""},
      {L"1:name", true, L"1_name"},
      {L"\\\\.x", true, L".x"},
      {L"\\\\.\\share\\" + std::wstring(300, L'l'), true, L"share\\" + std::wstring(300, L'l')},
      // Found by fuzzing: what looks like a drive after the separator is dropped stays one name.
      {L"\\\x01:..", true, L"\x01:.."},
      {std::wstring(L"a\0b", 3), false, std::wstring(L"a\0b", 3)},
      {std::wstring(L"..\0x", 4), false, std::wstring(L"..\0x", 4)},
      // A server part kept in an unparsable name must not smuggle a dot-dot component through.
      {L"\\\\srv\\..\\" + std::wstring(300, L'l'), false, L"\\\\srv\\..\\" + std::wstring(300, L'l')},
  };
  for (const Case& c : cases) {
    // The call rewrites its argument, so it works on a copy and the row stays intact for the
    // messages.
    std::wstring name = c.in;
    EXPECT_EQ(QvSpecMakeSecure(name), c.ok) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(name, c.out) << std::string(c.in.begin(), c.in.end());
    // Besides the exact text, two properties must hold for each accepted name: no component of
    // dots only, and no separator in front. A new row is thus checked even if its expected text
    // was written wrongly.
    if (c.ok) {
      EXPECT_FALSE(ClimbsOut(name));
      EXPECT_TRUE(name.empty() || !QvIsSeparator(name[0]));
    }
  }
  // ClimbsOut relies on this predicate, so its edges are fixed here: two or more dots and nothing
  // else. A single dot stays in the same folder and does not count.
  EXPECT_TRUE(QvSpecIsDotDots(L".."));
  EXPECT_TRUE(QvSpecIsDotDots(L"..."));
  EXPECT_FALSE(QvSpecIsDotDots(L"."));
  EXPECT_FALSE(QvSpecIsDotDots(L"..a"));
}

TEST(QvSpecNamesEqual, IgnoresCaseAndSeparatorKind) {
  EXPECT_TRUE(QvSpecNamesEqual(L"Dir\\File.TXT", L"dir/file.txt"));
  // A closing separator still counts as a difference; only case and the kind of separator are
  // ignored.
  EXPECT_FALSE(QvSpecNamesEqual(L"a/b", L"a/b/"));
  EXPECT_FALSE(QvSpecNamesEqual(L"a", L"b"));
}
