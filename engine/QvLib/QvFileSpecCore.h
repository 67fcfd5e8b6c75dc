// The text rules of file specs on plain wide strings: taking a path apart into drive, folder, name and
// extension, putting it together again, matching one part against a wildcard pattern, and the member-
// name safety checks. Fileid and the safe-name functions wrap these for FidString; the fuzzer drives
// them directly.
//
// A drive is "C:" or a server and share name (two backslashes, server, backslash, share); slashes never
// introduce a server. The extension is what follows the last dot of the last component. Name and
// extension hold at most 256 characters; under policy 1 the whole text and the folder at most 1024.
#pragma once

#include <string>
#include <string_view>

namespace QvLib {

struct QvSpecParts {
  std::wstring drive;
  std::wstring path;
  std::wstring name;
  std::wstring ext;
  bool dot = false;
};

constexpr size_t kQvMaxNamePart = 256;
constexpr size_t kQvMaxLongPath = 1024;

inline bool QvIsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool QvSpecIsQuoted(std::wstring_view text);
// The text without one pair of surrounding double quotes (and the blanks outside them).
std::wstring QvSpecUnquoted(std::wstring_view text);

bool QvSpecValidDrive(std::wstring_view drive);
bool QvSpecValidPath(std::wstring_view path, int policy);
bool QvSpecValidName(std::wstring_view name);
bool QvSpecValidExt(std::wstring_view ext);

// Takes a spec apart (quotes removed first); false when a part breaks its limits.
bool QvSpecParse(std::wstring_view full, int policy, QvSpecParts& out);
// Puts the parts together; false when a part or the whole breaks its limits.
bool QvSpecBuild(const QvSpecParts& parts, int policy, std::wstring& full);
// Name plus "." (when dot is set or ext is not empty) plus ext.
std::wstring QvSpecNameExt(const QvSpecParts& parts);
// Length of the drive at the start of a text (0 when there is none), as the parser takes it.
size_t QvSpecDriveLength(std::wstring_view text);

// One text against one pattern: "*" any run, "?" one character or none at the end of the text,
// letters compared after upper-case mapping. Linear time.
bool QvSpecMatchPart(std::wstring_view pattern, std::wstring_view text);

// File-name equality: same length, letters equal ignoring case, "/" equal to "\".
bool QvSpecNamesEqual(std::wstring_view a, std::wstring_view b);

// A component of two or more dots only.
bool QvSpecIsDotDots(std::wstring_view component);
// True when a component after the drive consists of dots only and is at least two long.
bool QvSpecHasDotDotPath(std::wstring_view name);
// Rewrites a member name into a relative name below its folder; false (name unchanged) when it has a
// dot-dot component, holds a NUL, or would otherwise still climb out or be absolute.
bool QvSpecMakeSecure(std::wstring& name);

}  // namespace QvLib
