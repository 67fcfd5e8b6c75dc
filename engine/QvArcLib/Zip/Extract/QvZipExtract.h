// Extract and test entry points of a loaded Zip archive, and the core of the one-call unzip: each
// turns the format-neutral options into the settings of one QvExtractor run.
#pragma once

#include "QvLib/QvError.h"

namespace QvArcLib {

class QvZipFile;
class QvArcExtractOptions;
class QvArcTestOptions;
struct QvExtractSettings;

bool QvZipExtractFiles(QvZipFile& zip, const QvArcExtractOptions& options, QvLib::QvErrorInfo& error);
bool QvZipTestFiles(QvZipFile& zip, const QvArcTestOptions& options, QvLib::QvErrorInfo& error);
bool QvZipRunExtractor(QvZipFile& zip, const QvExtractSettings& settings, QvLib::QvErrorInfo& error);


}  // namespace QvArcLib
