// Decoding of the names and comments stored in Zip headers, and the making safe of member names.
//
// Text with general-purpose flag bit 11 is UTF-8. Text without it is, in principle, in the OEM or ANSI
// code page of the host that wrote it; on this platform both are UTF-8, so such text is read as UTF-8
// when it is well-formed UTF-8. Text that is not (names written by DOS and Windows tools in their OEM
// code page) is read as code page 437, as other Zip readers do; a UTF-8-flagged text with ill-formed
// bytes keeps the well-formed characters and shows each bad byte as U+FFFD.
#pragma once

#include <cstdint>
#include <string>

#include "QvLib/FidString.h"

namespace QvArcLib {

class QvZipHost;

// True when the bytes are well-formed UTF-8 (no surrogates, no over-long forms).
bool ZipIsWellFormedUtf8(const char* bytes, size_t n);

// Decodes header text: UTF-8 when utf8Flag is set or the text is well-formed UTF-8, else code page 437.
std::wstring ZipDecodeText(const char* bytes, size_t n, bool utf8Flag);

// The same into a caller's buffer (replacing its contents), for loops that decode many names.
void ZipDecodeTextInto(const char* bytes, size_t n, bool utf8Flag, std::wstring& out);

// The text as code page 437 (every byte one character).
std::wstring ZipDecodeCp437(const char* bytes, size_t n);

// True when every character is in 1..127.
bool ZipHasOnlyAsciiChars(const QvLib::FidString& text);

// Makes a stored member name safe in place: cuts over-long names, drops drive and server prefixes and
// leading separators, turns backslashes into "/". "." and ".." components stay (extraction decides
// about them). Posts 492 or 495 at level 10 to the host (may be null) when the name had to change.
void ZipCheckFileName(std::wstring& name, QvZipHost* host);

}  // namespace QvArcLib
