// The shared engine library. Its code lives in the static libraries of the folders beside this file,
// linked in whole; this unit only gives the library a version symbol of its own.
#include "qvengine/QvExport.h"

extern "C" QV_EXPORT const char* QvEngineVersion() { return "0.1"; }
