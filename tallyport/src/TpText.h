// Wide-text helpers of the analytics library: UTF-8 conversion, the one splitting rule used for event
// data, and bounded copies into the record's fixed fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "TpExported.h"

namespace Tallyport {

// Decodes UTF-8; false for invalid input (the text is then left empty).
bool Utf8ToWide(const std::string& bytes, std::wstring& out);
TP_EXPORTED std::wstring utf8_2_ws(const std::string& bytes);
std::string WideToUtf8(const std::wstring& text);

// Skips leading characters that occur in the delimiter, cuts at each whole delimiter, drops empty pieces.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiter);

// Copies text into a field of `width` characters (terminator included), cutting a longer text.
void CopyField(wchar_t* field, std::size_t width, const wchar_t* text);
void CopyField(wchar_t* field, std::size_t width, const std::wstring& text);

// Joins a name to a path with one "/" between them.
TP_EXPORTED void AppendPath(std::wstring& path, const std::wstring& name);

}  // namespace Tallyport
