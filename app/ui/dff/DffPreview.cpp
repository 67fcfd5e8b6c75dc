// The download window is parented to the owner, so it lives as long as the results window; a download
// still under way when the window was closed is cancelled, and its late answer dropped. The preview is
// the file the download left in its fresh folder, never a path made from the record's names: a stored
// display name may be out of date or hostile ("..").
#include "ui/dff/DffPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXPickerItem.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "platform/Prompter.h"
#include "ui/download/QXDownloadProgressWindowController.h"

namespace quova::DffPreview {

namespace {

// The one file a finished download left in its folder ("" unless there is exactly one).
QString downloadedFile(const QString& folder) {
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  return files.size() == 1 ? files.first().absoluteFilePath() : QString();
}

}  // namespace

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
  if (item->cloudEntry) {
    window = new QXDownloadProgressWindowController({PickerItemRef(item->cloudEntry, item->cloudService)}, folder, owner);
  } else {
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
  window->downloadWithCompletionBlock([state, weak, folder, ready, gaveUp](const QString& error) {
    if (state->abandoned) return;
    state->answered = true;
    const QString file = error.isEmpty() ? downloadedFile(folder) : QString();
    if (file.isEmpty()) {
      const QString why = error.isEmpty() ? QStringLiteral("The file did not arrive.") : error;
      Prompter::shared().runAlert({"Quova", "The preview could not be prepared.\n" + why, {"OK"}});
      if (gaveUp) gaveUp();
      return;
    }
    if (auto i = weak.lock()) i->previewPath = file;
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
