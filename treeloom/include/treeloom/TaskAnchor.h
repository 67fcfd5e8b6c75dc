// How answers that arrive late find out whether their task still exists. Every task owns one anchor;
// handlers hold it weakly and enter the task through it. A task's destructor retires its anchor first:
// later entries fail, and the destructor waits until handlers running on other threads have left (a
// handler on the destroying thread itself, such as an owner that deletes the task in its completion
// callback, is not waited for; such a handler touches nothing of the task afterwards). So an owner must
// not delete a task on a thread that an alert callback of that task is waiting for.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Treeloom {

class Task;

class TaskAnchor {
 public:
  explicit TaskAnchor(Task* task) : _task(task) {}

  // The task, entered by the calling thread, or null when it is gone.
  Task* Enter();
  void Leave();
  bool Alive();
  void Retire();

 private:
  std::mutex _m;
  std::condition_variable _cv;
  Task* _task;
  std::vector<std::thread::id> _inside;
};

using TaskRef = std::weak_ptr<TaskAnchor>;

// Runs f(task) when the task still exists; the anchor stays alive for the whole call.
template <class T, class F>
void WithTask(const TaskRef& ref, F&& f) {
  std::shared_ptr<TaskAnchor> anchor = ref.lock();
  if (!anchor) return;
  Task* task = anchor->Enter();
  if (!task) return;
  struct Exit {
    TaskAnchor* a;
    ~Exit() { a->Leave(); }
  } exit{anchor.get()};
  f(static_cast<T*>(task));
}

}  // namespace Treeloom
