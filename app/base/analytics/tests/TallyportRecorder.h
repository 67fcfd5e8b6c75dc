// A recorder in place of libtallyport's calls: it keeps every call with its texts, in order, and
// answers as the library does for a started or stopped library. install() puts it into the bridge's
// table with the answer its initialize gives (0 starts; 201, as for a bad argument, leaves the library
// stopped, so a quit does not wait for it); remove() puts the linked library back. `pending` is what it
// answers for the events still to leave (0 unless a test sets it).
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

#include "base/analytics/QXTallyportHelper.h"

namespace qvtest {

class TallyportRecorder {
 public:
  struct Event {
    QString name;
    QString data;
  };

  static TallyportRecorder& shared() {
    static TallyportRecorder recorder;
    return recorder;
  }
  static void install(int initializeAnswer = 0) {
    shared().clear();
    shared().initializeAnswer = initializeAnswer;
    quova::QXTallyportHelper::setCalls({&initialize, &updateCoreData, &trackEvent, &release, &pendingEvents});
  }
  static void remove() { quova::QXTallyportHelper::setCalls(quova::QXTallyportHelper::libraryCalls()); }

  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    events_.clear();
    started_ = false;
    pending = 0;
  }
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QList<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The answer of initialize (0 starts).
  int initializeAnswer = 0;
  std::atomic<int> pending{0};

 private:
  static QString text(const wchar_t* w) { return w == nullptr ? QString() : QString::fromWCharArray(w); }
  static int initialize(const wchar_t* id, const ANALYTICS_CORE_DATA* data) {
    auto& r = shared();
    std::lock_guard lock(r.mutex_);
    r.calls_ << "initialize " + text(id) + " " + text(data->productName);
    if (r.initializeAnswer == 0) r.started_ = true;
    return r.initializeAnswer;
  }
  static int updateCoreData(const ANALYTICS_CORE_DATA* data) {
    auto& r = shared();
    std::lock_guard lock(r.mutex_);
    r.calls_ << "updateCoreData " + text(data->appName) + " " + text(data->language);
    return r.started_ ? 0 : 200;
  }
  static int trackEvent(const wchar_t* name, const wchar_t* data, const wchar_t*) {
    auto& r = shared();
    std::lock_guard lock(r.mutex_);
    r.calls_ << "trackEvent " + text(name) + " " + text(data);
    r.events_.append({text(name), text(data)});
    return r.started_ ? 0 : 200;
  }
  static int pendingEvents() { return shared().pending.load(); }
  static int release() {
    auto& r = shared();
    std::lock_guard lock(r.mutex_);
    r.calls_ << "release";
    const bool was = r.started_;
    r.started_ = false;
    return was ? 0 : 200;
  }

  mutable std::mutex mutex_;
  QStringList calls_;
  QList<Event> events_;
  bool started_ = false;
};

}  // namespace qvtest
