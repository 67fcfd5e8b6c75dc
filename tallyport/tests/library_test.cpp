// The C interface: return codes in each state, the record's fields, the trace log, and release racing
// trackEvent on other threads. No Qt application runs here, so events stay queued.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TpTestHome.h"
#include "TpText.h"
#include "TpTransport.h"
#include "tallyport/tallyport.h"

using namespace Tallyport;

namespace {

// The hardware id and e-mail address are distinctive texts that the log test searches for, so they
// must stay different from anything else that gets logged.
ANALYTICS_CORE_DATA CallerRecord() {
  ANALYTICS_CORE_DATA r{};
  CopyField(r.productName, 128, L"Quova");
  CopyField(r.appName, 128, L"Quova for Linux");
  CopyField(r.hwid, 128, L"HW-SECRET-1234");
  CopyField(r.emailaddress, 321, L"someone@example.com");
  CopyField(r.operatingSystem, 128, L"ignored at initialize");
  return r;
}

}  // namespace

// The calls form one sequence through the states, so their order matters. Calls before initialize
// report the missing state even with good arguments.
TEST(TpLibrary, ReturnCodesFollowTheState) {
  TpTestHome home;
  ANALYTICS_CORE_DATA r = CallerRecord();
  EXPECT_EQ(trackEvent(L"e", nullptr, nullptr), TALLYPORT_NOT_INITIALIZED);
  EXPECT_EQ(updateCoreData(&r), TALLYPORT_NOT_INITIALIZED);
  EXPECT_EQ(release(), TALLYPORT_NOT_INITIALIZED);
  EXPECT_EQ(initialize(nullptr, &r), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(initialize(L"", &r), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(initialize(L"pid", nullptr), TALLYPORT_BAD_ARGUMENT);
  // Succeeds only because the three rejected calls above left the library uninitialized. From here
  // until release, a second initialize is refused even with another product id.
  ASSERT_EQ(initialize(L"pid", &r), TALLYPORT_OK);
  EXPECT_EQ(initialize(L"other", &r), TALLYPORT_ALREADY_INITIALIZED);
  EXPECT_EQ(updateCoreData(nullptr), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(trackEvent(nullptr, nullptr, nullptr), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(trackEvent(L"", nullptr, nullptr), TALLYPORT_BAD_ARGUMENT);
  // a=1=2 splits into three parts and is refused. The next call passes because its outer bars
  // enclose empty parts, which are skipped, and its doubled equals sign counts as one.
  EXPECT_EQ(trackEvent(L"e", L"a=1=2", nullptr), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(trackEvent(L"e", L"|a==1|", nullptr), TALLYPORT_OK);
  EXPECT_EQ(trackEvent(L"e", L"", nullptr), TALLYPORT_OK);
  EXPECT_EQ(release(), TALLYPORT_OK);
  EXPECT_EQ(release(), TALLYPORT_NOT_INITIALIZED);
  ASSERT_EQ(initialize(L"again", &r), TALLYPORT_OK) << "a released library starts again";
  EXPECT_EQ(release(), TALLYPORT_OK);
}

TEST(TpLibrary, TraceLogKeepsPersonalFieldsOut) {
  TpTestHome home;
  // Written before initialize so that the settings are in place when the library starts. The
  // environment Test shows up in the log as test.
  home.WriteIni(home.LibraryFolder(), "LOGGING_ENABLED=true\nTRACKING_ENVIRONMENT=Test\n");
  ANALYTICS_CORE_DATA r = CallerRecord();
  ASSERT_EQ(initialize(L"pid", &r), TALLYPORT_OK);
  EXPECT_EQ(trackEvent(L"feature.share", L"share.type=link", nullptr), TALLYPORT_OK);
  // The rejected data is logged as an error, which the search for the invalid pattern below relies
  // on.
  EXPECT_EQ(trackEvent(L"feature.share", L"a=1=2", nullptr), TALLYPORT_BAD_ARGUMENT);
  EXPECT_EQ(release(), TALLYPORT_OK);
  // Read after release, because the last line looked for is the one that release writes.
  std::string log = home.ReadLog();
  EXPECT_NE(log.find("TRACE]Call initialize"), std::string::npos) << log;
  EXPECT_NE(log.find("TRACE]trackData:\n feature.share:productId=pid|productName=Quova|appName=Quova for Linux"),
            std::string::npos) << log;
  // Searched for separately from the start of the entry, so the fields between appName and
  // trackingEnvironment are not pinned down. The event's own data follows the record's fields.
  EXPECT_NE(log.find("|trackingEnvironment=test|share.type=link"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR]Invalid eventData pattern: a=1=2"), std::string::npos) << log;
  EXPECT_NE(log.find("TRACE]release end"), std::string::npos) << log;
  // Both values were in the record given to initialize, so their absence shows that they were left
  // out of the logged text.
  EXPECT_EQ(log.find("HW-SECRET-1234"), std::string::npos) << "the hardware id is never logged";
  EXPECT_EQ(log.find("someone@example.com"), std::string::npos) << "the e-mail address is never logged";
}

// Six threads send events and update the record while this thread starts and releases the library
// 200 times. A sender may find either state at any moment, so OK and NOT_INITIALIZED are both
// right, but BAD_ARGUMENT would be a failure.
TEST(TpLibrary, ReleaseAndTrackEventOnManyThreads) {
  TpTestHome home;
  ANALYTICS_CORE_DATA r = CallerRecord();
  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      while (!stop) {
        int rc = trackEvent(L"feature.file-add", L"k=v", nullptr);
        EXPECT_TRUE(rc == TALLYPORT_OK || rc == TALLYPORT_NOT_INITIALIZED) << rc;
        ANALYTICS_CORE_DATA u{};
        CopyField(u.buildNumber, 128, L"42");
        // The result is ignored because it depends on which state the call happens to meet.
        updateCoreData(&u);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    initialize(L"pid", &r);
    release();
  }
  // The senders loop until this flag is set, so it must come before the joins or they would never
  // return.
  stop = true;
  for (auto& t : threads) t.join();
}
