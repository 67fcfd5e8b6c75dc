// UTF conversions against python3's codecs, and the documented edge cases of invalid input.
#include <gtest/gtest.h>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"
#include "python_oracle.h"

using namespace QvLib;
using namespace UTFConvert;

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(char(x));
  return s;
}

}  // namespace

TEST(Utf8Decode, MatchesPythonOnValidAndInvalidSequences) {
  // Each line: input hex, then the hex of the UTF-32LE text python decodes before the first error.
  auto lines = QvTest::RunPython(R"(
import random
random.seed(7)
pieces = [b'\xed\x63\xa0', b'\xf4\x41\x80\x80', b'a', b'\xc3\xa9', b'\xe2\x82\xac', b'\xf0\x9f\x98\x80', b'\xed\x9f\xbf', b'\xee\x80\x80',
          b'\xf4\x8f\xbf\xbf', b'\x80', b'\xbf', b'\xc0\x80', b'\xc1\xbf', b'\xe0\x80\x80', b'\xed\xa0\x80',
          b'\xf0\x80\x80\x80', b'\xf4\x90\x80\x80', b'\xf5\x80\x80\x80', b'\xf8\x88\x80\x80\x80', b'\xff',
          b'\xc3', b'\xe2\x82', b'\xf0\x9f\x98', b'\x00', b'z']
cases = [b'', b'abc', bytes(range(0x20, 0x7f))]
for _ in range(400):
    cases.append(b''.join(random.choice(pieces) for _ in range(random.randint(1, 6))))
for _ in range(200):
    cases.append(bytes(random.randint(0, 255) for _ in range(random.randint(1, 8))))
for c in cases:
    try:
        good, ok = c.decode('utf-8'), 'ok'
    except UnicodeDecodeError as e:
        good, ok = c[:e.start].decode('utf-8'), 'bad'
    print(c.hex() or '-', good.encode('utf-32-le').hex() or '-', ok)
)");
  ASSERT_GT(lines.size(), 500u);
  for (const auto& line : lines) {
    auto f = QvTest::Split(line);
    ASSERT_EQ(f.size(), 3u) << line;
    std::string in = f[0] == "-" ? "" : QvTest::FromHex(f[0]);
    std::string want32 = f[1] == "-" ? "" : QvTest::FromHex(f[1]);
    std::u32string got;
    ConversionResult r = QvUTFConvert(in, got, lenientConversion);
    std::string got32(reinterpret_cast<const char*>(got.data()), got.size() * 4);
    EXPECT_EQ(got32, want32) << "input " << f[0];
    EXPECT_EQ(r == conversionOK, f[2] == "ok") << "input " << f[0];
    std::u16string got16;
    QvUTFConvert(in, got16, lenientConversion);
    std::u32string back;
    QvUTFConvert(got16, back, strictConversion);
    EXPECT_EQ(back, got) << "UTF-16 path, input " << f[0];
  }
}

TEST(Utf8Decode, ResultCodesTellCutOffFromIllFormed) {
  struct Case {
    std::string in;
    ConversionResult result;
    std::u32string out;
  } cases[] = {
      {"abc", conversionOK, U"abc"},
      {Bytes({0x61, 0xC3}), sourceExhausted, U"a"},
      {Bytes({0x61, 0x80, 0x62}), sourceIllegal, U"a"},
      {Bytes({0x61, 0xFF, 0x62}), sourceExhausted, U"a"},  // FF announces six bytes
      {Bytes({0xED, 0xA0, 0x80}), sourceIllegal, U""},
      {Bytes({0xF0, 0x9F, 0x98}), sourceExhausted, U""},
      {Bytes({0xC0, 0x80}), sourceIllegal, U""},
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), conversionOK, U"\U0001F600"},
      // A byte below 80 is never a continuation byte, also after ED and F4 (found by fuzzing).
      {Bytes({0xED, 0x63, 0xA0, 0x61}), sourceIllegal, U""},
      {Bytes({0xF4, 0x41, 0x80, 0x80}), sourceIllegal, U""},
  };
  for (const auto& c : cases) {
    for (ConvFlags flags : {strictConversion, lenientConversion}) {
      std::u32string out;
      EXPECT_EQ(QvUTFConvert(c.in, out, flags), c.result);
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(Utf16, SurrogatesInBothModes) {
  std::u32string out;
  EXPECT_EQ(QvUTFConvert(std::u16string(u"a\xD83D"), out, lenientConversion), sourceExhausted);
  EXPECT_EQ(out, U"a");
  out.clear();
  EXPECT_EQ(QvUTFConvert(std::u16string({u'a', char16_t(0xD83D), u'b'}), out, strictConversion), sourceIllegal);
  out.clear();
  EXPECT_EQ(QvUTFConvert(std::u16string({u'a', char16_t(0xD83D), u'b', char16_t(0xDC00)}), out, lenientConversion),
            conversionOK);
  EXPECT_EQ(out, std::u32string({U'a', 0xFFFD, U'b', 0xFFFD}));
  std::u16string u16;
  EXPECT_EQ(QvUTFConvert(std::u32string({0x1F600}), u16, strictConversion), conversionOK);
  EXPECT_EQ(u16, std::u16string({char16_t(0xD83D), char16_t(0xDE00)}));
  u16.clear();
  EXPECT_EQ(QvUTFConvert(std::u32string({0xD800}), u16, strictConversion), sourceIllegal);
  EXPECT_EQ(QvUTFConvert(std::u32string({0x110000, U'x'}), u16, lenientConversion), conversionOK);
  EXPECT_EQ(u16, std::u16string({char16_t(0xFFFD), u'x'}));
}

TEST(Utf16ToUtf8, DropsMarksAndMasksControlCharacters) {
  std::string out;
  EXPECT_EQ(QvUTFConvert(std::u16string({0xFEFF, 0x0041, 0x0007}), out, lenientConversion), conversionOK);
  EXPECT_EQ(out, "A?");
  out.clear();
  QvUTFConvert(std::u16string({0x0000, 0x0009, 0x000A, 0x000D, 0xFFFE, 0xFFFF, 0x00E9}), out, lenientConversion);
  EXPECT_EQ(out, Bytes({0, 9, 10, 13, 0xC3, 0xA9}));
}

TEST(WideToUtf8, MatchesPythonForEveryPlane) {
  auto lines = QvTest::RunPython(R"(
import random
random.seed(3)
cps = [0, 1, 0x7f, 0x80, 0x7ff, 0x800, 0xd7ff, 0xe000, 0xfffd, 0xffff, 0x10000, 0x10ffff]
cps += [random.randint(1, 0x10ffff) for _ in range(300)]
for cp in cps:
    ch = '\ufffd' if 0xd800 <= cp <= 0xdfff else chr(cp)
    print('%x' % cp, ch.encode('utf-8').hex(), ch.encode('utf-16-le').hex())
)");
  ASSERT_GT(lines.size(), 300u);
  for (const auto& line : lines) {
    auto f = QvTest::Split(line);
    wchar_t cp = wchar_t(std::stoul(f[0], nullptr, 16));
    std::wstring w(1, cp);
    if (cp == 0) continue;
    EXPECT_EQ(QvToUtf8(w), QvTest::FromHex(f[1])) << f[0];
    QvUTFConverter conv(w);
    std::string u16 = QvTest::FromHex(f[2]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(conv.Utf16().data()), conv.Utf16().size() * 2), u16) << f[0];
    if (cp < 0xD800 || cp > 0xDFFF) {
      EXPECT_EQ(QvToWstring(QvToUtf8(w)), w) << f[0];
    }
  }
}

TEST(UtfEdgeCases, DocumentedExamples) {
  QvUTFConverter smile(std::wstring(1, wchar_t(0x1F600)));
  EXPECT_EQ(smile.Utf8(), Bytes({0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(smile.Utf16(), std::u16string({char16_t(0xD83D), char16_t(0xDE00)}));
  EXPECT_EQ(QvToWstring(Bytes({0x61, 0xFF, 0x62})), L"a");
  EXPECT_EQ(QvToWstring(Bytes({0x61, 0xC3})), L"a");
  EXPECT_EQ(QvToWstring(Bytes({0xED, 0xA0, 0x80})), L"");
  EXPECT_EQ(QvToUtf8(std::wstring(1, wchar_t(0xD800))), Bytes({0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(QvToUtf8(static_cast<const wchar_t*>(nullptr)), "");
  EXPECT_EQ(QvToWstring(static_cast<const char*>(nullptr)), L"");
  EXPECT_TRUE(QvIsLegalUTF8Sequence(Bytes({0xC3, 0xA9})));
  EXPECT_FALSE(QvIsLegalUTF8Sequence(Bytes({0xC3})));
  EXPECT_FALSE(QvIsLegalUTF8Sequence(Bytes({0xC0, 0x80})));
  EXPECT_FALSE(QvIsLegalUTF8Sequence(Bytes({0xF5, 0x80, 0x80, 0x80})));
  EXPECT_FALSE(QvIsLegalUTF8Sequence(""));
  EXPECT_EQ(QvCharStringSize(L"\u00e9", -1, kCharSetUtf8), 2);
  EXPECT_EQ(QvCharStringSize(nullptr, -1, kCharSetUtf8), 0);
  EXPECT_EQ(QvWcharStringSize("abc", -1, kCharSetUtf8), 3);
  EXPECT_EQ(QvStringToWstring("a\xC3\xA9z", 3, kCharSetUtf8), L"a\u00e9");
  EXPECT_EQ(QvWstringToString(L"a\u00e9z", 2, kCharSetUtf8), "a\xC3\xA9");
}

TEST(UtfConverter, HasTextRulesAndCachedRenditions) {
  QvUTFConverter emptyWide(std::wstring(L""));
  EXPECT_EQ(emptyWide.Utf8(), "");
  QvUTFConverter emptyNarrow(std::string(""));
  EXPECT_EQ(emptyNarrow.WcharLength(), 0u);
  QvUTFConverter none;
  EXPECT_EQ(none.Utf8Length(), 0u);
  QvUTFConverter fromUtf8(std::string("x\xC3\xA9"));
  EXPECT_EQ(fromUtf8.Wchar(), L"x\u00e9");
  EXPECT_EQ(fromUtf8.Utf16Length(), 2u);
  QvUTFConverter cut(std::string("ab\0cd", 5));
  EXPECT_EQ(cut.Wchar(), L"ab");  // the wide copy ends at the first NUL
  fromUtf8 = std::u32string(U"\U0001F600");
  EXPECT_EQ(fromUtf8.Utf8(), Bytes({0xF0, 0x9F, 0x98, 0x80}));
}

TEST(UtfSingleCharacters, ReportOnlyWhatCannotBeOneByte) {
  QvSetAlertReporter(nullptr);
  unsigned long before = QvHookReportCount();
  EXPECT_EQ(WcharToChar(L'a', kCharSetUtf8), 'a');
  EXPECT_EQ(CharToWchar('a', kCharSetUtf8), L'a');
  EXPECT_EQ(QvHookReportCount(), before);
  EXPECT_EQ(CharToWchar(char(0xE9), kCharSetUtf8), 0);
  EXPECT_EQ(WcharToChar(wchar_t(0xE9), kCharSetUtf8), char(0xC3));
  EXPECT_EQ(QvHookReportCount(), before + 2);
  QvWstringToString(L"x", -1, kCharSetAnsi);
  EXPECT_EQ(QvHookReportCount(), before + 3);
}
