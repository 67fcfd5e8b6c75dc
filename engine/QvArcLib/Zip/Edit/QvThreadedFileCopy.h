// QvThreadedFileCopy: copies one file to another through a pipe (file source, progress tracker, file
// target), so that the copy reports its messages and progress through an archive callback and stops
// when the callback asks to abort, like any archive operation. A failed or aborted copy leaves no
// target file. QvCreateZipFileArchiveInstance makes a Zip archive object on a name without the factory.
#pragma once

#include "QvLib/FidString.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

class QvArcCallback;
class QvZipFile;

// False with the error: 26 (an empty name or no callback), 28 (no source file), 15 (the source cannot
// be opened), 7 (the target cannot be opened), 236 (source and target name one file), 8 (aborted), or
// the pipe's failure.
bool QvThreadedFileCopy(const QvLib::FidString& source, const QvLib::FidString& target, QvLib::QvErrorInfo& error,
                        QvArcCallback* callback);

// A new Zip archive object on name, owned by the caller.
QvZipFile* QvCreateZipFileArchiveInstance(const QvLib::FidString& name);

}  // namespace QvArcLib
