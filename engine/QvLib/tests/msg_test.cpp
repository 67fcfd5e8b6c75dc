// Messages: placeholder replacement at every occurrence and in parameter order, "?" without a
// template, typed parameters, and copies that own their parameters.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QvLib/QvArcLibString.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"

using namespace QvLib;

namespace {

// An id without a row gives nullptr, which is how the tests bring about a missing template.
const char* Table(int id) {
  static const std::map<int, const char*> rows = {
      {1, "Extracting %1%"},
      {2, "Error: %1%Cannot create %2%"},
      {3, "%1% and %1% again, then %2% and %10%"},
      {4, "%1%"},
      {5, "%1%-%2%-%3%-%4%-%5%-%6%-%7%-%8%-%9%-%10%-%11%"},
  };
  auto it = rows.find(id);
  return it == rows.end() ? nullptr : it->second;
}

// The lookup is shared by the whole process, so the fixture installs Table before each test and
// puts the previous lookup back afterwards, even when a test has replaced it.
class QvMsgTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = QvArcLib::QvSetArcLibStringLookup(Table); }
  void TearDown() override { QvArcLib::QvSetArcLibStringLookup(previous_); }
  static std::wstring R(const QvMsg& m) {
    QvString s = m.Render();
    return std::wstring(s.Ucode(), s.Length());
  }
  QvArcLib::QvArcLibStringLookup previous_ = nullptr;
};

}  // namespace

TEST_F(QvMsgTest, PlaceholdersAreReplacedEverywhereInOrder) {
  // A placeholder without a parameter stays in the text as written.
  EXPECT_EQ(R(QvMsg(1, kLibraryArchive)), L"Extracting %1%");
  QvMsg ab(2, kLibraryArchive);
  ab.AddStringParameter(L"a");
  ab.AddStringParameter(L"b");
  EXPECT_EQ(R(ab), L"Error: aCannot create b");
  QvMsg nums(2, kLibraryArchive);
  nums.AddInt(3);
  nums.AddInt(10);
  EXPECT_EQ(R(nums), L"Error: 3Cannot create 10");
  QvMsg chained(2, kLibraryArchive);
  // Parameters are put in one after the other, over the text produced so far. The first gives
  // "Error: %2%Cannot create %2%", and the second then replaces both, including the one that came
  // from a parameter.
  chained.AddStringParameter(L"%2%");
  chained.AddStringParameter(L"x");
  EXPECT_EQ(R(chained), L"Error: xCannot create x");
  // The text given to the constructor is parameter 1, so "B" becomes parameter 2. No tenth
  // parameter exists, so %10% remains.
  QvMsg twice(3, kLibraryLocal, L"A");
  twice.AddStringParameter(L"B");
  EXPECT_EQ(R(twice), L"A and A again, then B and %10%");
  QvMsg eleven(5, kLibraryArchive);
  for (int i = 1; i <= 11; ++i) eleven.AddInt(i * 10);
  EXPECT_EQ(R(eleven), L"10-20-30-40-50-60-70-80-90-100-110");  // %1% never matches inside %10%
}

TEST_F(QvMsgTest, MissingTemplateRendersQuestionMark) {
  EXPECT_EQ(R(QvMsg(999, kLibraryArchive)), L"?");
  EXPECT_EQ(R(QvMsg()), L"?");
  // Without any lookup even id 1, which Table knows, renders as "?".
  QvArcLib::QvSetArcLibStringLookup(nullptr);
  EXPECT_EQ(R(QvMsg(1, kLibraryArchive)), L"?");
}

TEST_F(QvMsgTest, TypedParameters) {
  struct Case {
    QvMsg msg;
    const wchar_t* want;
  };
  // Template 4 is a bare %1%, so each rendering shows exactly how one parameter type turns into
  // text.
  QvMsg a(4, kLibraryArchive), b(4, kLibraryArchive), c(4, kLibraryArchive), d(4, kLibraryArchive),
      e(4, kLibraryArchive), f(4, kLibraryArchive), g(4, kLibraryArchive);
  // The largest unsigned values must not come out negative: 65535 would be -1 if read as a signed
  // short.
  a.AddUnsignedShort(65535);
  b.AddInt64(-1);
  c.AddChar(L'\u00e9');
  d.AddUnsignedInt64(18446744073709551615ULL);
  e.AddShort(-32768);
  f.AddIntWithFormat(42, L"%05d");
  // This value needs more than 32 bits, so it shows that nothing is cut on the way.
  g.AddLong(-9000000000L);
  EXPECT_EQ(R(a), L"65535");
  EXPECT_EQ(R(b), L"-1");
  EXPECT_EQ(R(c), L"\u00e9");
  EXPECT_EQ(R(d), L"18446744073709551615");
  EXPECT_EQ(R(e), L"-32768");
  EXPECT_EQ(R(f), L"00042");
  EXPECT_EQ(R(g), L"-9000000000");
  // The Windows-style %I64u is accepted in a format, and the text around it is kept.
  EXPECT_EQ(R(QvMsg(4, kLibraryArchive, 7ULL, L"%I64u items")), L"7 items");
  QvMsg t(4, kLibraryArchive);
  // Only the time of day is rendered; the date does not appear.
  t.AddTime(QvTimeStamp(2024, 5, 6, 17, 8, 9, 0), 0);
  EXPECT_EQ(R(t), L"17:08:09");
}

TEST_F(QvMsgTest, CopiesOwnTheirParameters) {
  QvMsg* original = new QvMsg(2, kLibraryArchive, L"first");
  original->AddStringParameter(L"second");
  QvMsg copy(*original);
  QvMsg assigned;
  assigned = *original;
  // The original goes before the copies are rendered, so a copy that merely pointed at its
  // parameters would read freed memory.
  delete original;
  EXPECT_EQ(R(copy), L"Error: firstCannot create second");
  EXPECT_EQ(R(assigned), L"Error: firstCannot create second");
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
  // Self-assignment must not discard the parameters before copying them; both have to survive.
  assigned = assigned;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  EXPECT_EQ(assigned.ParameterCount(), 2u);
}

TEST_F(QvMsgTest, QueueKeepsOrderLevelsAndCopies) {
  QvMsgQueue q;
  QvMsg m;
  // A level that no queued message here uses, so the check after the failed call shows that an
  // empty queue leaves it alone.
  QvErrorLevel level = kQvLevelSevere;
  EXPECT_FALSE(q.GetFromQueue(m, level));
  EXPECT_EQ(m.id, -1);
  EXPECT_EQ(level, kQvLevelSevere);
  QvMsg changing(1, kLibraryArchive, L"before");
  q.AddToQueue(QvMsg(10, kLibraryArchive), kQvLevelWarning);
  q.AddToQueue(QvMsg(40, kLibraryArchive), kQvLevelFatal);
  q.AddToQueue(changing, kQvLevelNone);
  // Added after queuing, so it must not reach the queued copy, which still has one parameter when
  // it comes out.
  changing.AddStringParameter(L"later");
  EXPECT_EQ(q.Size(), 3);
  // Messages leave in the order they were added: the fatal one does not overtake the warning
  // before it.
  QvErrorLevel want[] = {kQvLevelWarning, kQvLevelFatal, kQvLevelNone};
  int ids[] = {10, 40, 1};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(q.GetFromQueue(m, level));
    EXPECT_EQ(m.id, ids[i]);
    EXPECT_EQ(level, want[i]);
  }
  EXPECT_EQ(m.ParameterCount(), 1u);
  EXPECT_EQ(R(m), L"Extracting before");
  // The null between the two texts takes no parameter number, so "b" fills %2%.
  q.AddArcMessage(2, L"a", static_cast<const wchar_t*>(nullptr), L"b", static_cast<const wchar_t*>(nullptr));
  ASSERT_TRUE(q.GetFromQueue(m, level));
  EXPECT_EQ(m.library, kLibraryArchive);
  EXPECT_EQ(R(m), L"Error: aCannot create b");
  q.AddLclMessage(4, 5, static_cast<const wchar_t*>(nullptr));
  ASSERT_TRUE(q.GetFromQueue(m, level));
  EXPECT_EQ(m.library, kLibraryLocal);
  EXPECT_EQ(R(m), L"5");
  q.AddArcMessage(4, static_cast<const wchar_t*>(nullptr));
  ASSERT_TRUE(q.GetFromQueue(m, level));
  EXPECT_EQ(m.ParameterCount(), 1u);  // a null first text is still a parameter
  q.AddArcMessage(1);
  // One message is still waiting here, and emptying the queue drops it.
  q.MakeEmpty();
  EXPECT_EQ(q.Size(), 0);
}
