// Test helpers for asynchronous calls: a fresh temporary folder per test (the shared qvtest::TempDir),
// file helpers, waiting for a condition, and Await, which turns one callback call into a value and fails the test when the callback
// runs twice or not at all.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "testsupport/QvTestFiles.h"

namespace qvtest {

using namespace std::chrono_literals;

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// start(callback) must lead to exactly one call of callback.
template <class... A, class F>
std::tuple<std::decay_t<A>...> Await(F start, std::chrono::milliseconds limit = 10s) {
  using Tuple = std::tuple<std::decay_t<A>...>;
  auto promise = std::make_shared<std::promise<Tuple>>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto future = promise->get_future();
  start(std::function<void(A...)>([promise, calls](A... args) {
    if (calls->fetch_add(1) == 0) {
      promise->set_value(Tuple(args...));
    } else {
      ADD_FAILURE() << "callback called more than once";
    }
  }));
  if (future.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "callback never called";
    return Tuple();
  }
  return future.get();
}

}  // namespace qvtest
