// Narrow renditions into caller buffers, the converted-text value types, the code-page functions and
// the hex text helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "QvLib/QvBuffer.h"
#include "QvLib/QvCharFunctions.h"
#include "QvLib/QvCharSet.h"
#include "QvLib/QvHexText.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"

using namespace QvLib;

TEST(NarrowRenditions, CallerBuffersAndFillBuffer) {
  QvString s(L"\u00e9t\u00e9");
  QvBuffer b;
  const char* p = s.Gutz().Utf8(&b);
  EXPECT_STREQ(p, "\xC3\xA9t\xC3\xA9");
  EXPECT_GE(b.Size(), 6u);
  EXPECT_EQ(s.Utf8Length(), 5);
  QvString null(NullQvString{});
  // A null string still gives a readable empty text, not a null pointer.
  EXPECT_STREQ(null.Gutz().Utf8(&b), "");
  static int reports;
  reports = 0;
  QvSetAlertReporter([](const std::string&, const std::string&) {
    ++reports;
    return QvAlertAnswer::kContinue;
  });
  QvBuffer two(2);
  // The buffer is filled with other characters first, so an empty result can't be left over from
  // its earlier contents.
  two.Data()[0] = 'x';
  two.Data()[1] = 'y';
  QvString abc(L"abc");
  const char* filled = abc.Gutz().FillBuffer(kCharSetUtf8, two);
  EXPECT_GE(reports, 2);  // the buffer cannot hold the text
  EXPECT_EQ(std::strlen(filled), 0u);
  // Eight bytes hold the three characters and the terminator.
  QvBuffer big(8);
  EXPECT_STREQ(abc.Gutz().FillBuffer(kCharSetUtf8, big), "abc");
  QvSetAlertReporter(nullptr);
}

TEST(NarrowRenditions, ValueTypes) {
  // Three bytes give two characters, since C3 A9 is one.
  EXPECT_EQ(UniString("a\xC3\xA9", kCharSetUtf8).Length(), 2);
  EXPECT_EQ(UniString(nullptr, kCharSetUtf8).Length(), 0);
  EXPECT_STREQ(static_cast<const char*>(CharString(L"\u00e9", kCharSetUtf8)), "\xC3\xA9");
  EXPECT_STREQ(static_cast<const char*>(CharString(u"\u00e9", kCharSetUtf8)), "\xC3\xA9");
  EXPECT_STREQ(static_cast<const wchar_t*>(QvPortWString(L"a\\b")), L"a/b");
  EXPECT_STREQ(static_cast<const char*>(QvPortString("a\\b\\c")), "a/b/c");
  // Index 2 is the terminator after "ab".
  EXPECT_EQ(QvPortString("ab")[2], 0);
}

TEST(CharFunctions, CodePageConversions) {
  // A length of -1 means the input ends at its zero, and the zero is counted: one character plus
  // terminator is 2. With no output buffer the call only answers the size needed.
  EXPECT_EQ(MultiByteToWideChar(0, 0, "\xC3\xA9", -1, nullptr, 0), 2);
  wchar_t w[4];
  EXPECT_EQ(MultiByteToWideChar(0, 0, "\xC3\xA9", -1, w, 4), 2);
  EXPECT_EQ(w[0], 0xE9);
  // With an explicit length of 3 no terminator is counted, but three characters still don't fit
  // into two places, and the result is 0.
  EXPECT_EQ(MultiByteToWideChar(0, 0, "abc", 3, w, 2), 0);  // too small
  char n[8];
  // Two bytes for the character and one for the terminator.
  EXPECT_EQ(WideCharToMultiByte(0, 0, L"\u00e9", -1, n, 8, nullptr, nullptr), 3);
  EXPECT_STREQ(n, "\xC3\xA9");
  EXPECT_FALSE(QvIsCharAlphaNumeric(wchar_t(0xE9), true));
  EXPECT_TRUE(QvIsCharAlphaNumeric(L'7', true));
  EXPECT_EQ(QvGetModuleHandle(), nullptr);
  // No registry value is found, so the caller's default comes back.
  EXPECT_EQ(QvGetRegistryValue(L"s", L"k", 17), 17);
}

TEST(CharFunctions, ResourceStringsWithContinuations) {
  // A leading "!" means that the text goes on under the next id. Loading 100 joins "ab", "cd" and
  // "ef", and stops at 102, which has no mark.
  auto previous = QvSetStringTable([](void*, unsigned int id) -> const wchar_t* {
    switch (id) {
      case 100: return L"!ab";
      case 101: return L"!cd";
      case 102: return L"ef";
      case 200: return L"plain";
      default: return nullptr;
    }
  });
  QvString s;
  s.LoadResourceString(100u);
  EXPECT_TRUE(s == L"abcdef");
  EXPECT_TRUE(QvString(200) == L"plain");
  QvString keep(L"kept");
  // A missing id answers false and leaves the string's earlier text in place.
  EXPECT_FALSE(keep.LoadResourceStringIfExists(300u));
  EXPECT_TRUE(keep == L"kept");
  QvSetStringTable(previous);
}

TEST(HexText, RoundTripsAndChecks) {
  const unsigned char bytes[] = {0x01, 0x02, 0xFF};
  QvString hex;
  bin_to_string(hex, bytes, 3);
  // The last two digits are a check sum, the low byte of the sum: 1 + 2 + 255 = 258 = 0x102, which
  // leaves 02.
  EXPECT_TRUE(hex == L"0102FF02");
  EXPECT_TRUE(QvBinaryToHexString(bytes, 3) == L"0102FF");
  EXPECT_TRUE(QvBinaryToHexString(bytes, 0).IsEmpty());
  // The sum over no bytes is 0, so the check digits appear even without data.
  EXPECT_TRUE(QvBinaryToCheckSumHexString(bytes, 0) == L"00");
  EXPECT_TRUE(QvValidateHexString(QvString(L"")));
  EXPECT_FALSE(QvValidateHexString(QvString(L"0g")));
  // Two digits make one byte, so an odd number of digits is invalid, while an empty text is valid.
  EXPECT_FALSE(QvValidateHexString(QvString(L"abc")));
  EXPECT_TRUE(QvValidateHexString(QvString(L"aBcD")));
  QvBuffer out;
  QvErrorInfo err;
  EXPECT_TRUE(QvCheckSumHexStringToBinary(out, QvString(L"0102FF02"), &err));
  ASSERT_EQ(out.Size(), 3u);
  EXPECT_EQ(std::memcmp(out.Data(), bytes, 3), 0);
  QvBuffer untouched(1);
  // A marker that shows whether the failing call wrote to the output. The check digits 03 don't
  // match the sum 02, so it must survive.
  untouched.Data()[0] = 0x77;
  EXPECT_FALSE(QvCheckSumHexStringToBinary(untouched, QvString(L"0102FF03"), &err));
  EXPECT_EQ(err.id, 101);
  EXPECT_EQ(err.level, kQvLevelSevere);
  EXPECT_EQ(untouched.Data()[0], 0x77);
  EXPECT_TRUE(QvHexStringToBinary(out, QvString(L"0A0b"), &err));
  ASSERT_EQ(out.Size(), 2u);
  EXPECT_EQ(out.Data()[0], 0x0A);
  EXPECT_EQ(out.Data()[1], 0x0B);
  // Three digits can't form whole bytes; this is reported with a different id than a wrong check
  // sum.
  EXPECT_FALSE(QvHexStringToBinary(out, QvString(L"0A0"), &err));
  EXPECT_EQ(err.id, 100);
  unsigned char short_out[4];
  // Four bytes would need eight digits and the text has two.
  EXPECT_FALSE(string_to_bin(L"01", short_out, 4));  // the text ends early: nothing read past it
}
