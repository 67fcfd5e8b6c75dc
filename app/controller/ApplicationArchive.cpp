// The window is made here, above the archive documents and the windows; the document frames, shows
// and loads it. The menus come from the running delegate (none in a test without one). The window's
// cloud support composes a cloud's link mail after a sign-in through the program's link commands.
#include "controller/ApplicationArchive.h"

#include <QPointer>

#include "cloud/CloudNames.h"
#include "controller/AppMenuActions.h"
#include "controller/ArchiveLinkShares.h"
#include "controller/ArchiveWindowServices.h"
#include "controller/QXAppDelegate.h"
#include "window/ArchiveCloudService.h"
#include "window/QXZipArchiveViewController.h"
#include "window/widgets/QXZipArchiveWindow.h"

namespace quova {

QWidget* ApplicationArchive::makeWindow() {
  auto* window = new QXZipArchiveWindow(this, std::make_shared<ArchiveWindowServices>(this));
  if (QXAppDelegate* delegate = QXAppDelegate::instance()) delegate->menuActions()->installMenuBar(window);
  if (QXZipArchiveViewController* vc = window->archiveViewController()) {
    QPointer<QXZipArchiveViewController> guard(vc);
    // The command without an account: the cloud's only one, or the menu of its accounts.
    vc->cloudService().composeMailAndInsertTheLinkUsing = [guard](const QString& cloudName) {
      if (guard)
        ArchiveLinkShares::perform(guard, "composeMailAndInsertTheLinkUsing" + CloudNames::commandForm(cloudName) + ":");
    };
  }
  return window;
}

}  // namespace quova
