// The window is made fresh for each makeWindowControllers.
#include "testsupport/doubles/StandInWindowArchive.h"

#include "testsupport/doubles/StandInArchiveWindow.h"

namespace quova {

QWidget* StandInWindowArchive::makeWindow() { return new StandInArchiveWindow(this); }

}  // namespace quova
