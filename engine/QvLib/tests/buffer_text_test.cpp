// Strings and string lists in byte buffers: the stored layout and the exact-length getters.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "QvLib/QvBufferText.h"

using namespace QvLib;

// Stores strings and string lists in a QvBuffer, then reads them back through getters that judge
// the used length as well as the characters. The tests damage the stored form on purpose, by
// moving the NUL or cutting the length, to show when a getter refuses and what it leaves in its
// output. Sizes are in bytes, with four bytes to a wide character.
TEST(QvBufferTextLayout, SingleStringsRoundTripAndBadLengthsFail) {
  QvBuffer b;
  ASSERT_TRUE(QvBufferSetFromQvString(b, QvString(L"abc")));
  // Three characters and the NUL make 4 * 4 = 16 bytes.
  EXPECT_EQ(b.Size(), 16u);
  QvString s;
  ASSERT_TRUE(QvBufferGetQvString(b, s));
  EXPECT_TRUE(s == L"abc");
  ASSERT_TRUE(b.TerminateUnicodeString(1));
  EXPECT_EQ(b.Size(), 8u);
  ASSERT_TRUE(QvBufferGetQvString(b, s));
  EXPECT_TRUE(s == L"a");
  // Used length 20 with the NUL at character 3: refused, output unchanged.
  ASSERT_TRUE(QvBufferSetFromStdWString(b, L"abc"));
  ASSERT_TRUE(b.Resize(20, kQvDataKeep));
  // Gives the fifth character a definite value, so that text follows the NUL at character 3.
  reinterpret_cast<wchar_t*>(b.Data())[4] = L'x';
  EXPECT_FALSE(QvBufferGetQvString(b, s));
  EXPECT_TRUE(s == L"a");
  QvString d;
  EXPECT_FALSE(QvBufferGetQvStringOrDefault(b, d, L"fallback"));
  EXPECT_TRUE(d == L"fallback");

  ASSERT_TRUE(QvBufferSetFromStdString(b, "narrow"));
  EXPECT_EQ(b.Size(), 7u);
  std::string n;
  ASSERT_TRUE(QvBufferGetStdString(b, n));
  EXPECT_EQ(n, "narrow");
  std::wstring w;
  // 7 is not a multiple of 4.
  EXPECT_FALSE(QvBufferGetStdWString(b, w));  // 7 bytes: no whole wide characters

  FidString f;
  ASSERT_TRUE(QvBufferSetFromFidString(b, FidString(L"dir/file")));
  // Letter case and slash direction do not tell two FidString values apart in the comparison
  // below.
  ASSERT_TRUE(QvBufferGetFidString(b, f));
  EXPECT_TRUE(f == L"DIR\\FILE");
  QvBuffer empty;
  EXPECT_FALSE(QvBufferGetFidString(empty, f));
  EXPECT_FALSE(QvBufferGetFidStringOrDefaultValue(empty, f, FidString(L"def")));
  EXPECT_TRUE(f == L"def");
}

TEST(QvBufferTextLayout, StringListsAndFilterLists) {
  QvBuffer b;
  ASSERT_TRUE(QvBufferSetFromQvStringVector(b, {QvString(L"a"), QvString(L"")}));
  // "a" with its NUL takes two characters and the empty string one; the fourth belongs to the list
  // itself and is what an empty list still stores, 4 bytes.
  EXPECT_EQ(b.Size(), 16u);
  std::vector<QvString> v;
  ASSERT_TRUE(QvBufferGetQvStringVector(b, v));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0] == L"a");
  EXPECT_TRUE(v[1] == L"");
  ASSERT_TRUE(QvBufferSetFromQvStringVector(b, {}));
  EXPECT_EQ(b.Size(), 4u);
  ASSERT_TRUE(QvBufferGetQvStringVector(b, v));
  EXPECT_TRUE(v.empty());
  // A list whose last string lacks its closing NUL fails, keeping what was read before.
  ASSERT_TRUE(QvBufferSetFromFidStringVector(b, {FidString(L"x"), FidString(L"yz")}));
  // The list takes 24 bytes; the 16 that remain hold "x" whole but not the NUL of "yz".
  ASSERT_TRUE(b.Resize(static_cast<unsigned long>(b.Size() - 8), kQvDataKeep));
  std::vector<FidString> fv;
  EXPECT_FALSE(QvBufferGetFidStringVector(b, fv));
  EXPECT_EQ(fv.size(), 1u);

  const char list[] = "abcd\0efghi\0";  // two strings, then the empty end
  ASSERT_TRUE(QvBufferConvertFilterList(b, list));
  // 5 + 6 characters with their NULs and one for the list give 12 * 4 = 48 bytes.
  EXPECT_EQ(b.Size(), 48u);
  ASSERT_TRUE(QvBufferGetQvStringVector(b, v));
  EXPECT_EQ(v.size(), 2u);
  // A list that begins with its empty end has no strings: the call fails and leaves the buffer
  // empty.
  EXPECT_FALSE(QvBufferConvertFilterList(b, "\0"));
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_FALSE(QvBufferConvertFilterList(b, nullptr));
}

TEST(QvBufferTextLayout, EnvironmentReferencesExpand) {
  setenv("QV_H4_BUF", "value", 1);
  QvBuffer b;
  ASSERT_TRUE(QvBufferSetFromStdWString(b, L"<%QV_H4_BUF%>"));
  // The text shrinks from 13 characters to 7, and the used length must follow, or the exact-length
  // getter below would refuse it.
  QvBufferExpandAnyEnvironmentStrings(b);
  std::wstring w;
  ASSERT_TRUE(QvBufferGetStdWString(b, w));
  EXPECT_EQ(w, L"<value>");
}
