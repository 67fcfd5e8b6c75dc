// The shared name and file helpers of extraction: the target name of a member, wildcard matching of
// member names ("*" and "?" match any character, separators included), the last component of a name,
// the parent-reference and link-target checks, the masking of modes read from an archive, and setting
// a written file's time and attributes.
#pragma once

#include <sys/types.h>

#include "QvLib/FidString.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

// The member name loses its first strip characters and its leading separators (with noPath: all but
// its last component); the folder argument becomes the resolved folder (ShrResolvedFolder) + "/" +
// name. The member's own ".." is not resolved here.
void ShrCreateTargetFilename(QvLib::FidString& memberName, bool noPath, QvLib::FidString& targetFolder,
                             unsigned long strip);
bool ShrIsPatternMatch(const QvLib::FidString& name, const QvLib::FidString& pattern, bool ignoreCase);
bool ShrIsPatternMatch2(const QvLib::FidString& pattern, const QvLib::FidString& name, bool ignoreCase);
bool ShrSetFileTime(const QvLib::FidString& path, const QvLib::QvTimeStamp& stamp);
// Sets the access and modification time of an open file to seconds since 1970 UTC.
bool ShrSetOpenFileTime(int fd, long long utcSeconds);
// The same for a path; a link at the path gets the time itself, never its target.
bool ShrSetPathTime(const QvLib::FidString& path, long long utcSeconds);
bool ShrSetFileAttributes(const QvLib::FidString& path, const QvLib::QvFileAttributes& attributes,
                          bool restoreHRS, bool setArchive);
QvLib::FidString ShrGetSimpleName(const QvLib::FidString& name);
bool ShrGetPolicySetting(const QvLib::QvString& key, QvLib::QvString& value);  // always false

// True when a folder component of the path consists of two or more dots only ("..", "...").
bool ShrHasParentReference(const QvLib::FidString& path);
// The same for an extraction target: when it is the last target ShrCreateTargetFilename made on this
// thread, only its member's part is looked at; any other path is looked at whole.
bool ShrHasParentReferenceInMember(const QvLib::FidString& target);
// The member's part of such a target (the target itself when it is not the last one made).
QvLib::FidString ShrMemberPartOf(const QvLib::FidString& target);
// A destination folder with "." or ".." components as the kernel reaches it (absolute, through
// realpath as far as it exists); any other folder unchanged.
QvLib::FidString ShrResolvedFolder(const QvLib::FidString& folder);
// True when a link stored at linkPath (relative to the extraction folder) with this target would point
// outside the extraction folder: an absolute target, or one that climbs above the folder with "..".
bool ShrLinkTargetEscapes(const QvLib::FidString& linkPath, const QvLib::FidString& linkTarget);
// A POSIX mode read from an archive, made safe: permission bits only (no setuid, setgid or sticky);
// a folder always keeps owner read, write and search.
mode_t ShrMaskArchiveMode(unsigned long mode, bool folder);
// Applies a masked mode to a file or folder that is not a link; false on failure or for a link.
bool ShrSetArchiveMode(const QvLib::FidString& path, unsigned long mode, bool folder);

}  // namespace QvArcLib
