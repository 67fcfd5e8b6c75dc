// Anchors of tasks: entering, leaving and retiring (see TaskAnchor.h).
#include "treeloom/TaskAnchor.h"

#include <algorithm>

namespace Treeloom {

Task* TaskAnchor::Enter() {
  std::lock_guard<std::mutex> lock(_m);
  if (!_task) return nullptr;
  _inside.push_back(std::this_thread::get_id());
  return _task;
}

void TaskAnchor::Leave() {
  {
    std::lock_guard<std::mutex> lock(_m);
    auto it = std::find(_inside.begin(), _inside.end(), std::this_thread::get_id());
    if (it != _inside.end()) _inside.erase(it);
  }
  _cv.notify_all();
}

bool TaskAnchor::Alive() {
  std::lock_guard<std::mutex> lock(_m);
  return _task != nullptr;
}

void TaskAnchor::Retire() {
  std::unique_lock<std::mutex> lock(_m);
  _task = nullptr;
  auto me = std::this_thread::get_id();
  _cv.wait(lock, [&] { return std::all_of(_inside.begin(), _inside.end(), [&](auto id) { return id == me; }); });
}

}  // namespace Treeloom
