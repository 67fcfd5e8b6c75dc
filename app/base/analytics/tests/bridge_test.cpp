// The analytics bridge over the recorder: the opt-out, the data text of a dictionary, line feeds,
// the cut to the library's text limit, and the start and stop.
#include <gtest/gtest.h>

#include "base/analytics/QXTallyportHelper.h"
#include "base/analytics/tests/TallyportRecorder.h"
#include "platform/UserDefaults.h"

using namespace quova;
using qvtest::TallyportRecorder;

namespace {

// Runs the process-wide bridge against the recorder, so that a test sees the very calls and texts
// the library would be given. The bridge outlives each test and keeps its opt-out flag, so SetUp
// puts in new user defaults and the recorder, reads the opt-out again and only then starts.
// TearDown stops the bridge while the recorder is still in the table, before the linked library's
// calls go back.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    TallyportRecorder::install();
    bridge().readOptOut();
    ASSERT_TRUE(bridge().initialize());
  }
  void TearDown() override {
    bridge().uninitialize();
    TallyportRecorder::remove();
    bridge().setDisableTrackEvent(false);
    UserDefaults::setStandard(nullptr);
  }
  static QXTallyportHelper& bridge() { return QXTallyportHelper::sharedQXTallyportHelper(); }
  static TallyportRecorder& recorder() { return TallyportRecorder::shared(); }
};

}  // namespace

TEST_F(Bridge, StartsWithTheProductAndItsRunTimeFacts) {
  const QStringList calls = recorder().calls();
  // A start that succeeds makes two calls: initialize, then updateCoreData from updateData().
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0], "initialize Quova Quova Mac");
  EXPECT_TRUE(calls[1].startsWith("updateCoreData Quova Mac ")) << calls[1].toStdString();
  const ANALYTICS_CORE_DATA& r = bridge().coreData();
  EXPECT_EQ(QString::fromWCharArray(r.buildNumber), QStringLiteral(QUOVA_TEST_VERSION));
  // updateData() keeps two letters of the first system language, or none when the system lists no
  // language.
  EXPECT_LE(QString::fromWCharArray(r.language).size(), 2);
  EXPECT_FALSE(QString::fromWCharArray(r.osVersion).isEmpty());
  // TearDown releases again after this; the recorder answers 200 to that second release, and the
  // answer is ignored.
  EXPECT_TRUE(bridge().uninitialize());
  EXPECT_EQ(recorder().calls().last(), "release");
}

TEST_F(Bridge, EventsBecomeTheLibrarysText) {
  struct Case {
    const char* name;
    QVariantMap data;
    QString text;
  };
  // "feedback.comment=" takes 17 of the 1023 characters, so 1006 of these 2000 arrive and the
  // closing bar is cut off.
  const QString comment(2000, 'c');
  const std::vector<Case> cases = {
      {"numbers", {{"a", 1}, {"b", 2}}, "a=1|b=2|"},
      {"line feed", {{"comment", "two\nlines"}}, "comment=two lines|"},
      {"none", {}, ""},
      {"long comment", {{"feedback.comment", comment}}, ("feedback.comment=" + comment + "|").left(1023)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // clear() also marks the recorder as stopped, so the bridge has to start again or trackEvent
    // would return false.
    recorder().clear();
    bridge().initialize();
    EXPECT_TRUE(bridge().trackEvent("feature.test", c.data));
    ASSERT_EQ(recorder().events().size(), 1);
    EXPECT_EQ(recorder().events().first().data, c.text);
    EXPECT_EQ(recorder().events().first().data.size(), std::min<qsizetype>(c.text.size(), 1023));
  }
  recorder().clear();
  bridge().initialize();
  bridge().trackEvent(QString(5000, 'n'));
  EXPECT_EQ(recorder().events().first().name.size(), 1023);
}

TEST_F(Bridge, OptOutDropsEventsAtOnceAndHoldsForTheNextProcess) {
  bridge().setDisableTrackEvent(true);
  EXPECT_FALSE(bridge().trackEvent("application.closed"));
  EXPECT_TRUE(recorder().events().isEmpty());
  bridge().setDisableTrackEvent(false);
  EXPECT_TRUE(bridge().trackEvent("application.closed"));
  ASSERT_EQ(recorder().events().size(), 1);
  EXPECT_EQ(recorder().events().first().data, "");
  // The stored key alone does not change the running bridge; readOptOut() copies it into the flag.
  UserDefaults::standard().setBool("AnalyticsDoNotSend", true);
  bridge().readOptOut();
  EXPECT_TRUE(bridge().disableTrackEvent());
}

TEST_F(Bridge, RefusalsAnswerNo) {
  bridge().uninitialize();
  EXPECT_FALSE(bridge().trackEvent("feature.test"));
  // An answer other than 0 makes initialize() return before updateData().
  recorder().initializeAnswer = 1;
  EXPECT_FALSE(bridge().initialize());
  recorder().initializeAnswer = 0;
}
