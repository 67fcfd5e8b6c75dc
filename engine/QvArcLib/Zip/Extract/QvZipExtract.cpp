// Extract and test entry points: option conversion and the run.
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

#include <string>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace QvArcLib {

bool QvZipRunExtractor(QvZipFile& zip, const QvExtractSettings& settings, QvLib::QvErrorInfo& error) {
  try {
    QvExtractor extractor(zip, settings);
    return extractor.Run(error);
  } catch (const std::bad_alloc&) {
    error = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    error = QvLib::QvErrorInfo(e);
  } catch (...) {
    error = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
  }
  return false;
}

bool QvZipExtractFiles(QvZipFile& zip, const QvArcExtractOptions& options, QvLib::QvErrorInfo& error) {
  QvExtractSettings s;
  QvLib::FidString to = options.ExtractTo();
  if (to.HasValue()) s.targetFolder = to.Utf8();
  s.password = options.EncryptionPassword();
  s.noPath = options.NoPath();
  s.overwriteAll = options.OverwriteAll();
  s.overwriteNone = options.OverwriteNone();
  s.singleThreaded = options.InMemoryExtraction();
  s.inMemory = options.InMemoryExtraction();
  s.console = options.CFlag();
  s.caseInsensitive = options.CaseInsensitive();
  s.processAll = options.ProcessAllFiles() || options.IncludeFileCount() == 0;
  for (int i = 0; i < options.IncludeFileCount(); ++i) {
    QvExtractFile f;
    if (options.GetIncludeFile(i, f)) s.includes.push_back(f.name);
  }
  for (int i = 0; i < options.ExcludeFileCount(); ++i) {
    QvLib::FidString n;
    if (options.GetExcludeFile(i, n)) s.excludes.push_back(n);
  }
  return QvZipRunExtractor(zip, s, error);
}

bool QvZipTestFiles(QvZipFile& zip, const QvArcTestOptions& options, QvLib::QvErrorInfo& error) {
  QvExtractSettings s;
  s.testing = true;
  s.password = options.EncryptionPassword();
  return QvZipRunExtractor(zip, s, error);
}

bool QvZipFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipExtractFiles(*this, options, err);
}

bool QvZipFile::TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipTestFiles(*this, options, err);
}

}  // namespace QvArcLib
