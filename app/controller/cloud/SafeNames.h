// The safe path components live with the cloud items, below the window that also uses them.
#pragma once

#include "cloud/SafeNames.h"
