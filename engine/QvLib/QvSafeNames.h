// Member names from archive headers are outside input. QvMakeFileidSecure turns one into a relative
// name that stays below the extraction folder (drive, server and share and leading separators go) and
// refuses, leaving the name unchanged, a name with a dot-dot component or a NUL; QvHasDotDotPath
// answers whether a name climbs out of its folder. Readers turn backslashes into slashes first where
// their format may carry them.
#pragma once

#include "QvLib/FidString.h"

namespace QvLib {

bool QvIsAllDots(const FidString& text);
bool QvIsDotDots(const FidString& text);
bool QvHasDotDotPath(const FidString& name);
bool QvMakeFileidSecure(FidString& name);
bool QvFileidIsSecure(const FidString& name);

}  // namespace QvLib
