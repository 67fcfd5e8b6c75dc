// The engine's printf dialect against python3's printf-style formatting, and the Microsoft-only forms
// (%I64d, %S, %hs, wide %s) that must never reach the C library as they stand.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <new>

#include "QvLib/QvCrt.h"
#include "QvLib/QvFormat.h"
#include "QvLib/QvLocale.h"
#include "QvLib/FidString.h"
#include "QvLib/QvString.h"
#include "python_oracle.h"

using namespace QvLib;

namespace {
// A null string is shown as "<null>", so it cannot pass for an empty one.
std::wstring W(const QvString& s) { return s.Ucode() ? std::wstring(s.Ucode(), s.Length()) : L"<null>"; }
}  // namespace

TEST(QvFormat, IntegersAndFloatsMatchPython) {
  // Lines: flags width precision conversion value expected (python's % operator is C's printf).
  auto lines = QvTest::RunPython(R"(
import random
random.seed(9)
for _ in range(400):
    flags = ''.join(random.sample(['-', '+', ' ', '0', '#'], random.randint(0, 2)))
    width = random.choice(['', str(random.randint(0, 12))])
    prec = random.choice(['', '.' + str(random.randint(0, 6))])
    conv = random.choice('diuxXoeEfgG')
    if conv in 'di':
        if '#' in flags: flags = flags.replace('#', '')
        v = random.randint(-2**63, 2**63 - 1)
    elif conv in 'uxXo':
        # python signs and prefixes unsigned conversions differently from C: keep to the shared forms
        flags = ''.join(c for c in flags if c in '-0')
        v = random.randint(0, 2**64 - 1)
    else:
        v = random.choice([0.0, -1.5, 3.14159, 1e300, -2.5e-10, 123456.789])
    spec = '%' + flags + width + prec + ('d' if conv in 'iu' else conv)
    if conv == 'u' and v >= 2**63: v -= 2**63
    out = spec % v
    print(flags.replace(' ', '_') or '@', width or '@', prec or '@', conv, repr(v), out.replace(' ', '_'))
)");
  // Without this check a failed Python run would give no lines, and the loop below would pass
  // without testing anything.
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines) {
    // Fields are split at spaces, so the script writes an empty field as "@" and a space inside a
    // field as "_". Both are undone here before use.
    auto f = QvTest::Split(line);
    std::wstring flags = f[0] == "@" ? L"" : QvToWstring(f[0]);
    for (wchar_t& c : flags) if (c == L'_') c = L' ';
    std::wstring width = f[1] == "@" ? L"" : QvToWstring(f[1]);
    std::wstring prec = f[2] == "@" ? L"" : QvToWstring(f[2]);
    wchar_t conv = wchar_t(f[3][0]);
    std::string want = f[5];
    for (char& c : want) if (c == '_') c = ' ';
    QvString got;
    if (conv == L'd' || conv == L'i') {
      // I64 goes between precision and conversion, as in "%-8.3I64d", because the values fill 64
      // bits.
      std::wstring fmt = L"%" + flags + width + prec + L"I64" + conv;
      got.Sprintf(fmt.c_str(), std::stoll(f[4]));
    } else if (conv == L'u' || conv == L'x' || conv == L'X' || conv == L'o') {
      std::wstring fmt = L"%" + flags + width + prec + L"I64" + conv;
      // Values reach 2^64 - 1, which stoll could not hold.
      got.Sprintf(fmt.c_str(), std::stoull(f[4]));
    } else {
      std::wstring fmt = L"%" + flags + width + prec + conv;
      // Python's repr gives enough digits to read back the same double, so both sides format an
      // identical value.
      got.Sprintf(fmt.c_str(), std::stod(f[4]));
    }
    EXPECT_EQ(W(got), QvToWstring(want)) << line;
  }
}

TEST(QvFormat, MicrosoftLengthAndStringForms) {
  QvString s;
  EXPECT_EQ(W(s.Sprintf(L"%d-%d", 1, 2)), L"1-2");
  // Under the C library's own rules "I" is not a size prefix, so these forms show that the engine
  // translates them itself. %Iu takes a size_t.
  EXPECT_EQ(W(s.Sprintf(L"%I64d|%I64u|%I32d|%Iu", -9000000000LL, 18000000000000000000ULL, -5, size_t(7))),
            L"-9000000000|18000000000000000000|-5|7");
  EXPECT_EQ(W(s.Sprintf(L"[%s][%ls][%ws]", L"w\u00e9", L"x", L"y")), L"[w\u00e9][x][y]");
  // In a wide format %S and %hs take narrow text, which is decoded as UTF-8: the bytes C3 A9
  // become one character.
  EXPECT_EQ(W(s.Sprintf(L"[%S][%hs]", "n\xC3\xA9", "m")), L"[n\u00e9][m]");
  EXPECT_EQ(W(s.Sprintf(L"[%c][%C][%hc][%lc]", L'\u00e9', 'a', 'b', L'z')), L"[\u00e9][a][b][z]");
  EXPECT_EQ(W(s.Sprintf(L"[%-5s][%5.2s][%.1S]", L"ab", L"xyz", "pq")), L"[ab   ][   xy][p]");
  // Each star takes an int before the value it applies to: 4 and 7 give "   7", 3 and 8 give "8
  // ", and 2 is the precision of the last number.
  EXPECT_EQ(W(s.Sprintf(L"%*d|%-*d|%.*f", 4, 7, 3, 8, 2, 1.23456)), L"   7|8  |1.23");
  EXPECT_EQ(W(s.Sprintf(L"100%%")), L"100%");
  EXPECT_EQ(W(s.Sprintf(L"%s", static_cast<const wchar_t*>(nullptr))), L"(null)");
  EXPECT_EQ(W(s.Sprintf("%d of %s", 3, L"n\u00e9")), L"3 of n\u00e9");  // a narrow format: the same rules
  // The value is cut to the given size: 70000 - 65536 = 4464 and 300 - 256 = 44.
  EXPECT_EQ(W(s.Sprintf(L"%hd|%hhu", 70000, 300)), L"4464|44");
  EXPECT_EQ(W(QvString::Format(L"%ls has %I64u bytes", L"a.zip", 4294967296ULL)), L"a.zip has 4294967296 bytes");
  // Comparing FidStrings ignores case and separator kind, so this passes although the text itself
  // is "Dir/f".
  EXPECT_TRUE(FidString::Format(L"%s/%s", L"Dir", L"f") == L"dir\\F");
}

// A conversion that stores through a pointer, an unfinished one and an unknown one all raise
// bad_alloc. The text is replaced only after formatting succeeds, so the old value stays.
TEST(QvFormat, UnrenderableFormatsThrowAndLeaveTheString) {
  QvString s(L"kept");
  int n = 0;
  EXPECT_THROW(s.Sprintf(L"%n", &n), std::bad_alloc);
  EXPECT_THROW(s.Sprintf(L"abc%"), std::bad_alloc);
  EXPECT_THROW(s.Sprintf(L"%y", 1), std::bad_alloc);
  EXPECT_EQ(W(s), L"kept");
}

TEST(QvFormat, LocaleFormsUseTheirLocale) {
  QvLocale c;
  QvString s;
  EXPECT_EQ(W(s.Sprintf(c, L"%.2f", 2.5)), L"2.50");
  // A copied locale must have a usable C library handle and keep its language id.
  QvLocale copy(c);
  EXPECT_NE(copy.GetCrtLocale(), nullptr);
  EXPECT_EQ(copy.LanguageId(), 4105);
}

namespace {
// The functions under test take a va_list, so these two wrappers build one from ordinary
// arguments. Each va_start needs its va_end before the return.
int Measure(const wchar_t* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  int n = _vscwprintf(fmt, a);
  va_end(a);
  return n;
}
int Bounded(wchar_t* dst, unsigned long size, unsigned long max, const wchar_t* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  int n = _vsnwprintf_s(dst, size, max, fmt, a);
  va_end(a);
  return n;
}
}  // namespace

TEST(QvFormat, MeasuringAndBoundedForms) {
  EXPECT_EQ(Measure(L"%d", 12345), 5);
  // A result too long to be measured gives -1, so the value must be checked before it is used as a
  // buffer size.
  EXPECT_EQ(Measure(L"%200000d", 1), -1);
  wchar_t buf[8];
  // With kQvTruncateCount the text is cut to fit: 8 places hold 7 characters and the terminator,
  // and 7 is returned.
  EXPECT_EQ(Bounded(buf, 8, kQvTruncateCount, L"%s", L"0123456789"), 7);
  EXPECT_STREQ(buf, L"0123456");
  EXPECT_EQ(Bounded(buf, 8, 3, L"%s", L"0123456789"), 3);
  EXPECT_STREQ(buf, L"012");
  // A limit of 9 allows more than 8 places can hold, and without the truncate count that is an
  // error. The result is 34, the value of ERANGE and not a length, and the buffer is left empty.
  EXPECT_EQ(Bounded(buf, 8, 9, L"%s", L"0123456789"), 34);
  EXPECT_STREQ(buf, L"");
  EXPECT_EQ(swprintf_s(buf, 8, L"%d", 42), 2);
  // "42" needs three places with its terminator.
  EXPECT_EQ(swprintf_s(buf, 2, L"%d", 42), -1);
}

// In a narrow format %s and %c take narrow arguments and %S and %C wide ones, the reverse of the
// wide format. Wide text is written as UTF-8, so the expected length counts bytes.
TEST(QvFormat, NarrowFormatsUseTheNarrowRules) {
  char buf[64];
  EXPECT_EQ(sprintf_s(buf, sizeof buf, "%I64d|%s|%S|%c|%C", -9000000000LL, "n\xC3\xA9", L"w\u00e9", 'x', L'y'),
            int(std::strlen("-9000000000|n\xC3\xA9|w\xC3\xA9|x|y")));
  EXPECT_STREQ(buf, "-9000000000|n\xC3\xA9|w\xC3\xA9|x|y");
  char small[4];
  // The narrow form returns the full length of 6 although only three characters fit, whereas the
  // wide swprintf_s returns -1 in that case. A result not below the buffer size therefore means
  // the text was cut.
  EXPECT_EQ(sprintf_s(small, sizeof small, "%Iu", size_t(123456)), 6);
  EXPECT_STREQ(small, "123");
}
