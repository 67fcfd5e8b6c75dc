// Wide text as the archive readers take it from their sources. QvRawUtf8 turns it into UTF-8 one
// character value at a time, each value coded as it stands (values past U+10FFFF and a surrogate with no
// partner included, nothing replaced), as the readers name files on disk; a high surrogate followed by a
// low one is the one character they stand for. QvJoinSurrogates makes a name that came as UTF-16 code
// units (one unit a wchar_t) into characters: each pair becomes its character, and a surrogate with no
// partner becomes U+FFFD and is reported. Text that must come out well-formed goes through
// UTFConvert::WideToUtf8 instead.
#pragma once

#include <string>

namespace QvLib {

std::string QvRawUtf8(const std::wstring& text);

// The text with its surrogate pairs joined; *unpaired (when given) tells whether a lone one was replaced.
std::wstring QvJoinSurrogates(const std::wstring& text, bool* unpaired = nullptr);

}  // namespace QvLib
