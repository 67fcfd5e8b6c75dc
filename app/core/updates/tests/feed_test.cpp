// The feed's cut and parse over a table of replies, and the stored notifications: merging, the reset
// notification, the rotation through shown ones, expiry and the reminder interval.
#include <gtest/gtest.h>

#include "core/updates/UpdateFeed.h"
#include "core/updates/UpdateNotification.h"
#include "core/updates/UpdateNotificationStore.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingSystemLog.h"

using namespace quova;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 0));

QByteArray feed(const QByteArray& notifications) {
  return "<!-- c4u -->\n<c4u>" + notifications + "</c4u>";
}

QByteArray note(const QByteArray& id, int days = 7) {
  return "<notification id=\"" + id + "\" expires=\"" + QByteArray::number(days) + "\"><url type=\"dialog\">https://h/" + id +
         "/d</url><url type=\"landing\">https://h/" + id + "/l</url></notification>";
}

std::optional<QList<QVariantMap>> read(const QByteArray& reply) {
  const auto xml = UpdateFeed::xmlText(reply);
  if (!xml) return std::nullopt;
  return UpdateFeed::parse(*xml, kNow);
}

QStringList nids(const QList<QVariantMap>& records) {
  QStringList out;
  for (const auto& r : records) out << UpdateNotification::nid(r);
  return out;
}

}  // namespace

TEST(UpdateFeed, RepliesParseOrMergeNothing) {
  struct Case {
    const char* name;
    QByteArray reply;
    std::optional<QStringList> nids;  // nothing: the reply merges nothing
  };
  const QByteArray big(2000, 'x');
  const std::vector<Case> cases = {
      {"comment, line break, feed", "<!-- hello -->\n<c4u>" + note("A") + "</c4u>", QStringList{"A"}},
      {"bare feed without the marker", "<c4u>" + note("A") + "</c4u>", std::nullopt},
      {"empty reply", "", std::nullopt},
      {"shorter than four bytes", "-->", std::nullopt},
      {"zero first byte", QByteArray("\0-->\n<c4u/>", 11), std::nullopt},
      {"marker after a zero byte", QByteArray("ab\0--><c4u/>", 12), std::nullopt},
      {"nothing after the marker", "abc-->", std::nullopt},
      {"no element after the marker", "abc-->   ", std::nullopt},
      {"empty feed", feed(""), QStringList{}},
      {"two notifications", feed(note("A") + note("B")), QStringList{"A", "B"}},
      {"misplaced element", feed("<url type=\"dialog\">x</url>"), std::nullopt},
      {"wrong root", "<!-- -->\n<feed/>", std::nullopt},
      {"notification without expires", feed("<notification id=\"A\"/>"), std::nullopt},
      {"url of another type",
       feed("<notification id=\"A\" expires=\"1\"><url type=\"page\">x</url></notification>"), std::nullopt},
      {"url without type", feed("<notification id=\"A\" expires=\"1\"><url>x</url></notification>"), std::nullopt},
      {"notification without landing",
       feed("<notification id=\"A\" expires=\"1\"><url type=\"dialog\">x</url></notification>"), QStringList{}},
      {"reset without urls", feed("<notification id=\"Nid0\" expires=\"1\"/>"), QStringList{"Nid0"}},
      {"malformed xml", feed(note("A")).chopped(3), std::nullopt},
      {"long url text", feed("<notification id=\"A\" expires=\"1\"><url type=\"dialog\">" + big +
                             "</url><url type=\"landing\">y</url></notification>"),
       QStringList{"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = read(c.reply);
    ASSERT_EQ(got.has_value(), c.nids.has_value());
    if (got) {
      EXPECT_EQ(nids(*got), *c.nids);
    }
  }
}

TEST(UpdateFeed, RecordCarriesItsPagesAndExpiry) {
  const auto got = read(feed("<notification id=\"A\" expires=\"3\"><url type=\"dialog\">https://h/d<b>x</b>tail</url>"
                             "<url type=\"landing\"><![CDATA[https://h/l?a=1&b=2]]></url></notification>"));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1);
  const QVariantMap r = got->first();
  // Inside a url the first end tag ends its text: the nested element's text counts, what follows it not.
  EXPECT_EQ(UpdateNotification::dialogURL(r), "https://h/dx");
  EXPECT_EQ(UpdateNotification::landingURL(r), "https://h/l?a=1&b=2");
  EXPECT_EQ(UpdateNotification::expires(r), kNow.addSecs(3 * 86400));
}

class UpdateStore : public ::testing::Test {
 protected:
  void SetUp() override { UserDefaults::setStandard(std::make_unique<UserDefaults>(QString())); }
  void TearDown() override { UserDefaults::setStandard(nullptr); }
  void merge(const QByteArray& notifications, const QDateTime& now = kNow) {
    UpdateNotificationStore::pushNotifications(*UpdateFeed::parse(*UpdateFeed::xmlText(feed(notifications)), now));
  }
  QString next(const QDateTime& now = kNow) {
    const auto r = UpdateNotificationStore::nextNotification(now);
    return r ? UpdateNotification::nid(*r) : QString("none");
  }
  UserDefaults& d() { return UserDefaults::standard(); }
};

TEST_F(UpdateStore, NewOnesShowOnceThenShownOnesRotate) {
  merge(note("A") + note("B") + note("C"));
  EXPECT_EQ(next(), "A");
  EXPECT_EQ(next(), "B");
  EXPECT_EQ(next(), "C");
  EXPECT_EQ(d().stringArrayForKey("updateDisplayedNIDs"), (QStringList{"A", "B", "C"}));
  // B shown last: C, then A, then B.
  d().setObject("updateLastDisplayedNID", "B");
  EXPECT_EQ(next(), "C");
  EXPECT_EQ(next(), "A");
  EXPECT_EQ(next(), "B");
}

TEST_F(UpdateStore, NothingStoredShowsNothing) { EXPECT_EQ(next(), "none"); }

TEST_F(UpdateStore, ResetNotificationClearsEverythingInAnyCase) {
  for (const QByteArray& reset : {QByteArray("<notification id=\"NID0\" expires=\"1\"/>"), note("nId0")}) {
    SCOPED_TRACE(reset.constData());
    merge(note("A"));
    EXPECT_EQ(next(), "A");
    d().setObject("updateExpiredNIDs", QStringList{"A"});
    d().setObject("updateNewNIDs", QStringList{"A"});
    RecordingSystemLog log;
    SystemLog::setShared(&log);
    merge(reset);
    EXPECT_EQ(next(), "none");
    SystemLog::setShared(nullptr);
    for (const char* key : {"updateAllNotifications", "updateDisplayedNIDs", "updateExpiredNIDs", "updateNewNIDs"})
      EXPECT_FALSE(d().contains(key)) << key;
    EXPECT_TRUE(d().contains("updateLastDisplayedNID"));
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith("Detected NID0 notification: ")) << log.lines().first().toStdString();
  }
}

TEST_F(UpdateStore, RepeatedNidReplacesRecordAndResetsExpiry) {
  merge(note("A", 1));
  const QDateTime later = kNow.addDays(10);
  merge("<notification id=\"A\" expires=\"5\"><url type=\"dialog\">https://h/new</url>"
        "<url type=\"landing\">https://h/l</url></notification>",
        later);
  const QVariantMap all = d().dictionaryForKey("updateAllNotifications");
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(UpdateNotification::dialogURL(all.value("A").toMap()), "https://h/new");
  EXPECT_EQ(UpdateNotification::expires(all.value("A").toMap()), later.addSecs(5 * 86400));
}

TEST_F(UpdateStore, ExpiredOnesLeaveTheTurn) {
  merge(note("A", 0) + note("B", 30));
  EXPECT_EQ(next(), "A");
  EXPECT_EQ(next(), "B");
  // A expired the moment it was parsed: the next check lists it and shows only B.
  EXPECT_EQ(next(kNow.addSecs(1)), "B");
  EXPECT_EQ(d().stringArrayForKey("updateExpiredNIDs"), QStringList{"A"});
  EXPECT_EQ(next(kNow.addSecs(2)), "B");
  // Once every one has expired there is none to show.
  EXPECT_EQ(next(kNow.addDays(31)), "none");
  EXPECT_EQ(d().stringArrayForKey("updateExpiredNIDs"), (QStringList{"A", "B"}));
  UpdateNotificationStore::clearExpiredNotifications();
  EXPECT_TRUE(d().dictionaryForKey("updateAllNotifications").isEmpty());
}

TEST_F(UpdateStore, StoredExpiryThatIsNoDateCountsAsAbsent) {
  d().setObject("updateAllNotifications",
                QVariantMap{{"A", QVariantMap{{"nid", "A"}, {"expires", "soon"}, {"dialogURL", "d"}, {"landingURL", "l"}}}});
  EXPECT_EQ(next(), "A");
  EXPECT_EQ(next(kNow.addYears(5)), "A");
  EXPECT_FALSE(d().contains("updateExpiredNIDs"));
}

TEST_F(UpdateStore, ReminderIntervalFollowsTheNotifySetting) {
  struct Case {
    QVariant notify, stored;
    int interval;
  };
  for (const Case& c : std::vector<Case>{{false, 0, 2}, {true, QVariant(), 0}, {true, 2, 0}, {true, 1, 1}, {true, 0, 0}}) {
    d().setObject("prefsUpdateNotify", c.notify);
    if (c.stored.isValid()) d().setObject("updateShouldRemindTime", c.stored);
    else d().removeObject("updateShouldRemindTime");
    EXPECT_EQ(UpdateNotificationStore::shouldRemindTime(), c.interval);
    EXPECT_EQ(d().integerForKey("updateShouldRemindTime"), c.interval);
  }
  UpdateNotificationStore::setShouldRemindTime(2);
  EXPECT_FALSE(d().boolForKey("prefsUpdateNotify"));
  UpdateNotificationStore::setShouldRemindTime(1);
  EXPECT_TRUE(d().boolForKey("prefsUpdateNotify"));
  EXPECT_EQ(UpdateNotificationStore::nextNotificationDate(kNow), kNow.addSecs(604800));
  EXPECT_EQ(UpdateNotificationStore::storedNextReminderTime(), kNow.addSecs(604800));
  d().setObject("updateNextReminderTime", "tomorrow");
  EXPECT_FALSE(UpdateNotificationStore::storedNextReminderTime());
  UpdateNotificationStore::setShouldRemindTime(2);
  EXPECT_FALSE(UpdateNotificationStore::nextNotificationDate(kNow));
  EXPECT_FALSE(d().contains("updateNextReminderTime"));
}
