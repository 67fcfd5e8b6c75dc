// Without the cloud picker, choosing says it is not in this build.
#include "core/cloud/DffFolderPicker.h"

#include "platform/Prompter.h"

namespace quova {
namespace {

class UnavailableFolderPicker final : public DffFolderPicker {
 public:
  void show(const QString& cloudName, const QString&, std::function<void(int, QList<DffPickedFolder>)> done) override {
    Prompter::shared().runAlert({"Quova", QString("Choosing %1 folders is not available in this build.").arg(cloudName), {"OK"}});
    done(0, {});
  }
};

DffFolderPicker* g_picker = nullptr;

}  // namespace

DffFolderPicker& DffFolderPicker::shared() {
  static UnavailableFolderPicker program;
  return g_picker ? *g_picker : program;
}

void DffFolderPicker::setShared(DffFolderPicker* picker) { g_picker = picker; }

}  // namespace quova
