// Wide strings crossing the module boundary: the module frees what it is handed with its own string
// allocator, which keeps a 32-bit byte length in front of the characters and releases with free().
// Qv7zAllocString makes a string the module can free; Qv7zFreeString releases one it handed out, and
// Qv7zClearProp empties a property value (freeing its string).
#pragma once

#include <string>

#include "QvArcLib/7z/Qv7zInterfaces.h"

namespace QvArcLib {

wchar_t* Qv7zAllocString(const std::wstring& text);
void Qv7zFreeString(wchar_t* text);
void Qv7zClearProp(Qv7zPropVariant& value);

}  // namespace QvArcLib
