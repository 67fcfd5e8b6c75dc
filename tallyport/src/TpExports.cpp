// The shared library: its code is tallyport_core, linked in whole; only the C functions of
// tallyport/tallyport.h are exported (they carry default visibility).
#include "tallyport/tallyport.h"
