// The end of the engine's threads. The engine keeps some threads between operations (idle node
// threads of its pipes); they are also ended when the process exits normally, but a program that
// wants them gone at a point of its own choosing (the end of main, before its own teardown) calls this.
#pragma once

#include "qvengine/QvExport.h"

// Ends and joins every thread the engine keeps between operations. Call it once no archive work is
// running: work still running is interrupted (it fails as a cancelled operation does) and waited for
// a few seconds. The engine stays usable: a later operation starts new threads. Thread-safe.
QV_EXPORT void QvEngineShutdown();
