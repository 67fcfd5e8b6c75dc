// The scheduler of prepared task items: first in, first out, at most four running at once. It holds plain
// pointers and owns nothing; an item leaves its lists when it completes. One mutex guards the lists and
// the limit; items are started and callers are called with no lock held.
#pragma once

#include <list>
#include <mutex>

namespace Treeloom {

class Task;
class TaskItem;

class TaskManager {
 public:
  static void AddPreparedTaskItem(TaskItem* item);
  static void StartNextTaskIfPossible();
  static void RemoveTaskItem(TaskItem* item);
  // The first running item that is task or lies below it; null when none.
  static TaskItem* GetFirstStartChildTaskItem(Task* task);
  static void set_max_concurrency(int limit);
  static int max_concurrency();
  static size_t RunningCount();
  static size_t WaitingCount();

 private:
  static TaskItem* PickNextTask();

  static std::list<TaskItem*> _waiting_tasks;
  static std::list<TaskItem*> _running_tasks;
  static int _max_concurrency;
  static std::mutex _StartNextTaskIfPossibleMutex;
};

}  // namespace Treeloom
