// The window is made here, above the archive documents and the windows; the document frames, shows
// and loads it. The menus come from the running delegate (none in a test without one). The window's
// cloud support composes a cloud's link mail after a sign-in through the program's link commands.
#include "program/controller/ApplicationArchive.h"

#include <QPointer>

#include "core/cloud/CloudNames.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/QXZipArchiveViewController.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/ArchiveLinkShares.h"
#include "program/controller/ProgramWindowHost.h"
#include "program/controller/QXAppDelegate.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace quova {

QWidget* ApplicationArchive::makeWindow() {
  auto* window = new QXZipArchiveWindow(this, std::make_shared<ProgramWindowHost>(this));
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
