// QvString: construction, null versus empty, exact comparison, joins, editing, searches, substrings,
// words and the tokenizer, with the cases that tell a correct body from a near miss.
#include <gtest/gtest.h>

#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvString.h"
#include "python_oracle.h"

using namespace QvLib;

namespace {
// Makes null visible in a comparison: it reads as "<null>", while an empty string reads as "". The
// length comes from the string itself, not from a search for a terminator.
std::wstring W(const QvString& s) { return s.Ucode() ? std::wstring(s.Ucode(), s.Length()) : L"<null>"; }
}  // namespace

TEST(QvString, NullEmptyAndExactComparison) {
  // Null and empty are two different states: they compare unequal, and null sorts before empty.
  QvString empty, null(NullQvString{});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(null.IsInitialized());
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null < empty);
  EXPECT_FALSE(QvString(L"a") == QvString(L"A"));
  // The order is by character code, not by dictionary: B is 0x42 and a is 0x61.
  EXPECT_TRUE(QvString("B") < QvString("a"));
  EXPECT_FALSE(QvString("B") > QvString("a"));
  EXPECT_EQ(wstrcmp(null, empty), -1);
  EXPECT_EQ(wstrcmp(empty, null), 1);
  EXPECT_EQ(wstrcmp(null, null), 0);
  EXPECT_EQ(wstricmp(QvString("ABC"), QvString("abc")), 0);
  EXPECT_TRUE(QvString("caf\xC3\xA9") == L"caf\u00e9");
  // Length counts characters and Utf8Length counts bytes: the accented letter is one character but
  // two bytes, so 4 against 5.
  EXPECT_EQ(QvString("caf\xC3\xA9").Length(), 4u);
  EXPECT_EQ(QvString("caf\xC3\xA9").Utf8Length(), 5);
  EXPECT_STREQ(QvString(L"caf\u00e9").Utf8(), "caf\xC3\xA9");
  EXPECT_STREQ(QvString(NullQvString{}).Utf8(), "");
  // The pair is joined into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_TRUE(QvString(u"\xD83D\xDE00") == std::wstring(1, wchar_t(0x1F600)).c_str());
  EXPECT_TRUE(QvString(U"ab", 1UL) == L"a");
  // With narrow text the count is in bytes: three bytes make two characters here.
  EXPECT_TRUE(QvString("a\xC3\xA9", 3UL, kCharSetUtf8) == L"a\u00e9");
  EXPECT_TRUE(QvString(U'x', 0UL).IsEmpty());
  // Repeating a narrow character zero times gives the null string, not an empty one.
  EXPECT_FALSE(QvString('x', 0UL).IsInitialized());
}

TEST(QvString, ConcatenationAndBlankJoins) {
  QvString null(NullQvString{}), empty;
  EXPECT_FALSE((empty + null).IsInitialized());  // left empty: a copy of the right
  EXPECT_TRUE((null + empty).IsEmpty());
  EXPECT_EQ(W(null + L"x"), L"x");
  // The * operator joins with one blank, and the blank stays even when the right side is empty or,
  // as with n below, the left side is null.
  EXPECT_EQ(W(QvString("a") * QvString("")), L"a ");
  EXPECT_EQ(W(QvString("abc") * ""), L"abc ");
  QvString n(NullQvString{});
  n *= L"x";
  EXPECT_EQ(W(n), L" x");
  QvString long1(L"0123456789abcdef");
  QvString appended;
  appended += long1;
  EXPECT_EQ(appended.Ucode(), long1.Ucode());  // an empty string shares the other's block
  // Source and target are the same text here, and long1 still shares the block. The append has to
  // read the old 16 characters while building 32, and must leave long1 as it was.
  appended += appended;
  EXPECT_EQ(W(appended), L"0123456789abcdef0123456789abcdef");
  EXPECT_EQ(W(long1), L"0123456789abcdef");
  // Narrow text is decoded as UTF-8 when appended, so the last two bytes add one character.
  EXPECT_EQ(W(QvString(L"ab") + 'c' + L'd' + "\xC3\xA9"), L"abcd\u00e9");
  EXPECT_EQ(W("x" + QvString(L"y")), L"xy");
}

TEST(QvString, EditingOperations) {
  // Matches are taken from the left and do not overlap. In "aaa" the first two characters become b
  // and the third is left, giving "ba".
  EXPECT_EQ(W(QvString(L"aaaa").Change(L"aa", L"b")), L"bb");
  EXPECT_EQ(W(QvString(L"aaa").Change(L"aa", L"b")), L"ba");
  EXPECT_EQ(W(QvString(L"abc").Change(L"", L"x")), L"abc");
  EXPECT_EQ(W(QvString(L"a.b.c").Change(L'.', L"--")), L"a--b--c");
  // The second number is how many characters go out, whatever the length of the new text: "bc"
  // leaves, "XYZ" enters, and the string grows from 4 to 5.
  EXPECT_EQ(W(QvString(L"abcd").Replace(1, 2, L"XYZ")), L"aXYZd");
  EXPECT_EQ(W(QvString(L"abcd").Replace(1, 2, L"XY")), L"aXYd");
  EXPECT_EQ(W(QvString(L"abcd").Erase(1, 3)), L"ad");
  // A count that runs past the end is cut to what is there.
  EXPECT_EQ(W(QvString(L"abcd").Erase(1, 99)), L"a");
  EXPECT_EQ(W(QvString(L"abcd").Erase(0UL)), L"");
  // A position equal to the length is valid and appends.
  EXPECT_EQ(W(QvString(L"abcd").Insert(4, L"!")), L"abcd!");
  EXPECT_EQ(W(QvString(L"abcd").Insert(0, L'>')), L">abcd");
  QvString self(L"ab");
  // The inserted text is the string as it was before the edit: a + ab + b. Reading it while the
  // tail is being shifted would give something else.
  self.Insert(1, self);
  EXPECT_EQ(W(self), L"aabb");
  // The pairs are applied one after the other to the whole text: a to b makes "bb", then b to c
  // makes "cc". One simultaneous mapping would give "bc".
  EXPECT_EQ(W(QvString(L"ab").Translate(L"ab", L"bc")), L"cc");
  EXPECT_EQ(W(QvString(L"  x y  ").StripLeadingBlanks()), L"x y  ");
  EXPECT_EQ(W(QvString(L"  x y  ").StripTrailingBlanks()), L"  x y");
  EXPECT_EQ(W(QvString(L"   ").StripTrailingBlanks()), L"");
  EXPECT_EQ(W(QvString().AddQuotes()), L"\"\"");
  // Blanks outside the quotes go together with the quotes.
  EXPECT_EQ(W(QvString(L"  \"x\"  ").RemoveQuotes()), L"x");
  // Text already in quotes does not get a second pair.
  EXPECT_EQ(W(QvString(L"\"x\"").AddQuotes()), L"\"x\"");
  EXPECT_EQ(W(QvString(L"Hello World").Uppercase()), L"HELLO WORLD");
  EXPECT_EQ(W(QvString(L"Hello World").Lowercase()), L"hello world");
  // A word all in capitals is recased, but one that already mixes cases, as in the next check, is
  // kept.
  EXPECT_EQ(W(QvString(L"HELLO").UpperLowerString(true, true, true)), L"Hello");
  EXPECT_EQ(W(QvString(L"HeLLO").UpperLowerString(true, true, true)), L"HeLLO");
  EXPECT_EQ(W(QvString(L"abc").Reverse()), L"cba");
  // A high surrogate at the end is half a character, as left by cutting UTF-16 text in the middle
  // of a pair.
  QvString surrogate(std::wstring{L'a', wchar_t(0xD800)});
  EXPECT_EQ(W(surrogate.StripTrailingHighSurrogate()), L"a");
}

TEST(QvString, EditsNeverChangeACopyThatSharesTheBlock) {
  QvString original(L"the quick brown fox jumps");
  // All six copies start from the same text, and the original is read only after every edit. An
  // edit that wrote into the common block without first taking its own would show up there or in
  // another copy.
  std::vector<QvString> copies(6, original);
  copies[0].Change(L"quick", L"slow");
  copies[1].Replace(0, 2, L"THE");
  // Without a count, Erase cuts from the position to the end.
  copies[2].Erase(3);
  copies[3].Uppercase();
  copies[4].SetAt(0, L'T');
  copies[5] += L"!";
  EXPECT_EQ(W(original), L"the quick brown fox jumps");
  EXPECT_EQ(W(copies[0]), L"the slow brown fox jumps");
  EXPECT_EQ(W(copies[1]), L"THE quick brown fox jumps");
  EXPECT_EQ(W(copies[2]), L"the");
  EXPECT_EQ(W(copies[4]), L"The quick brown fox jumps");
}

TEST(QvString, SearchesAgainstPython) {
  // Python's str.find / rfind / count are the oracle for the exact searches.
  auto lines = QvTest::RunPython(R"(
import random
random.seed(11)
for _ in range(300):
    t = ''.join(random.choice('ab ') for _ in range(random.randint(0, 12)))
    p = ''.join(random.choice('ab') for _ in range(random.randint(1, 3)))
    s = random.randint(0, 13)
    f = t.find(p, s) if s < len(t) else -1
    r = t.rfind(p, 0, min(s, len(t) - len(p)) + len(p)) if len(p) <= len(t) else -1
    print(repr(t)[1:-1].replace(' ', '_'), p, s, f, r, t.count(p))
)");
  ASSERT_EQ(lines.size(), 300u);
  for (const auto& line : lines) {
    auto f = QvTest::Split(line);
    std::string t = f[0];
    // The script writes blanks as underscores, because Split cuts the line at blanks. An empty
    // text still gives an empty first field, so the other five keep their index.
    for (char& c : t) if (c == '_') c = ' ';
    QvString text(t.c_str()), pat(f[1].c_str());
    unsigned long start = std::stoul(f[2]);
    // A start at or past the end of the text is a miss.
    EXPECT_EQ(text.Find(pat, start), std::stoi(f[3])) << line;
    // The start is the last place where a match may begin, not where it must end. For "abab",
    // pattern "ab" and start 1, the script searches the first three characters and gets 0.
    EXPECT_EQ(text.FindLast(pat, start), std::stoi(f[4])) << line;
    EXPECT_EQ(text.Count(pat), std::stoi(f[5])) << line;
  }
}

TEST(QvString, SearchEdgeCases) {
  QvString abc(L"abc");
  // An empty pattern is found at the start position only while that lies inside the text; at the
  // end it is a miss. FindLast instead cuts its start to the length and answers 3.
  EXPECT_EQ(abc.Find(L"", 2), 2);
  EXPECT_EQ(abc.Find(L"", 3), -1);
  EXPECT_EQ(abc.FindLast(L"", 10), 3);
  // "aa" also occurs inside "aaa" at 0 and 1, but only the one bounded as a word counts.
  EXPECT_EQ(QvString(L"aaa aa").FindWord(L"aa"), 4);
  EXPECT_EQ(QvString().FindLastOf(L"ab"), -1);
  EXPECT_EQ(QvString(L"Hello World").FindNoCase(L"WORLD"), 6);
  EXPECT_EQ(QvString(L"Hello World").FindLastNoCase(L"o"), 7);
  EXPECT_EQ(QvString(L"a-b_c").FindFirstOf(L"_-"), 1);
  EXPECT_EQ(QvString(L"aab").FindFirstNotOf(L"a"), 2);
  EXPECT_EQ(QvString(L"baa").FindLastNotOf(L"a"), 0);
  EXPECT_EQ(QvString(L"aaaa").Count(L"aa"), 2);
  EXPECT_EQ(QvString(L"aaa").Count(L"aa"), 1);
  EXPECT_EQ(QvString(L"aaa").Count(L""), 0);
  // The same question has two answers: QvString compares case exactly, FidString ignores it.
  EXPECT_FALSE(QvString(L"file.ZIP").Contains(QvString(L".zip"), kLocationEnd));
  EXPECT_TRUE(FidString(L"file.ZIP").Contains(FidString(L".zip"), kLocationEnd));
  // Characters without case do not spoil the answer, but an empty string is not lowercase.
  EXPECT_TRUE(QvString(L"123").IsLowercase());
  EXPECT_FALSE(QvString(L"").IsLowercase());
}

TEST(QvString, SubstringsAndWords) {
  QvString abc(L"abc");
  EXPECT_EQ(W(abc.Substr(5, 3, L'*')), L"***");
  // With length 0, a start past the end gives null and a start exactly at the end gives an empty
  // string.
  EXPECT_FALSE(abc.Substr(5, 0).IsInitialized());
  EXPECT_TRUE(abc.Substr(3, 0).IsEmpty());
  EXPECT_EQ(W(abc.Substr(1, 4, L'.')), L"bc..");
  EXPECT_EQ(W(abc.Center(7, L'-')), L"--abc--");
  // An odd number of pad characters puts the extra one on the right: 6 - 3 = 3, so one left and
  // two right. Cutting follows the same split: "abcd" to 1 drops one on the left and two on the
  // right, leaving "b".
  EXPECT_EQ(W(abc.Center(6, L'-')), L"-abc--");
  EXPECT_EQ(W(QvString(L"abcd").Center(1)), L"b");
  EXPECT_EQ(W(abc.Right(5, L'0')), L"00abc");
  EXPECT_EQ(W(abc.Left(2)), L"ab");
  EXPECT_EQ(W(abc.Mid(1, 10)), L"bc");
  EXPECT_EQ(W(abc.Copies(3)), L"abcabcabc");
  // Words are rejoined with the given number of blanks, and the outer blanks are dropped.
  EXPECT_EQ(W(QvString(L"  a   b  ").Space(1)), L"a b");
  EXPECT_EQ(W(QvString(L"  a   b  ").Space(0)), L"ab");
  EXPECT_EQ(QvString(L"abc def").WordLength(1), 3);
  // Words are numbered from 0. For a word that does not exist the answer is the length of the
  // text, here 4, not -1.
  EXPECT_EQ(QvString(L"ab  ").WordIndex(5), 4);
  // A word is removed together with the blanks after it, so deleting the last word leaves the
  // blank before it, as in "a ".
  EXPECT_EQ(W(QvString(L"a b c").DelWord(1, 1)), L"a c");
  EXPECT_EQ(W(QvString(L"a b").DelWord(1, 1)), L"a ");
  EXPECT_EQ(W(QvString(L"one two  three").SubWord(1, 2)), L"two  three");
  // The phrase is compared word by word, so differing runs of blanks do not matter, and the result
  // is a word number, not a character position.
  EXPECT_EQ(QvString(L"one two three two").WordPos(QvString(L"  two   three "), 0), 1);
  EXPECT_EQ(QvString(L"one two").WordPos(QvString(L"four"), 0), -1);
  // The status decides where the delimiter goes: to the second part, to the first, or nowhere.
  // Both tables of expected values are indexed by the numeric value of DelimStatus, so reordering
  // that enum breaks them.
  for (int status = 0; status < 3; ++status) {
    QvString k(L"k=v"), v;
    EXPECT_TRUE(k.BeforeAfter(v, L'=', DelimStatus(status)));
    const wchar_t* first[] = {L"k", L"k=", L"k"};
    const wchar_t* second[] = {L"=v", L"v", L"v"};
    EXPECT_EQ(W(k), first[status]);
    EXPECT_EQ(W(v), second[status]);
  }
  QvString kv(L"kv"), rest(L"junk");
  EXPECT_FALSE(kv.BeforeAfter(rest, L'=', kDelimDropped));
  // A missing delimiter also empties the second string, so old text in it cannot pass for a
  // result.
  EXPECT_TRUE(rest.IsEmpty());
}

TEST(QvStringToTokens, RunsOfDelimitersGiveNoEmptyTokens) {
  QvStringToTokens t(QvString(L",a,,b,"), QvString(L","));
  QvString tok;
  EXPECT_TRUE(t.GetNextToken(tok));
  EXPECT_EQ(W(tok), L"a");
  EXPECT_TRUE(t.GetNextToken(tok));
  EXPECT_EQ(W(tok), L"b");
  EXPECT_FALSE(t.GetNextToken(tok));
  // With no delimiters the whole text is one token, blanks included.
  QvStringToTokens whole(QvString(L"a b"), QvString());
  EXPECT_TRUE(whole.GetNextToken(tok));
  EXPECT_EQ(W(tok), L"a b");
  QvStringToTokens only(QvString(L",,"), QvString(L","));
  EXPECT_FALSE(only.GetNextToken(tok));
  // A call that finds no token empties its argument: tok still held "a b" from the tokenizer
  // before.
  EXPECT_TRUE(tok.IsEmpty());
}

TEST(QvString, NumbersAgainstPython) {
  auto lines = QvTest::RunPython(R"(
import random
random.seed(5)
vals = [0, 1, -1, 255, -255, 2**31 - 1, -2**31, 2**63 - 1, -2**63, 2**64 - 1]
vals += [random.randint(-2**63, 2**63 - 1) for _ in range(100)]
def base(v, b):
    d = '0123456789abcdefghijklmnopqrstuvwxyz'
    s = '' if v else '0'
    m = abs(v)
    while m:
        s = d[m % b] + s
        m //= b
    return ('-' if v < 0 else '') + s
for v in vals:
    for b in (2, 8, 10, 16, 36):
        print(v, b, base(v, b))
)");
  // 110 values in 5 radixes make 550 lines.
  ASSERT_GT(lines.size(), 500u);
  for (const auto& line : lines) {
    auto f = QvTest::Split(line);
    int radix = std::stoi(f[1]);
    std::wstring want = QvToWstring(f[2]);
    // The sign is tested first because stoull accepts "-1" and wraps it to a huge number. Only
    // values above the signed range reach the unsigned constructor below.
    if (f[0][0] == '-' || std::stoull(f[0]) <= 9223372036854775807ULL) {
      long long v = std::stoll(f[0]);
      EXPECT_EQ(W(QvString(v, radix)), want) << line;
      // The int constructor gets each value that fits, including -2147483648, whose magnitude does
      // not fit an int.
      if (v >= -2147483648LL && v <= 2147483647LL) {
        EXPECT_EQ(W(QvString(int(v), radix)), want) << line;
      }
    } else {
      EXPECT_EQ(W(QvString(std::stoull(f[0]), radix)), want) << line;
    }
  }
}

TEST(QvString, PlainNumberRule) {
  struct Case {
    const wchar_t* text;
    // The limits go by the count of digits, not by value: up to 9 for a number and up to 18 for a
    // large one. "0000000001" is therefore not a number although its value is 1.
    bool number, large;
    // Text that is not a number gives the smallest int. It is written as a subtraction because
    // 2147483648 does not fit an int. A lone sign counts as a number of value 0.
    int value;
  } cases[] = {
      {L"123456789", true, true, 123456789}, {L"1234567890", false, true, -2147483647 - 1},
      {L"-5", true, true, -5},               {L"+5", true, true, 5},
      {L"5", true, true, 5},                 {L"-", true, true, 0},
      {L"", false, false, -2147483647 - 1},  {L"5a", false, false, -2147483647 - 1},
      {L" 12", false, false, -2147483647 - 1}, {L"1.5", false, false, -2147483647 - 1},
      {L"0000000001", false, true, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    QvString s(c.text);
    EXPECT_EQ(s.IsNumber(), c.number) << c.text;
    EXPECT_EQ(s.IsLargeNumber(), c.large) << c.text;
    EXPECT_EQ(s.GetNumber(), c.value) << c.text;
  }
  EXPECT_TRUE(QvString(L"123456789012345678").IsLargeNumber());
  EXPECT_FALSE(QvString(L"1234567890123456789").IsLargeNumber());
  // The sign is not counted among the 18 digits.
  EXPECT_EQ(QvString(L"-123456789012345678").GetLargeNumber(), -123456789012345678LL);
  EXPECT_EQ(QvString(NullQvString{}).GetLargeNumber(), -9223372036854775807LL - 1);
}
