// Path and wildcard helpers of the LHA file lists: root prefixes, the relative '/'-separated form of a
// path, trailing separators, the wildcard matcher, and the orders of list entries.
//
// Paths are UTF-8 byte strings; '/' and '\' both separate. Wildcards match case-insensitively (ASCII),
// while names are compared byte for byte: two files whose names differ only in case are two members.
#pragma once

#include <string>

namespace QvArcLib {

// Length of the root prefix: a UNC "//server/share/", a drive "C:", and the separators after them.
size_t skip_drive_unc(const std::string& path);
// The relative, '/'-separated form: no root, no "." components, ".." removes the component before it,
// trailing dots of a component dropped (one kept after a '*' or '?' component at the end).
std::string normalize_path(const std::string& path);
bool strip_trail_slash(std::string& path);
bool add_trail_slash(std::string& path);
// 1 match, 0 mismatch, 2 no later split can match.
int recmatch(const char* pattern, const char* name);
// Whether name matches pattern; with dot_flag a name whose last component has no '.' is matched as if
// it ended in one ("*.*" then matches "README").
bool w32patmatch(const std::string& pattern, const std::string& name, bool dot_flag);
// Case-insensitive difference of the first n characters (n < 0: whole strings).
int string_compare_n(const std::string& a, const std::string& b, long n);
inline int string_compare(const std::string& a, const std::string& b) { return string_compare_n(a, b, -1); }
// The order of stored names: case-insensitive, the exact bytes breaking ties.
int name_order(const std::string& a, const std::string& b);
// Whether one path equals the other or contains it as a folder.
bool altpath_compare(const std::string& a, const std::string& b);
inline bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace QvArcLib
