// The per-test surroundings of the application tests: every test gets its own HOME, XDG folders and
// TMPDIR below one fresh folder, removed when the test ends, so that no test sees another's settings,
// logs or temporary folders. The program's XDG_DATA_DIRS and XDG_CONFIG_DIRS show none of the machine's
// desktop entries or MIME defaults (only its MIME database and icon themes), and it reaches no session
// bus but one it was started on for its tests (QV_TEST_SESSION_BUS=1).
#pragma once

#include <QString>

namespace qvtest {

// The fresh folder of the running test ("" outside a test).
QString TestRoot();
// Makes the program's own XDG_DATA_DIRS and XDG_CONFIG_DIRS and installs the listener that makes and
// removes the per-test folders (called once by the test main, before the application object).
void InstallAppTestEnvironment();
// Removes the program's folders after the last test.
void RemoveAppTestEnvironment();

}  // namespace qvtest
