// The per-test surroundings of the application tests: every test gets its own HOME, XDG folders and
// TMPDIR below one fresh folder, removed when the test ends, so that no test sees another's settings,
// logs or temporary folders.
#pragma once

#include <QString>

namespace qvtest {

// The fresh folder of the running test ("" outside a test).
QString TestRoot();
// Installs the listener that makes and removes the folders (called once by the test main).
void InstallAppTestEnvironment();

}  // namespace qvtest
