// The web-page transport of the analytics events.
#include "TpTransport.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include "TpJsBridge.h"
#include "TpLog.h"
#include "TpPage.h"

namespace Tallyport {

namespace {

// Offers the page the message handler it expects (window.webkit.messageHandlers.JSBridge) over the web
// channel, keeping messages until the channel has connected.
const char kBridgeShim[] = R"JS(
(function () {
  var pending = [];
  var bridge = null;
  function post(body) {
    body = String(body);
    if (bridge) bridge.postMessage(body); else pending.push(body);
  }
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.JSBridge = { postMessage: post };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.JSBridge;
    var queued = pending; pending = [];
    queued.forEach(function (b) { bridge.postMessage(b); });
  });
})();
)JS";

// One hand-over: signalled by the evaluation's completion on the main thread, which also ends the
// event's count as being handed over.
struct HandOver {
  explicit HandOver(std::atomic<int>& handing) : handing(handing) {}
  std::atomic<int>& handing;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  void Signal() {
    std::lock_guard lock(m);
    if (done) return;
    done = true;
    --handing;
    cv.notify_all();
  }
};

}  // namespace

TpTransport& TpTransport::Instance() {
  static TpTransport* instance = new TpTransport();  // lives until the process ends
  return *instance;
}

std::wstring TpTransport::EscapeForSingleQuotes(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 16);
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\'': out += L"\\'"; break;
      case L'\n': out += L"\\n"; break;
      case L'"': out += L"\\\""; break;
      case L'\r': out += L"\\r"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      case L'\t': out += L"\\t"; break;
      case 0x2028: out += L"\\u2028"; break;
      case 0x2029: out += L"\\u2029"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring TpTransport::ScriptFor(const std::wstring& json) {
  // The call is wrapped so that a failure of the page's function reaches us as a false result.
  return L"(function(){try{trackEvent('" + EscapeForSingleQuotes(json) + L"');return true;}catch(e){return false;}})();";
}

int TpTransport::trackEventData(const std::wstring& containerUrl, QueuedEvent event, bool /*alerting*/) {
  LogTrace(L"Call trackEventData");
  {
    std::lock_guard lock(mutex_);
    containerUrl_ = containerUrl;
    events_.push_back(std::move(event));
  }
  if (!bTracking_.exchange(true)) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      // No event loop to run the page: keep the events and try again with the next one.
      LogError(L"No application event loop: events stay queued");
      bTracking_ = false;
      return 0;
    }
    QMetaObject::invokeMethod(app, [this] { LaunchTrackTask(); }, Qt::QueuedConnection);
  }
  return 0;
}

void TpTransport::LaunchTrackTask() {
  LogTrace(L"Call LaunchTrackTask");
  bLoop_ = true;
  loadFailed_ = false;
  if (worker_.joinable()) worker_.join();  // an earlier worker that ended after a release
  if (page_) {
    page_->deleteLater();
    page_ = nullptr;
  }
  if (!quitHooked_) {
    quitHooked_ = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] { Teardown(); });
  }
  if (!profile_) {
    // Chromium's sandbox cannot start as root; users are not root, so only then is it turned off.
    if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    profile_ = new QWebEngineProfile(QCoreApplication::instance());  // off the record
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    bridge_ = new TpJsBridge(QCoreApplication::instance());
  }
  page_ = new TpPage(profile_, QCoreApplication::instance());
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

  channel_ = new QWebChannel(page_);
  channel_->registerObject(QStringLiteral("JSBridge"), bridge_);
  page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

  QFile api(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString source;
  if (api.open(QIODevice::ReadOnly)) source = QString::fromUtf8(api.readAll());
  QWebEngineScript script;
  script.setName(QStringLiteral("tallyport-bridge"));
  script.setSourceCode(source + QString::fromUtf8(kBridgeShim));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page_->scripts().insert(script);

  TpPage* page = page_;
  QObject::connect(page_, &QWebEnginePage::loadFinished, page_, [this, page](bool ok) {
    if (page == page_) OnLoadFinished(ok);
  });

  std::wstring url;
  {
    std::lock_guard lock(mutex_);
    url = containerUrl_;
  }
  QUrl target(QString::fromStdWString(url));
  if (TpPage::IsAllowedUrl(target)) {
    page_->triggerAction(QWebEnginePage::Stop);
    page_->load(target);
  } else {
    loadFailed_ = true;
    LogError(L"The container address is not an http or https address: %ls", url.c_str());
  }
  LogTrace(L"LaunchTrackTask end");
}

void TpTransport::OnLoadFinished(bool ok) {
  loadFailed_ = !ok;
  if (!ok) {
    // Only logged: the application's own modal dialogs are never ended by the transport.
    LogError(L"The container page failed to load");
    return;
  }
  LogTrace(L"WebView finish navigation.");
  if (!worker_.joinable()) worker_ = std::thread([this] { TrackThread(); });
}

void TpTransport::TrackThread() {
  while (bLoop_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QueuedEvent event;
    {
      std::lock_guard lock(mutex_);
      if (events_.empty()) continue;
      event = std::move(events_.front());
      events_.pop_front();
      ++handing_;
    }
    const std::wstring script = ScriptFor(event.json);
    LogTrace(L"Track Event Data:%ls", ScriptFor(event.logged).c_str());
    ++eventCount_;
    auto handOver = std::make_shared<HandOver>(handing_);
    LogTrace(L"Before Calling trackEvent");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      handOver->Signal();
      break;
    }
    QMetaObject::invokeMethod(
        app,
        [this, script, handOver] {
          if (!page_) {
            handOver->Signal();
            return;
          }
          page_->runJavaScript(QString::fromStdWString(script), QWebEngineScript::MainWorld,
                               [handOver](const QVariant& result) {
                                 if (!result.toBool()) LogError(L"TrackEventThread failed");
                                 handOver->Signal();
                               });
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handOver->m);
    while (!handOver->done && bLoop_) handOver->cv.wait_for(lock, std::chrono::milliseconds(50));
    LogTrace(L"After Calling trackEvent");
  }
  bTracking_ = false;
}

int TpTransport::releaseTrackEvent() {
  LogTrace(L"Call releaseTrackEvent");
  bLoop_ = false;
  LogTrace(L"releaseTrackEvent End");
  return 0;
}

void TpTransport::Teardown() {
  bLoop_ = false;
  if (worker_.joinable()) worker_.join();  // its waits are bounded; it needs nothing of this thread
  delete page_;  // pages go before their profile
  page_ = nullptr;
  channel_ = nullptr;
  delete profile_;
  profile_ = nullptr;
  delete bridge_;
  bridge_ = nullptr;
}

int TpTransport::ConfirmEvent() {
  int current = eventCount_.load();
  while (current > 0) {
    if (eventCount_.compare_exchange_weak(current, current - 1)) return current - 1;
  }
  return -1;
}

void TpTransport::ShowAlert(const std::wstring& message) {
  void (*handler)(const wchar_t*);
  {
    std::lock_guard lock(mutex_);
    handler = alertHandler_;
  }
  if (handler) {
    handler(message.c_str());
  } else {
    LogTrace(L"JS ALERT: %ls", message.c_str());
  }
}

void TpTransport::SetAlertHandler(void (*handler)(const wchar_t*)) {
  std::lock_guard lock(mutex_);
  alertHandler_ = handler;
}

std::size_t TpTransport::QueuedCount() {
  std::lock_guard lock(mutex_);
  return events_.size();
}

std::size_t TpTransport::PendingCount() {
  if (!bTracking_ || loadFailed_) return 0;
  std::lock_guard lock(mutex_);
  return events_.size() + static_cast<std::size_t>(handing_.load());
}

}  // namespace Tallyport
