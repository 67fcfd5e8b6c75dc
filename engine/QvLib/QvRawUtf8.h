// Wide text to UTF-8 one character value at a time, each value coded as it stands (surrogates and
// values past U+10FFFF included, nothing replaced), as the archive readers name files on disk. Text
// that must come out well-formed goes through UTFConvert::WideToUtf8 instead.
#pragma once

#include <string>

namespace QvLib {

std::string QvRawUtf8(const std::wstring& text);

}  // namespace QvLib
