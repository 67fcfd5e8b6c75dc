// The table of format classes the factory can create. The format libraries sit above this one, so each
// format registers its constructor here (QvRegisterArchiveFormat) and the factory, the classifier's
// trial loads (Zip, 7z, tar) and the object interface find it by type. The engine's start-up registers
// every format it links; a type without a registered class creates nothing. Thread-safe.
#pragma once

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"

namespace QvArcLib {

class QvArchive;

// Makes the format's archive object on the name (owned by the caller); may throw.
using QvArchiveCreator = QvArchive* (*)(const QvLib::FidString& archiveName);

// Sets the creator of a type (null removes it) and answers the previous one.
QvArchiveCreator QvRegisterArchiveFormat(QvArcType type, QvArchiveCreator creator);
QvArchiveCreator QvArchiveFormatCreator(QvArcType type);

}  // namespace QvArcLib
