// The download window is parented to the owner, so it lives as long as the results window; a download
// still under way when the window was closed is cancelled, and its late answer dropped.
#include "dff/widgets/DffPreview.h"

#include <QFileInfo>
#include <QPointer>

#include "cloud/QXPickerItem.h"
#include "cloud/download/QXDownloadProgressWindowController.h"
#include "dff/QXDuplicateFileFinderOperation.h"
#include "platform/Prompter.h"
#include "shell/TemporaryFolders.h"

namespace quova::DffPreview {

void prepare(const DffItemPtr& item, QWidget* owner, std::function<void()> ready, std::function<void()> gaveUp) {
  if (!item->isCloudFile) {
    item->previewPath = item->filePath;
    return ready();
  }
  if (!item->previewPath.isEmpty() && QFileInfo::exists(item->previewPath)) return ready();
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvDFFP.XXXXXX");
  if (folder.isEmpty()) {
    Prompter::shared().runAlert({"Quova", "The preview could not be prepared: there is no temporary folder.", {"OK"}});
    return gaveUp();
  }
  QXDownloadProgressWindowController* window = nullptr;
  QString name;
  if (item->cloudEntry) {
    name = QString::fromStdString(item->cloudEntry->name());
    window = new QXDownloadProgressWindowController({QXPickerItem(item->cloudEntry, item->cloudService)}, folder, owner);
  } else {
    name = item->recordValue("cloudFileDisplayName").section('/', -1);
    const DffRunHost host = DffRunHost::shared();
    window = new QXDownloadProgressWindowController(
        item->cloudFileInfo, folder,
        [host](const CloudFileRecord& r) { return host.serviceFor ? host.serviceFor(r) : nullptr; }, owner);
  }
  struct State {
    bool answered = false;
    bool abandoned = false;
  };
  auto state = std::make_shared<State>();
  std::weak_ptr<QXDFFItem> weak = item;
  window->downloadWithCompletionBlock([state, weak, folder, name, ready](const QString&) {
    if (state->abandoned) return;
    state->answered = true;
    if (auto i = weak.lock()) i->previewPath = folder + "/" + name;
    if (ready) ready();
  });
  if (state->answered) return;
  QPointer<QXDownloadProgressWindowController> alive(window);
  Prompter::shared().runDialog(window);
  if (state->answered) return;
  state->abandoned = true;
  if (alive) alive->cancelAction();
  if (gaveUp) gaveUp();
}

}  // namespace quova::DffPreview
