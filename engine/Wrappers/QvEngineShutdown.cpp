// The object interface's engine shutdown: runs every shutdown step the engine's parts have added.
#include "qvengine/QvEngineShutdown.h"

#include "QvLib/QvShutdownSteps.h"

void QvEngineShutdown() { QvLib::QvShutdownEngine(); }
