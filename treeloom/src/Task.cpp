// The task base: callbacks, flags, the anchor and the alert helper.
#include "treeloom/Task.h"

namespace Treeloom {

Task::Task(TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert)
    : progressCallback(std::move(progress)),
      completionCallback(std::move(completion)),
      alertCallback(std::move(alert)),
      _anchor(std::make_shared<TaskAnchor>(this)) {}

Task::~Task() { Retire(); }

std::string Task::OperatingItemName() { return std::string(); }

TaskAlertResponse Task::Alert(TaskErrorCode code, std::vector<std::string>* messages) {
  if (!alertCallback) return kTaskAlertStop;
  return alertCallback(this, code, messages);
}

}  // namespace Treeloom
