// Fixtures shared by the Treeloom tests: log capture, fast retry waits, a harness that checks that every
// callback made through it is called exactly once, a scripted alert answerer, and a cloud account kept
// in a temporary folder by the local-folder service.
#pragma once

#include <stratoline/LocalFolderService.h>

#include <mutex>
#include <type_traits>
#include <set>
#include <vector>

#include "../../stratoline/tests/AsyncSupport.h"
#include "treeloom/Log.h"
#include "treeloom/NCloudRoot.h"
#include "treeloom/RetryPolicy.h"
#include "treeloom/Task.h"
#include "treeloom/TaskManager.h"

namespace qvtest {

// Collects log lines through the one global sink, which holds a pointer to this object until the
// destructor clears it. A second capture made meanwhile would take the sink over. The mutex lets
// lines arrive from several threads while a test reads.
class LogCapture {
 public:
  LogCapture() {
    Treeloom::SetLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(_m);
      _lines.push_back(line);
    });
  }
  ~LogCapture() { Treeloom::SetLogSink(nullptr); }
  int Count(const std::string& line) {
    std::lock_guard<std::mutex> lock(_m);
    int n = 0;
    for (auto& l : _lines) n += l == line;
    return n;
  }
  // Returns a copy, so the caller can loop over it without the lock while logging goes on.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(_m);
    return _lines;
  }

 private:
  std::mutex _m;
  std::vector<std::string> _lines;
};

// Retry waits of a few milliseconds, recorded.
class FastRetries {
 public:
  // The policy in force is saved before the body replaces it, and the destructor puts it back.
  // Doubling from 1 ms reaches the 16 ms cap at the fifth wait: 1, 2, 4, 8, 16.
  explicit FastRetries(int maxRetries = 6) : _old(Treeloom::GetRetryPolicy()) {
    Treeloom::RetryPolicy p;
    p.initialWait = std::chrono::milliseconds(1);
    p.factor = 2.0;
    p.maxWait = std::chrono::milliseconds(16);
    p.maxRetries = maxRetries;
    Treeloom::SetRetryPolicy(p);
  }
  ~FastRetries() { Treeloom::SetRetryPolicy(_old); }

 private:
  Treeloom::RetryPolicy _old;
};

// Hands out wrapped callbacks, each with its own counter, and later checks the counters together.
// They are never reset, so a second check in the same test also covers the callbacks of earlier
// tasks.
class CallHarness {
 public:
  // The identity wrapper keeps `f` out of template deduction, so callers name the argument types,
  // as in Once<Task*>("upload"), and may pass a lambda or nothing.
  template <class... A>
  std::function<void(A...)> Once(const std::string& name, std::type_identity_t<std::function<void(A...)>> f = nullptr) {
    // Shared with the returned function, so a call that comes after the harness is gone still has
    // a counter to write to.
    auto calls = std::make_shared<std::atomic<int>>(0);
    {
      std::lock_guard<std::mutex> lock(_m);
      _counters.emplace_back(name, calls);
    }
    return [calls, f](A... args) {
      // Counted before `f` runs, so WaitAllCalled can return while `f` is still working.
      calls->fetch_add(1);
      if (f) f(args...);
    };
  }

  bool WaitAllCalled(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return WaitFor(
        [&] {
          std::lock_guard<std::mutex> lock(_m);
          for (auto& [name, calls] : _counters) {
            // Looks only for callbacks not yet called; one called twice passes here and is caught
            // by ExpectEachCalledOnce. With none registered the wait succeeds at once.
            if (calls->load() == 0) return false;
          }
          return true;
        },
        limit);
  }

  // Every callback made so far was called once, and stays so for a while.
  void ExpectEachCalledOnce(std::chrono::milliseconds settle = std::chrono::milliseconds(50)) {
    EXPECT_TRUE(WaitAllCalled());
    // Leaves time for a wrong second call to arrive before the counts are compared with 1.
    std::this_thread::sleep_for(settle);
    std::lock_guard<std::mutex> lock(_m);
    for (auto& [name, calls] : _counters) EXPECT_EQ(calls->load(), 1) << name;
  }

 private:
  std::mutex _m;
  std::vector<std::pair<std::string, std::shared_ptr<std::atomic<int>>>> _counters;
};

struct Alerts {
  struct Record {
    Treeloom::TaskErrorCode code;
    // Tells a null message pointer from an empty list, since `messages` is empty in both cases.
    bool nullMessages;
    std::vector<std::string> messages;
  };
  std::mutex m;
  std::vector<Record> records;
  // Receives the error code and the running number of the alert, starting at 1, so a test can
  // answer the first alert differently from later ones. By default every alert stops the task.
  std::function<Treeloom::TaskAlertResponse(Treeloom::TaskErrorCode, int)> answer = [](auto, int) {
    return Treeloom::kTaskAlertStop;
  };

  Treeloom::TaskAlertCallback Callback() {
    return [this](Treeloom::Task*, Treeloom::TaskErrorCode code, std::vector<std::string>* messages) {
      int n;
      std::function<Treeloom::TaskAlertResponse(Treeloom::TaskErrorCode, int)> a;
      {
        std::lock_guard<std::mutex> lock(m);
        records.push_back({code, messages == nullptr, messages ? *messages : std::vector<std::string>()});
        n = int(records.size());
        // Copied under the lock but called outside it, so an answer may itself call All or Codes
        // without deadlock.
        a = answer;
      }
      return a(code, n);
    };
  }
  std::vector<Record> All() {
    std::lock_guard<std::mutex> lock(m);
    return records;
  }
  std::vector<Treeloom::TaskErrorCode> Codes() {
    std::vector<Treeloom::TaskErrorCode> out;
    // Goes through the copy from All and takes no lock here, because the mutex is not recursive.
    for (auto& r : All()) out.push_back(r.code);
    return out;
  }
};

class CloudFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Stratoline::LocalFolderService::Options options;
    options.accountFolder = dir / "cloud";
    options.accountIdentifier = "ann";
    options.kindName = KindName();
    service = Stratoline::LocalFolderService::create(options);
    root = std::make_shared<Treeloom::NCloudRoot>(service);
  }
  void TearDown() override {
    // Nothing of this test may still hold a slot of the task manager.
    EXPECT_TRUE(WaitFor([] { return Treeloom::TaskManager::RunningCount() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(Treeloom::TaskManager::WaitingCount(), 0u);
  }
  // Called from SetUp, when the object is fully built, so a derived fixture's override takes
  // effect.
  virtual std::string KindName() { return "LocalFolder"; }

  std::string Cloud(const std::string& rel) { return service->accountFolder() + "/" + rel; }

  void LoadRoot() {
    Await<>([&](auto cb) { root->LoadContent(cb, true); });
  }

  // Searches the folder's present children without loading them. The first name match decides: if
  // it is not a T the result is null.
  template <class T>
  std::shared_ptr<T> Child(const std::shared_ptr<Treeloom::NFolder>& folder, const std::string& name) {
    for (auto& c : folder->ChildrenSnapshot()) {
      if (c->Name() == name) return std::dynamic_pointer_cast<T>(c);
    }
    return nullptr;
  }

  // Declared first, so the folder outlives the service and root that work on it.
  TempDir dir;
  LogCapture log;
  FastRetries fast;
  std::shared_ptr<Stratoline::LocalFolderService> service;
  std::shared_ptr<Treeloom::NCloudRoot> root;
};

}  // namespace qvtest
