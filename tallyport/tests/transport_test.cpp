// Events through the real web-page transport to a container page on 127.0.0.1: order, exact JSON,
// pace, many threads, and a container that cannot be loaded. One QGuiApplication for the process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QUrl>
#include <QGuiApplication>
#include <QTimer>
#include <map>
#include <thread>

#include "TestContainerServer.h"
#include "TpEventJson.h"
#include "TpMachineFacts.h"
#include "TpSettings.h"
#include "TpTestHome.h"
#include "TpText.h"
#include "TpPage.h"
#include "TpTransport.h"
#include "tallyport/tallyport.h"

using namespace Tallyport;

namespace {

// Set by main before the tests run. All the live tests share this one server, so they clear its
// events before sending their own.
TestContainerServer* g_server = nullptr;

// Waits by running the Qt event loop, because the page, its evaluations and the test server all
// work on this thread; a plain sleep would stop them. The condition is checked once more at the
// end, so one met during the last pass still counts.
bool SpinUntil(const std::function<bool()>& done, int millis) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The settings file must exist before initialize, as it names the container page. Logging is
// switched on so that tests can read the log, and that also sets loggingEnabled in the JSON sent.
void StartLibrary(TpTestHome& home, const std::string& container) {
  home.WriteIni(home.LibraryFolder(), "LOGGING_ENABLED=true\nONLINE_CONTAINER=" + container + "\n");
  ANALYTICS_CORE_DATA r{};
  CopyField(r.productName, 128, L"Quova");
  ASSERT_EQ(initialize(L"pid", &r), TALLYPORT_OK);
}

std::string Url() { return "http://127.0.0.1:" + std::to_string(g_server->Port()) + "/index.html"; }

}  // namespace

// Sends ten events, then checks arrival order, spacing and the full text of the one whose data
// needs escaping.
TEST(TpTransportLive, EventsArriveInOrderWithTheExactJsonAtThePace) {
  TpTestHome home;
  StartLibrary(home, Url());
  g_server->events.clear();
  // The quote and the backslash are special in the script's single-quoted string, and the
  // backslash in JSON as well. The page must get the JSON back with only its own escaping left.
  const std::wstring tricky = L"quote'back\\slash";
  for (int i = 0; i < 10; ++i) {
    std::wstring data = L"i=" + std::to_wstring(i) + (i == 3 ? L"|t=" + tricky : L"");
    ASSERT_EQ(trackEvent(L"feature.file-add", data.c_str(), nullptr), TALLYPORT_OK);
  }
  ASSERT_TRUE(SpinUntil([] { return g_server->events.size() >= 10; }, 60000)) << g_server->events.size();
  for (int i = 0; i < 10; ++i) {
    const auto& e = g_server->events[i];
    // The page counts from 0 when it loads, so seq equals i only if one page took all ten events
    // in order.
    EXPECT_EQ(e.seq, i);
    std::wstring json = utf8_2_ws(e.json.toStdString());
    EXPECT_NE(json.find(L"\"i\":\"" + std::to_wstring(i) + L"\""), std::wstring::npos) << e.json.toStdString();
    if (i > 0) {
      // Both times come from the page's own clock. Asking for 90 ms instead of the full 100 leaves
      // room for millisecond rounding and timer jitter.
      EXPECT_GE(e.pageMillis - g_server->events[i - 1].pageMillis, 90) << "one event per 0.1 s";
    }
  }
  // The page receives exactly the text the library built.
  ANALYTICS_CORE_DATA r{};
  CopyField(r.productName, 128, L"Quova");
  // The machine fields come from the same functions the library offers, so the comparison holds on
  // whatever machine runs the test.
  CopyField(r.operatingSystem, 128, GetOperatingSystem());
  CopyField(r.bitness, 128, GetOSArchitecture());
  CopyField(r.osVersion, 128, GetOSVersion());
  CopyField(r.architecture, 128, GetArchitecture());
  CopyField(r.coreNumber, 128, GetCoreNumber());
  CopyField(r.maxClockSpeed, 128, GetMaxClockSpeed());
  CopyField(r.manufacturerName, 128, GetManufacturerName());
  CopyField(r.memorySize, 128, GetMemorySize());
  Settings s;
  // Matches the LOGGING_ENABLED=true that StartLibrary wrote; the flag is part of the JSON, so
  // leaving it off would break the comparison.
  s.loggingEnabled = true;
  EventItems items = {{L"i", L"3"}, {L"t", tricky}};
  EXPECT_EQ(utf8_2_ws(g_server->events[3].json.toStdString()),
            BuildEventJson(L"pid", L"feature.file-add", nullptr, s, r, items));
  // The page confirms an event only after the server has answered it, so the count can reach 0 a
  // little after the last event arrived.
  EXPECT_TRUE(SpinUntil([] { return TpTransport::Instance().EventCount() == 0; }, 5000)) << "each confirmed";
  EXPECT_EQ(release(), TALLYPORT_OK);
  // release only asks the worker to stop after its current cycle. The loop keeps running here so
  // that cycle can finish, because the next test requires a stopped transport.
  SpinUntil([] { return !TpTransport::Instance().IsTracking(); }, 3000);
  EXPECT_NE(home.ReadLog().find("TRACE]WebView finish navigation."), std::string::npos);
}

// What a quit waits for: an event counts as pending until the page's script has returned, and this
// page's script returns only after the server has answered it.
TEST(TpTransportLive, AnEventIsPendingUntilThePageHasSentIt) {
  TpTestHome home;
  ASSERT_FALSE(TpTransport::Instance().IsTracking());
  StartLibrary(home, Url());
  g_server->events.clear();
  EXPECT_EQ(tallyportPendingEvents(), 0);
  for (const wchar_t* name : {L"application.launched", L"feature.file-add", L"application.closed"})
    ASSERT_EQ(trackEvent(name, nullptr, nullptr), TALLYPORT_OK);
  // Still exactly 3, since this thread has not run its event loop since the calls: the page cannot
  // have loaded or evaluated anything yet.
  EXPECT_EQ(tallyportPendingEvents(), 3);
  int seenPending = 3;
  ASSERT_TRUE(SpinUntil([&] {
    const int pending = tallyportPendingEvents();
    // An event moves from the queue to being handed over without leaving the count, so it must
    // never seem to rise or dip on the way.
    EXPECT_LE(pending, seenPending) << "the count only falls";
    // With 1 event pending, for example, the server must already hold at least 2. The pending
    // count is read first, so an event arriving in between cannot cause a false failure.
    EXPECT_GE(static_cast<int>(g_server->events.size()), 3 - pending) << "counted as gone before it arrived";
    seenPending = pending;
    return pending == 0;
  }, 60000));
  ASSERT_EQ(g_server->events.size(), 3);
  EXPECT_NE(g_server->events[2].json.indexOf("\"application.closed\""), -1);
  EXPECT_EQ(release(), TALLYPORT_OK);
  SpinUntil([] { return !TpTransport::Instance().IsTracking(); }, 3000);
  EXPECT_EQ(tallyportPendingEvents(), 0);
}

// Order is promised only within one sending thread; events of different threads may mix freely.
TEST(TpTransportLive, HundredEventsFromEightThreadsKeepEachThreadsOrder) {
  TpTestHome home;
  ASSERT_FALSE(TpTransport::Instance().IsTracking());
  StartLibrary(home, Url());
  g_server->events.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // Four threads send 13 events and four send 12: 52 + 48 = 100.
      for (int i = 0; i < (t < 4 ? 13 : 12); ++i) {
        std::wstring data = L"thread=" + std::to_wstring(t) + L"|n=" + std::to_wstring(i);
        EXPECT_EQ(trackEvent(L"feature.cloud", data.c_str(), nullptr), TALLYPORT_OK);
      }
    });
  }
  // This thread blocks here without running its event loop, so trackEvent has to return without
  // waiting for the main thread. At one event per 0.1 s, the hundred then need about 10 s, well
  // within the limit below.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(SpinUntil([] { return g_server->events.size() >= 100; }, 120000)) << g_server->events.size();
  // Holds the next number expected from each thread; a thread not seen before starts at 0.
  std::map<int, int> next;
  for (const auto& e : g_server->events) {
    std::string j = e.json.toStdString();
    auto tpos = j.find("\"thread\":\"");
    auto npos = j.find("\"n\":\"");
    ASSERT_NE(tpos, std::string::npos) << j;
    ASSERT_NE(npos, std::string::npos) << j;
    // 10 and 5 are the lengths of the search texts, so stoi starts at the first digit and stops at
    // the closing quote.
    int t = std::stoi(j.substr(tpos + 10));
    int n = std::stoi(j.substr(npos + 5));
    EXPECT_EQ(n, next[t]) << "thread " << t;
    next[t] = n + 1;
    // rfind from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(j.rfind("{\n\"productId\":\"pid\",\n\"eventName\":\"feature.cloud\",\n", 0), 0u) << j;
  }
  EXPECT_EQ(release(), TALLYPORT_OK);
  SpinUntil([] { return !TpTransport::Instance().IsTracking(); }, 3000);
}

// The scheme decides, and QUrl lowers it, so HTTPS in capitals passes. Local files, data and
// javascript URLs and an empty URL are refused.
TEST(TpTransportLive, OnlyHttpAndHttpsContainersAreLoaded) {
  EXPECT_TRUE(TpPage::IsAllowedUrl(QUrl("http://127.0.0.1:8080/index.html")));
  EXPECT_TRUE(TpPage::IsAllowedUrl(QUrl("HTTPS://example.org/x")));
  EXPECT_FALSE(TpPage::IsAllowedUrl(QUrl("file:///etc/passwd")));
  EXPECT_FALSE(TpPage::IsAllowedUrl(QUrl("data:text/html,<script>1</script>")));
  EXPECT_FALSE(TpPage::IsAllowedUrl(QUrl("javascript:alert(1)")));
  EXPECT_FALSE(TpPage::IsAllowedUrl(QUrl("")));
}

TEST(TpTransportLive, PageAlertsReachTheApplicationsHandler) {
  TpTestHome home;
  // Static because the handler is a plain function pointer: a lambda converts to one only when it
  // captures nothing.
  static std::wstring alerted;
  tallyportSetAlertHandler([](const wchar_t* m) { alerted = m; });
  StartLibrary(home, Url());
  g_server->events.clear();
  // This data becomes "alert":"please" in the JSON, the text on which the container page raises
  // its alert.
  ASSERT_EQ(trackEvent(L"feature.feedback", L"alert=please", nullptr), TALLYPORT_OK);
  EXPECT_TRUE(SpinUntil([] { return !alerted.empty(); }, 30000));
  EXPECT_EQ(alerted, L"alert from the container");
  // Cleared so that alerts in later tests no longer reach this handler.
  tallyportSetAlertHandler(nullptr);
  EXPECT_EQ(release(), TALLYPORT_OK);
  SpinUntil([] { return !TpTransport::Instance().IsTracking(); }, 3000);
}

// Last: a container that cannot load leaves the transport started for the life of the process.
TEST(TpTransportLive, AContainerThatCannotLoadKeepsEventsQueuedAndDialogsOpen) {
  TpTestHome home;
  ASSERT_FALSE(TpTransport::Instance().IsTracking());
  StartLibrary(home, "http://127.0.0.1:1/index.html");  // nothing listens on port 1
  ASSERT_EQ(trackEvent(L"application.launched", nullptr, nullptr), TALLYPORT_OK);
  ASSERT_EQ(trackEvent(L"application.closed", nullptr, nullptr), TALLYPORT_OK);
  // A dialog of the application is open while the page fails: it must stay open until it ends itself.
  QEventLoop dialog;
  // Four seconds leave time for the load to fail while the dialog's loop runs. The code 7 shows
  // that this timer ended the dialog; another value would mean something else closed it.
  QTimer::singleShot(4000, &dialog, [&] { dialog.exit(7); });
  EXPECT_EQ(dialog.exec(), 7);
  // Both events are still in the queue, yet the pending count below is 0, because it counts only
  // events that can still leave. Without that difference, a quit waiting for pending events would
  // wait for ones that never go.
  EXPECT_EQ(TpTransport::Instance().QueuedCount(), 2u);
  EXPECT_NE(home.ReadLog().find("The container page failed to load"), std::string::npos) << home.ReadLog();
  EXPECT_EQ(tallyportPendingEvents(), 0) << "a quit has nothing to wait for";
  EXPECT_EQ(release(), TALLYPORT_OK);
}

// The web engine's own code trips ASan's allocator checks and leaks at exit, however the program is
// started; ours is checked by the other tests.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0"; }
// The sanitizer runtime finds these functions by name, hence the C linkage. The suppressions match
// by library name, so leaks reported elsewhere still count.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\nleak:libfontconfig.so\nleak:libglib-2.0.so\n";
}

// The tests run inside the application's event loop, started by a zero timer once exec is running,
// and wait by processing events from there.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A platform chosen by the caller is kept; otherwise offscreen lets the tests run without a
  // display. Qt reads this when the application is constructed, so it must be set before that, as
  // must the attribute below.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication app(argc, argv);
  // Created after the application, so it is destroyed before it.
  TestContainerServer server;
  g_server = &server;
  // Stays 1 if the loop ends before the tests have run, so the process then reports failure.
  int rc = 1;
  QTimer::singleShot(0, [&] {
    rc = RUN_ALL_TESTS();
    app.quit();
  });
  app.exec();
  return rc;
}
