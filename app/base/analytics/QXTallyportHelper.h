// The application's only door to the usage-analytics library: it starts the library with the
// product's facts, turns each usage event (a name and a dictionary of values) into the library's
// "key=value|" text and stops the library at quit. While the user has opted out ("AnalyticsDoNotSend"),
// events are dropped before they reach the library. The library is called through one table of
// function pointers, which tests replace. Events may come from any thread; each call has its own
// buffers. initialize and uninitialize run on the main thread. A windowless instance (a one-shot script
// run) never starts the library: its events could only leave through the hidden web page, and that page
// would start a web engine for a process that shows nothing and ends at once.
#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <mutex>

#include "tallyport/tallyport.h"

namespace quova {

// The library's calls. Without pendingEvents nothing counts as still to leave.
struct TallyportCalls {
  int (*initialize)(const wchar_t* productId, const ANALYTICS_CORE_DATA* coreData);
  int (*updateCoreData)(const ANALYTICS_CORE_DATA* coreData);
  int (*trackEvent)(const wchar_t* eventName, const wchar_t* eventData, const wchar_t* eventTimestamp);
  int (*release)();
  int (*pendingEvents)() = nullptr;
};

class QXTallyportHelper {
 public:
  // Texts given to the library hold at most this many characters.
  static constexpr int kTextLimit = 1023;

  static QXTallyportHelper& sharedQXTallyportHelper();
  // The linked library's calls; setCalls replaces them (tests), until set back.
  static TallyportCalls libraryCalls();
  static void setCalls(const TallyportCalls& calls);

  // Starts the library; true when it started and took the run-time facts. False in a windowless
  // instance, whose events are then dropped.
  bool initialize();
  void setWindowless(bool windowless) { windowless_.store(windowless); }
  bool windowless() const { return windowless_.load(); }
  bool updateData();
  // True when the library accepted the event; false when it refused it or sending is off.
  bool trackEvent(const QString& name, const QVariantMap& data = {});
  bool uninitialize();
  // Events accepted that the library has not yet handed to its page (0 when they can no longer leave).
  int pendingEvents() const;

  bool disableTrackEvent() const { return disableTrackEvent_.load(); }
  void setDisableTrackEvent(bool disable) { disableTrackEvent_.store(disable); }
  // Takes the opt-out from the user defaults, as a new process does.
  void readOptOut();

  // "key=value|" for each key in order, line feeds as blanks.
  static QString joinData(const QVariantMap& data);
  // The record the bridge owns for the process.
  const ANALYTICS_CORE_DATA& coreData() const { return coreData_; }

 private:
  QXTallyportHelper();
  TallyportCalls calls() const;

  std::atomic<bool> disableTrackEvent_{false};
  std::atomic<bool> windowless_{false};
  ANALYTICS_CORE_DATA coreData_{};
};

}  // namespace quova
