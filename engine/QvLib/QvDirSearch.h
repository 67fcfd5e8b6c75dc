// Folder enumeration behind the Win32-style directory search.
//
// A search pattern is a folder part, taken literally, and a last component with the wildcards "*" and
// "?". The folder is read (opendir/readdir) and only the last component is matched, so folders named
// "Photos [2020]" or holding "*", "?" or "\" list their files, and brackets and backslashes in a name
// are ordinary characters. Matching is case-sensitive, as the local file system is, and "?" takes one
// UTF-8 character. As with the system glob, a name beginning with "." is matched only by a pattern
// that begins with "."; a second pass with "." put before the pattern brings those names after the
// others. Each pass is sorted by byte order. A pattern without wildcards names one entry and is
// answered by a status query, not by reading the folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QvLib {

// True when name matches pattern ("*" any run, "?" one character, everything else itself).
bool QvWildcardMatch(std::string_view pattern, std::string_view name);

// True when the text holds "*" or "?".
bool QvHasWildcards(std::string_view text);

// Every path that the pattern matches, in search order: the folder part as given followed by the name.
// The "." and ".." entries come with a folder part only. False when the folder cannot be read.
bool QvCollectMatches(const std::string& utf8_pattern, std::vector<std::string>& out);

}  // namespace QvLib
