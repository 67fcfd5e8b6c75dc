// Error records and the exceptions they raise and record.
#include "QvLib/QvError.h"

#include <gtest/gtest.h>

using namespace QvLib;

namespace {

QvErrorInfo Rethrown(const QvErrorInfo& e) {
  // Catching by base reference keeps the thrown object's own class, so the record built from it
  // shows the level that was really raised. An exception outside the QvError family would escape
  // and fail the test.
  try {
    e.ThrowException();
  } catch (const QvError& caught) {
    return QvErrorInfo(caught);
  }
  // Reached only when ThrowException returns normally. The empty record then stands for "nothing
  // raised".
  return {};
}

}  // namespace

TEST(QvErrorInfo, ThrowingARecordRaisesTheClassOfItsLevel) {
  struct Case {
    QvErrorInfo in;
    QvErrorInfo out;
  } cases[] = {
      {{5, kQvLevelNone}, {0, kQvLevelNone}},            // a normal end carries no id
      {{7, QvErrorLevel(25)}, {0, kQvLevelNone}},        // not a level: no error
      {{1200, kQvLevelWarning}, {1200, kQvLevelWarning}},
      {{1200, kQvLevelCorrectable}, {1200, kQvLevelCorrectable}},
      {{7010, kQvLevelSevere}, {7010, kQvLevelSevere}},
      {{7003, kQvLevelFatal}, {7003, kQvLevelFatal}},
  };
  for (const auto& c : cases) {
    QvErrorInfo got = Rethrown(c.in);
    EXPECT_EQ(got.id, c.out.id) << c.in.id << "/" << c.in.level;
    EXPECT_EQ(got.level, c.out.level) << c.in.id << "/" << c.in.level;
  }
}

TEST(QvError, EachClassAnswersOnlyItsOwnTest) {
  try {
    QvErrorInfo(1200, kQvLevelCorrectable).ThrowException();
  } catch (const QvError& e) {
    EXPECT_TRUE(e.IsCorrectable());
    EXPECT_FALSE(e.IsFatal() || e.IsSevere() || e.IsWarning() || e.IsNone());
    EXPECT_EQ(e.GetID(), 1200);
  }
}

// The assignment goes through the base class, so the object behind the reference stays a severe
// error: its id changes from 1 to 3 while the level does not follow the warning.
TEST(QvError, AssignmentCopiesTheIdButKeepsTheClass) {
  QvSevereError severe(1);
  QvError& base = severe;
  base = QvWarning(3);
  EXPECT_EQ(severe.GetID(), 3);
  EXPECT_EQ(severe.GetLevel(), kQvLevelSevere);
}

TEST(QvErrorInfo, SwapExchangesBothFields) {
  QvErrorInfo a(1, kQvLevelWarning), b(2, kQvLevelFatal);
  a.Swap(b);
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(a.level, kQvLevelFatal);
  EXPECT_EQ(b.id, 1);
  EXPECT_EQ(b.level, kQvLevelWarning);
  // Swapping a record with itself must not lose its value; the id is still 2.
  a.Swap(a);
  EXPECT_EQ(a.id, 2);
}
