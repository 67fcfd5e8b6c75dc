// The task manager: a waiting and a running list under one mutex. Starting takes the limit check, the
// pick and the insertion in one critical section and enters the item's anchor there, so the item cannot
// be deleted before Execute has run; Execute itself runs with no lock held.
#include "treeloom/TaskManager.h"

#include "treeloom/TaskGroup.h"
#include "treeloom/TaskItem.h"

namespace Treeloom {

std::list<TaskItem*> TaskManager::_waiting_tasks;
std::list<TaskItem*> TaskManager::_running_tasks;
int TaskManager::_max_concurrency = 4;
std::mutex TaskManager::_StartNextTaskIfPossibleMutex;

void TaskManager::AddPreparedTaskItem(TaskItem* item) {
  {
    std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
    _waiting_tasks.push_back(item);
    item->_waitingEntries++;
  }
  StartNextTaskIfPossible();
}

TaskItem* TaskManager::PickNextTask() {
  if (_waiting_tasks.empty()) return nullptr;
  TaskItem* item = _waiting_tasks.front();
  _waiting_tasks.pop_front();
  item->_waitingEntries--;
  return item;
}

void TaskManager::StartNextTaskIfPossible() {
  std::shared_ptr<TaskAnchor> anchor;
  TaskItem* item = nullptr;
  {
    std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
    for (;;) {
      if (int(_running_tasks.size()) >= _max_concurrency) return;
      item = PickNextTask();
      if (!item) return;
      anchor = item->Ref().lock();
      if (anchor && anchor->Enter()) break;
    }
    _running_tasks.push_back(item);
  }
  struct Exit {
    TaskAnchor* a;
    ~Exit() { a->Leave(); }
  } exit{anchor.get()};
  item->Execute();
}

void TaskManager::RemoveTaskItem(TaskItem* item) {
  std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
  // The waiting list (every file of a tree) is searched only when the item is still in it.
  _running_tasks.remove(item);
  if (item->_waitingEntries > 0) {
    _waiting_tasks.remove(item);
    item->_waitingEntries = 0;
  }
}

TaskItem* TaskManager::GetFirstStartChildTaskItem(Task* task) {
  std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
  for (TaskItem* item : _running_tasks) {
    for (Task* t = item; t; t = t->parent) {
      if (t == task) return item;
    }
  }
  return nullptr;
}

void TaskManager::set_max_concurrency(int limit) {
  int grew;
  {
    std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
    grew = limit - _max_concurrency;
    _max_concurrency = limit;
  }
  for (int i = 0; i < grew; ++i) StartNextTaskIfPossible();
}

int TaskManager::max_concurrency() {
  std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
  return _max_concurrency;
}

size_t TaskManager::RunningCount() {
  std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
  return _running_tasks.size();
}

size_t TaskManager::WaitingCount() {
  std::lock_guard<std::mutex> lock(_StartNextTaskIfPossibleMutex);
  return _waiting_tasks.size();
}

}  // namespace Treeloom
