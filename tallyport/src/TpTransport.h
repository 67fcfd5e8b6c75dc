// The event transport: a queue of event texts, a hidden web page holding the container page, and a
// worker thread that hands the page one event at a time, at most one every 0.1 s.
//
// The first queued event starts the transport on the Qt main thread (the page lives there). Once the page
// has loaded, the worker takes the oldest event, asks the main thread to evaluate "trackEvent('...')"
// in the page, and waits for that evaluation to complete. The main thread never waits for the worker;
// the worker's waits are bounded so that stopping never hangs. A page that fails to load leaves the
// events queued (they are never sent) and is only logged: the application's own dialogs are untouched.
// An event counts as pending from its queuing until its evaluation in the page has completed, so a
// caller about to stop the library can wait until the page has had every event.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QWebEngineProfile;
class QWebChannel;

namespace Tallyport {

class TpPage;
class TpJsBridge;

class TpTransport {
 public:
  struct QueuedEvent {
    std::wstring json;    // what the page receives
    std::wstring logged;  // the same without personal fields, for the log
  };

  static TpTransport& Instance();

  // Queues an event and starts the transport when it is not running. Any thread. Answers 0.
  int trackEventData(const std::wstring& containerUrl, QueuedEvent event, bool alerting);
  // Stops the worker after its current cycle. Queued events stay queued.
  int releaseTrackEvent();

  // The page confirmed one event; answers the count left, or -1 when none was outstanding.
  int ConfirmEvent();
  void ShowAlert(const std::wstring& message);
  void SetAlertHandler(void (*handler)(const wchar_t*));

  bool IsTracking() const { return bTracking_.load(); }
  int EventCount() const { return eventCount_.load(); }
  std::size_t QueuedCount();
  // Events queued or being handed to the page that can still leave: 0 when the page failed to load.
  std::size_t PendingCount();

  // The script that hands one event to the page.
  static std::wstring ScriptFor(const std::wstring& json);
  static std::wstring EscapeForSingleQuotes(const std::wstring& text);

 private:
  TpTransport() = default;
  void LaunchTrackTask();  // main thread
  void OnLoadFinished(bool ok);
  void TrackThread();
  void Teardown();  // main thread, at application quit

  std::mutex mutex_;  // guards events_, containerUrl_, alertHandler_
  std::deque<QueuedEvent> events_;
  std::wstring containerUrl_;
  void (*alertHandler_)(const wchar_t*) = nullptr;

  std::atomic<bool> bTracking_{false};
  std::atomic<bool> bLoop_{false};
  std::atomic<int> eventCount_{0};
  std::atomic<int> handing_{0};  // taken from events_ (under mutex_), evaluation not yet completed
  std::atomic<bool> loadFailed_{false};

  // Main thread only.
  TpPage* page_ = nullptr;
  QWebEngineProfile* profile_ = nullptr;
  QWebChannel* channel_ = nullptr;
  TpJsBridge* bridge_ = nullptr;
  std::thread worker_;
  bool quitHooked_ = false;
};

}  // namespace Tallyport
