// UnzipFiles: extracts every member of a Zip archive straight into one folder (stored paths dropped),
// with no delegate, so every prompt takes the engine's default answer.
#pragma once

#include "qvengine/QvExport.h"

// True when the extraction succeeded; false when archive is not a Zip archive the engine can open,
// either argument is null, or the extraction failed.
extern "C" QV_EXPORT bool UnzipFiles(const wchar_t* archive, const wchar_t* folder);
