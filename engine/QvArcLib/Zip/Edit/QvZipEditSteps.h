// The steps that every edit of a loaded Zip archive (comments, renaming, splitting, encryption) takes
// around the copy of its members: the archive file must exist, its central directory must be fully
// loaded and current, its end records must agree with the members, it must be a one-part archive, and
// a pass over all local headers reads each member's real local header (name, extra fields) so that a
// raw copy knows its size and a rewritten header keeps its extra fields. After a successful edit the
// archive is loaded again from the new file, so offsets, comments and names are those on disk.
//
// Every failure is a thrown QvLib::QvError; ZipEditRun turns it into the operation's error record,
// closes the archive's input and unloads the archive when the level is above 10.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

class QvZipEntry;
class QvZipFile;

// A message of the archive table with string parameters.
QvLib::QvMsg ZipEditMsg(int id, std::initializer_list<std::string> params = {});
void ZipEditPost(QvZipFile& a, int id, QvLib::QvErrorLevel level, std::initializer_list<std::string> params = {});

// The archive file exists (387 at level 40 and code 15 otherwise).
void ZipEditRequireFile(QvZipFile& a);
// Loads the whole central directory unless it is loaded and current (377 and the load's error).
void ZipEditEnsureFullyLoaded(QvZipFile& a);
// Member count against the end record (409, code 25) and the Zip64 disk fields (410 warnings).
void ZipEditCheckEndRecords(QvZipFile& a);
// A multi-part archive: 479 and code 2.
void ZipEditEnsureSinglePart(QvZipFile& a);
// Opens the span input (code 15) and reads and checks every member's local header.
void ZipEditReadLocalHeaders(QvZipFile& a);
// All four above, in order, as every edit begins.
void ZipEditPrepare(QvZipFile& a);

// The size of the member's local header as stored (after the local-header pass), else from the entry.
int64_t ZipEditOldHeaderSize(const QvZipEntry& e);

// Loads the archive again (all members); false with the load's error when that fails.
bool ZipEditReload(QvZipFile& a, QvLib::QvErrorInfo& err);

// Runs an edit under the failure rule of archive operations; on a failure the archive's input is
// closed and, above level 10, the archive is unloaded.
bool ZipEditRun(QvZipFile& a, QvLib::QvErrorInfo& err, const std::function<bool()>& body);

// The folder of a path ("." when it has none).
std::string ZipEditFolderOf(const std::string& path);


class QvSpanOutput;

// Copies every member raw (ZipCopy) from the archive's file into out, with progress over the total
// compressed size (to 99 percent). A warning (level 10 or below) of one member is passed over.
void ZipEditCopyAllMembers(QvZipFile& a, QvSpanOutput& out, const QvZip64Settings& s);

// The archive's comment as the end record holds it, in UTF-8.
std::string ZipEditArchiveComment(const QvZipFile& a);

}  // namespace QvArcLib
