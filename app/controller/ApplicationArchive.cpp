// The window is made here, above the archive documents and the windows; the document frames, shows
// and loads it. The menus come from the running delegate (none in a test without one).
#include "controller/ApplicationArchive.h"

#include "controller/AppMenuActions.h"
#include "controller/ArchiveWindowServices.h"
#include "controller/QXAppDelegate.h"
#include "window/widgets/QXZipArchiveWindow.h"

namespace quova {

QWidget* ApplicationArchive::makeWindow() {
  auto* window = new QXZipArchiveWindow(this, std::make_shared<ArchiveWindowServices>(this));
  if (QXAppDelegate* delegate = QXAppDelegate::instance()) delegate->menuActions()->installMenuBar(window);
  return window;
}

}  // namespace quova
