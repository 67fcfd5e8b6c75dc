// What the folder tree tasks (download and upload) share around their one-level preparation: it ends
// exactly once, running its continuation then (which may complete the group and so delete it); a cancel
// while preparing ends it at once, and the handlers of late answers check Preparing() first. A service
// that is missing or signed out is alerted (2010); a retry prepares again from the task runner. A sub-task
// that moves the whole tree in one request can hand it back for a late step, which makes the sub-tasks
// one by one after all and starts them itself.
#pragma once

#include <functional>
#include <mutex>

#include "treeloom/TaskGroup.h"

namespace Treeloom {

class FolderTreeTask : public TaskGroup {
 public:
  using TaskGroup::TaskGroup;

  // A cancel while preparing ends the preparation at once; later answers are dropped.
  void _mCancel() override;

 protected:
  // Starts a preparation that continues with next; false when the task is cancelled (the preparation
  // has then ended).
  bool BeginPreparation(std::function<void()> next);
  void EndPreparation(int32_t result);
  // True while the preparation has not ended.
  bool Preparing();
  // False when the service is not signed in: the alert is shown and a retry scheduled or the
  // preparation ended.
  bool CheckSignedIn(bool signedIn);

  // A late step for the sub-task from, which stays open until done runs: once the step's sub-tasks are
  // started, or the step failed (the group's result then tells why).
  void BeginLateStep(Task* from, std::function<void()> done);
  // True while the preparation or a late step has not ended.
  bool Stepping();
  bool Late();
  // Ends the preparation, or the late step (starting the sub-tasks it made).
  void EndStep(int32_t result);

  std::mutex _m;
  std::function<void()> _next;
  bool _preparing = false;
  bool _late = false;
  Task* _lateFrom = nullptr;
  std::function<void()> _lateDone;
};

}  // namespace Treeloom
