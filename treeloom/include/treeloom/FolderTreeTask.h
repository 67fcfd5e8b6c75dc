// What the folder tree tasks (download and upload) share around their one-level preparation: it ends
// exactly once, running its continuation then (which may complete the group and so delete it); a cancel
// while preparing ends it at once, and the handlers of late answers check Preparing() first. A service
// that is missing or signed out is alerted (2010); a retry prepares again from the task runner.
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

  std::mutex _m;
  std::function<void()> _next;
  bool _preparing = false;
};

}  // namespace Treeloom
