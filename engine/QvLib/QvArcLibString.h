// QvArcLib::QvGetArcLibString: the template of the archive library's message id, which the messages
// render with. The archive framework installs its message table through QvSetArcLibStringLookup; the
// lookup answers the row's UTF-8 text, or null when there is no row. An id without a row (or no
// table) gives an empty string, never a null one, and the call never fails.
#pragma once

#include "QvLib/QvString.h"

namespace QvArcLib {

using QvArcLibStringLookup = const char* (*)(int id);

// Sets the table lookup (null: none) and returns the previous one. Thread-safe.
QvArcLibStringLookup QvSetArcLibStringLookup(QvArcLibStringLookup lookup);

QvLib::QvString QvGetArcLibString(int id);

}  // namespace QvArcLib
