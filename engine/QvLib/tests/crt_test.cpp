// The C-runtime extensions: bounded copies never write past their size and leave the destination as
// it was on 22/34, number conversions in every radix, case-insensitive comparisons and the helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "QvLib/QvCrt.h"
#include "python_oracle.h"

// Checks the bounded copy, number and helper functions by return code and by what the destination
// holds afterwards, since failures differ in whether they keep, empty or cut it. Destination sizes
// sit right at the limit, so a terminator that is miscounted by one would show. The number test
// takes its inputs and expected values from a python3 script, then adds fixed cases at the ends of
// the ranges.
TEST(QvCrt, BoundedCopies) {
  wchar_t b[5] = {L'x', L'x', L'x', L'x', L'x'};
  EXPECT_EQ(wcscpy_s(b, 5, L"abcd"), 0);
  EXPECT_STREQ(b, L"abcd");
  // Five characters and the NUL need six places.
  EXPECT_EQ(wcscpy_s(b, 5, L"abcde"), ERANGE);
  EXPECT_STREQ(b, L"abcd");  // untouched
  EXPECT_EQ(wcscpy_s(nullptr, 5, L"a"), EINVAL);
  wchar_t c[4];
  // This count asks for as much as fits: three characters and the NUL, with a result of its own to
  // tell that text was cut.
  EXPECT_EQ(wcsncpy_s(c, 4, L"abcdef", QvLib::kQvTruncateCount), QvLib::kQvTruncate);
  EXPECT_STREQ(c, L"abc");
  EXPECT_EQ(wcsncpy_s(c, 4, L"abcdef", 2), 0);
  EXPECT_STREQ(c, L"ab");
  // With a plain count of 5 nothing is cut to fit; the call fails and empties the destination,
  // whereas wcscpy_s above left it alone.
  EXPECT_EQ(wcsncpy_s(c, 4, L"abcdef", 5), EINVAL);
  EXPECT_STREQ(c, L"");  // emptied
  char n[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(strcat_s(n, 4, "x"), EINVAL);  // no terminator within the size
  char m[6] = "ab";
  // 2 + 3 characters and the NUL fill the six places exactly, so the "f" below has no room.
  EXPECT_EQ(strcat_s(m, 6, "cde"), 0);
  EXPECT_STREQ(m, "abcde");
  EXPECT_EQ(strcat_s(m, 6, "f"), ERANGE);
  EXPECT_STREQ(m, "abcde");
  wchar_t w[6] = L"ab";
  EXPECT_EQ(wcsncat_s(w, 6, L"cdefgh", 3), 0);
  EXPECT_STREQ(w, L"abcde");
  char d[4];
  EXPECT_EQ(memcpy_s(d, 4, "abcdef", 5), ERANGE);
  EXPECT_EQ(memmove_s(d, 4, "abc", 4), 0);
  EXPECT_STREQ(d, "abc");
  // The result is the full length of "12345", while the buffer gets three digits and the NUL; a
  // result of 4 or more means the text was cut.
  EXPECT_EQ(sprintf_s(d, 4, "%d", 12345), 5);
  EXPECT_STREQ(d, "123");
}

TEST(QvCrt, NumbersAgainstPython) {
  // The seed is fixed, so a failure can be repeated. A line holds the value, one space, then the
  // text to parse with its own leading blanks and trailing characters.
  auto lines = QvTest::RunPython(R"(
import random
random.seed(2)
for _ in range(200):
    v = random.randint(-2**31, 2**31 - 1)
    print(v, ' ' * random.randint(0, 2) + str(v) + random.choice(['', 'abc', ' 7']))
print(99999999999, '99999999999')
print(-99999999999, '-99999999999')
)");
  ASSERT_EQ(lines.size(), 202u);
  for (const auto& line : lines) {
    // Splits at the first space, which leaves the blanks that belong to the text in place.
    size_t sp = line.find(' ');
    long long want = std::stoll(line.substr(0, sp));
    std::string text = line.substr(sp + 1);
    std::wstring wtext(text.begin(), text.end());
    // _wtoi saturates: 99999999999 is expected as INT_MAX, while _wtoi64 returns it whole.
    int expect = want > INT_MAX ? INT_MAX : want < INT_MIN ? INT_MIN : int(want);
    EXPECT_EQ(_wtoi(wtext.c_str()), expect) << line;
    EXPECT_EQ(_wtoi64(wtext.c_str()), want) << line;
  }
  EXPECT_EQ(_wtoi(L"  -42abc"), -42);
  EXPECT_EQ(_wtoi(L"abc"), 0);
  EXPECT_EQ(_wtoi64(L"-9223372036854775808"), LLONG_MIN);
  EXPECT_EQ(_wtoi64(L"9223372036854775808"), LLONG_MAX);
  wchar_t b[72];
  EXPECT_EQ(_itow_s(-255, b, 72, 16), 0);
  EXPECT_STREQ(b, L"-ff");
  // One place cannot hold the digit and the NUL; two can.
  EXPECT_EQ(_itow_s(0, b, 1, 10), EINVAL);
  EXPECT_EQ(_itow_s(0, b, 2, 10), 0);
  EXPECT_STREQ(b, L"0");
  EXPECT_EQ(_itow_s(INT_MIN, b, 72, 10), 0);
  EXPECT_STREQ(b, L"-2147483648");
  EXPECT_EQ(_i64tow_s(LLONG_MIN, b, 72, 2), 0);
  // A minus sign, then a 1 with 63 zeros: 65 characters.
  EXPECT_EQ(std::wcslen(b), 65u);
  EXPECT_EQ(_ui64tow_s(ULLONG_MAX, b, 72, 36), 0);
  EXPECT_STREQ(b, L"3w5e11264sgsf");
  EXPECT_EQ(_ultow_s(5, b, 72, 1), EINVAL);
}

TEST(QvCrt, CaseAndHelpers) {
  // The result is -1, 0 or 1, not the distance between the letters.
  EXPECT_EQ(_wcsicmp(L"ABC", L"abd"), -1);
  EXPECT_EQ(_wcsicmp(L"abc", L"ab"), 1);
  EXPECT_EQ(_wcsicmp(L"aBc", L"AbC"), 0);
  EXPECT_EQ(_wcsnicmp(L"abcX", L"ABCy", 3), 0);
  wchar_t s[10] = L"ABC";
  EXPECT_EQ(_wcslwr_s(s, 10), 0);
  EXPECT_STREQ(s, L"abc");
  EXPECT_EQ(_wcsupr_s(s, 2), ERANGE);
  EXPECT_EQ(_wcsupr_s(nullptr, 2), EINVAL);
  EXPECT_EQ(_memicmp("AbC", "aBc", 3), 0);
  struct tm t;
  long neg = -1;
  EXPECT_EQ(_localtime64_s(&t, &neg), EINVAL);
  long after2038 = 4102444800L;
  EXPECT_EQ(_localtime64_s(&t, &after2038), 0);
  // The instant is the start of 2100 in UTC; in zones west of it the local year is still 2099,
  // hence 199.
  EXPECT_GE(t.tm_year, 199);
  setenv("QV_CRT_TEST", "value", 1);
  unsigned long len = 0;
  char small[3], big[16];
  EXPECT_EQ(getenv_s(&len, small, 3, "QV_CRT_TEST"), ERANGE);
  // The length counts the NUL, 5 + 1, and is set even when the buffer is too small, so a caller
  // can size a second try.
  EXPECT_EQ(len, 6u);
  EXPECT_EQ(getenv_s(&len, big, 16, "QV_CRT_TEST"), 0);
  EXPECT_STREQ(big, "value");
  EXPECT_EQ(getenv_s(&len, nullptr, 0, "QV_CRT_TEST_UNSET"), 0);
  EXPECT_EQ(len, 0u);
  wchar_t* dup = _wcsdup(L"copy");
  EXPECT_STREQ(dup, L"copy");
  free(dup);
  EXPECT_EQ(_wcsdup(nullptr), nullptr);
  int e = 0;
  _set_errno(7);
  EXPECT_EQ(_get_errno(&e), 0);
  EXPECT_EQ(e, 7);
  EXPECT_EQ(_set_new_mode(2), -1);
  // Binary search needs ascending keys; the values are small enough for the comparator's
  // subtraction not to overflow.
  int keys[] = {1, 3, 5, 7};
  int k = 5;
  auto cmp = [](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); };
  EXPECT_EQ(bsearch_s(&k, keys, 4, sizeof(int), cmp, nullptr), &keys[2]);
  EXPECT_EQ(bsearch_s(nullptr, keys, 4, sizeof(int), cmp, nullptr), nullptr);
}
