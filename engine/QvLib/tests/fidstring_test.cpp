// FidString: the file-name rules (case ignored, both separators equal), null ordering, path joins and
// the path edits that consult a root.
#include <gtest/gtest.h>

#include <map>

#include "QvLib/FidString.h"

using namespace QvLib;

namespace {
// A null string has no character pointer, so it gets a visible marker that keeps it apart from an
// empty one. Passing the length keeps any embedded NUL.
std::wstring W(const FidString& s) { return s.Ucode() ? std::wstring(s.Ucode(), s.Length()) : L"<null>"; }
}  // namespace

TEST(FidString, FileNameComparison) {
  EXPECT_TRUE(FidString(L"ABC") == FidString(L"abc"));
  EXPECT_TRUE(FidString(L"a/b") == FidString(L"a\\b"));
  EXPECT_TRUE(FidString(L"Dir\\File.TXT") == L"dir/file.txt");
  EXPECT_TRUE("dir/file.txt" == FidString(L"Dir\\File.TXT"));
  EXPECT_FALSE(FidString(L"a/b") == FidString(L"a/b/"));
  EXPECT_TRUE(FidString(L"a/b") < FidString(L"a/c"));
  EXPECT_TRUE(FidString(L"abc") < FidString(L"ABD"));
  EXPECT_TRUE(FidString(L"a") < FidString(L"ab"));
  EXPECT_LT(fstr_wcscmp(L"a/b", L"a_b"), 0);    // 47 against 95
  // The exact difference is pinned here, not only its sign: the first unequal characters are 92
  // and 95, which gives -3.
  EXPECT_EQ(fstr_wcscmp(L"a\\b", L"a_b"), 92 - 95);
  EXPECT_EQ(fstr_wcsncmp(L"dir/", L"dir\\", 4), 0);
  // The result points into the searched text, so it shows that text's own case and separator, not
  // those of the search string.
  EXPECT_STREQ(fstr_wcsstr(L"x/A\\b", L"a/B"), L"A\\b");
  // Null and empty are two values: null equals only null and sorts before everything else, the
  // empty string included.
  FidString null(NullFidString{}), empty;
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null == FidString(NullFidString{}));
  EXPECT_TRUE(null < empty);
  EXPECT_FALSE(empty < null);
  EXPECT_EQ(fstrcmp(null, FidString(L"a")), -1);
  EXPECT_EQ(fstrcmp(FidString(L"a"), null), 1);
  EXPECT_EQ(fstrcmp(null, null), 0);
  EXPECT_TRUE(L"b" > FidString(L"A"));
  EXPECT_TRUE(FidString(L"C:\\dir").Contains(FidString(L"c:/"), kLocationStart));
  // A null search string is found in any text, while a null text contains nothing, not even the
  // empty string.
  EXPECT_TRUE(FidString(L"x").Contains(FidString(NullFidString{}), kLocationAnywhere));
  EXPECT_FALSE(FidString(NullFidString{}).Contains(FidString(), kLocationAnywhere));
  // The file-name order works as a map key: both spellings find one entry.
  std::map<FidString, int> names;
  names[FidString(L"Docs/Read.me")] = 1;
  EXPECT_EQ(names.count(FidString(L"docs\\READ.ME")), 1u);
}

TEST(FidString, PathJoins) {
  // An empty or null left side still gets a separator, which turns a relative name into a rooted
  // one.
  EXPECT_EQ(W(FidString() / FidString(L"x")), L"/x");
  EXPECT_EQ(W(FidString(NullFidString{}) / L"b"), L"/b");
  EXPECT_EQ(W(FidString(L"a") / L"b"), L"a/b");
  EXPECT_EQ(W(FidString(L"a/") / L"b"), L"a/b");
  // A trailing backslash counts as a separator and is kept as it is; no slash is added.
  EXPECT_EQ(W(FidString(L"a\\") / L"b"), L"a\\b");
  // Only the end of the left side is examined. A leading slash on the right is kept, so "a" and
  // "a/" both give "a//b".
  EXPECT_EQ(W(FidString(L"a") / L"/b"), L"a//b");
  EXPECT_EQ(W(FidString(L"a/") / L"/b"), L"a//b");
  FidString a(L"a");
  a /= FidString();
  EXPECT_EQ(W(a), L"a/");
  FidString self(L"d");
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
  // The right side is the object being changed, so its text must be taken as it was before the
  // separator went in. Read afterwards, it would yield "d/d/".
  self /= self;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  EXPECT_EQ(W(self), L"d/d");
  // Narrow text is decoded as UTF-8: the two bytes C3 A9 become the single character U+00E9.
  EXPECT_EQ(W(FidString(L"dir") + L"/" + "f\xC3\xA9"), L"dir/f\u00e9");
}

TEST(FidString, PathEdits) {
  EXPECT_EQ(W(FidString(L"a\\").AddTrailingBackslash()), L"a\\");
  EXPECT_EQ(W(FidString().AddTrailingBackslash()), L"/");
  EXPECT_EQ(W(FidString(L"a").AddTrailingBackslash()), L"a/");
  // The root argument protects the slash: a path equal to the root keeps it, whereas "a/" without
  // a root loses it.
  EXPECT_EQ(W(FidString(L"/").RemoveTrailingBackslash(FidString(L"/"))), L"/");
  EXPECT_EQ(W(FidString(L"a/").RemoveTrailingBackslash()), L"a");
  EXPECT_EQ(W(FidString().AddTrailingDot()), L".");
  EXPECT_EQ(W(FidString(L"a.").RemoveTrailingDot()), L"a");
  struct Case {
    const wchar_t* path;
    const wchar_t* root;
    const wchar_t* want;
  } cases[] = {
      {L"/r/a", L"/r", L"/r/"}, {L"a/b/c", L"", L"a/b"}, {L"a/b/c/", L"", L"a/b/"},
      {L"a", L"", L""},         {L"/a", L"", L"/"},
  };
  // A trailing separator survives the removal, so "a/b/c/" becomes "a/b/" but "a/b/c" becomes
  // "a/b". Directly below a root the separator stays too: "/r/a" with root "/r" ends as "/r/".
  for (const auto& c : cases) EXPECT_EQ(W(FidString(c.path).RemoveLastFolder(FidString(c.root))), c.want) << c.path;
  EXPECT_EQ(W(FidString(L"a/b\\c").ConvertToUnixStyle()), L"a/b/c");
  // The server and share prefix is turned to backslashes, and only the part after it gets forward
  // slashes.
  EXPECT_EQ(W(FidString(L"//srv/share\\dir").ConvertToUnixStyle()), L"\\\\srv\\share/dir");
  EXPECT_EQ(W(FidString(L"a/b").ConvertToUnixStyle()), L"a/b");
  EXPECT_EQ(W(FidString(L"a/b").ConvertFromUnixStyle()), L"a\\b");
  EXPECT_TRUE(FidString(L"//srv/share").IsUncName());
  EXPECT_FALSE(FidString(L"//srv").IsUncName());
  EXPECT_FALSE(FidString(L"//srv/share/dir").IsUncName());
  EXPECT_TRUE(FidString(L"c:").IsDriveLetter());
  EXPECT_FALSE(FidString(L"1:").IsDriveLetter());
  EXPECT_TRUE(FidString(L"..").IsDotOrDotDot());
  EXPECT_TRUE(FidString(L"\\").IsRootDir());
  EXPECT_TRUE(FidString(L"a.b/c:").IsAlphabetic());
  EXPECT_EQ(FidString(L"a/b\\c").FindLastPathSeparator(), 3);
}

TEST(FidString, MovedFromHandleCanBeReassigned) {
  FidString a(L"a long file name to share a block");
  FidString b(std::move(a));
  EXPECT_EQ(W(b), L"a long file name to share a block");
  a = FidString(L"again");
  EXPECT_EQ(W(a), L"again");
  QvString q(b);
  FidString back(q);
  // Equal pointers show that the trip through QvString and back shares one block instead of
  // copying the characters.
  EXPECT_EQ(back.Ucode(), b.Ucode());
}
