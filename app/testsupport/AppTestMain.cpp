// The main of the application's test programs: an offscreen QApplication for the whole run, the
// project's folders in the environment, the program's own desktop folders, and fresh per-test HOME, XDG
// and TMPDIR folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "testsupport/AppTestEnv.h"

// Qt's font and platform set-up keeps a few process-wide allocations until exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\nleak:libQt6Widgets.so\nleak:libglib-2.0.so\n"
         "leak:libdbus-1.so\nleak:libQt6DBus.so\n";
}

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  qvtest::InstallAppTestEnvironment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  qvtest::RemoveAppTestEnvironment();
  return status;
}
