// Member names as UTF-8. A header stores its name as bytes in the character set of the system that
// wrote it: UTF-8 from this library and most Unix archivers, the Japanese code page 932 (Shift-JIS)
// from MS-DOS and Windows archivers, Latin-1 from others. A record may name the code page outright.
#pragma once

#include <cstdint>
#include <string>

namespace QvArcLib {

// The stored name (0xFF and '\' separators, as read) as UTF-8 with '/' separators, never empty when
// the stored name is not. A named code page (65001 UTF-8, 932, 1252, 28591, ...) decides first; else
// valid UTF-8 stays as it is; else the writer's system (os_id) chooses code page 932 or Latin-1.
// Bytes that the chosen character set cannot decode are kept as "%XX" escapes, and '%' itself is then
// written "%25", so no two such names give one name and the bytes can be read back from it.
std::string LhaDecodeName(const std::string& stored, uint8_t os_id, uint32_t code_page);

// UTF-16LE text of n bytes as UTF-8; 0xFFFF (the folder separator of the UTF-16 name records) and '\'
// become '/', a lone surrogate U+FFFD.
std::string LhaUtf16ToUtf8(const uint8_t* p, size_t n);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool LhaIsUtf8(const std::string& bytes);

}  // namespace QvArcLib
