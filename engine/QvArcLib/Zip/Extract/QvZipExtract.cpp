// Extract, test and password-check entry points: option conversion and the run. The plain test is the
// extended test of every member; the password check tests the members the caller's extract options
// select, with the test options' password.
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

#include <string>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

namespace {

const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipTest";

// Option 1 tests, option 2 tests with the record report; any other value is a caller's fault.
bool TestDetails(QvTestOption option) {
  if (option != 1 && option != 2) QvLib::QvAssertFailed(kUnit, __LINE__);
  return option == 2;
}

// A template so that the extract options and the extended test options, which offer the same
// getters, fill the rules in the same way. It leaves noPath alone: callers whose options carry
// that setting assign it themselves after this call.
template <typename Options>
void CopySelection(const Options& options, QvZipSelectionRules& rules) {
  rules.processAll = options.ProcessAllFiles();
  rules.matchEntire = options.MatchEntireFilespec();
  rules.caseInsensitive = options.CaseInsensitive();
  // The getter answers whether it filled the entry, so an index it refuses is skipped and no empty
  // rule gets into the list. The exclude loop works the same way.
  for (int i = 0; i < options.IncludeFileCount(); ++i) {
    QvExtractFile f;
    if (options.GetIncludeFile(i, f)) rules.includes.push_back(f);
  }
  for (int i = 0; i < options.ExcludeFileCount(); ++i) {
    QvLib::FidString n;
    if (options.GetExcludeFile(i, n)) rules.excludes.push_back(n);
  }
}

}  // namespace

// The common end of the extract, test and password-check paths. The extractor is built inside the
// try block, so a failure in its constructor is turned into an error and a false result just like
// one in Run.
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
  // Without a named folder, targetFolder keeps the default of the settings struct.
  QvLib::FidString to = options.ExtractTo();
  // The folder the user named, with its own "." and ".." resolved as the kernel takes them.
  if (to.HasValue()) s.targetFolder = ShrResolvedFolder(to).Utf8();
  s.password = options.EncryptionPassword();
  s.noPath = options.NoPath();
  s.overwriteAll = options.OverwriteAll();
  s.overwriteNone = options.OverwriteNone();
  // In-memory extraction switches on two settings from the one option: the single-threaded run and
  // the in-memory output.
  s.singleThreaded = options.InMemoryExtraction();
  s.inMemory = options.InMemoryExtraction();
  s.console = options.CFlag();
  s.fileListOnly = options.FileListOnly();
  s.onlyNewer = options.OnlyNewer();
  s.update = options.Update();
  s.lowercaseNames = options.LowercaseNames();
  s.convertSpaces = options.ConvertSpaces();
  s.useExtendedTimes = options.UseExtendedTimes();
  s.jpegMetadata = options.JpegMetadata();
  s.volumeLabels = options.VolumeLabels();
  CopySelection(options, s.select);
  s.select.noPath = options.NoPath();
  return QvZipRunExtractor(zip, s, error);
}

// Rewrites the plain test as an extended one and hands it to the extended overload of TestFiles,
// which builds the settings and runs the extractor. That overload catches what the run throws; the
// handlers here also cover building and filling the option object.
bool QvZipTestFiles(QvZipFile& zip, const QvArcTestOptions& options, QvLib::QvErrorInfo& error) {
  try {
    QvArcExtTestOptions ext(zip.SupportInfo());
    ext.SetTestOption(options.TestOption());
    ext.SetEncryptionPassword(options.EncryptionPassword());
    // The plain test options are asked for no selection, so every member is chosen here: the
    // process-all flag is set and a "*" include is added.
    ext.SetProcessAllFiles(true);
    ext.AddIncludeFile(QvExtractFile(QvLib::FidString(L"*"), 0));
    return zip.TestFiles(ext, error);
  } catch (const std::bad_alloc&) {
    error = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    error = QvLib::QvErrorInfo(e);
  } catch (...) {
    error = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
  }
  return false;
}

bool QvZipFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipExtractFiles(*this, options, err);
}

// QvZipTestFiles calls back with the extended option type, which picks the other overload, so the
// two do not call each other in a circle.
bool QvZipFile::TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipTestFiles(*this, options, err);
}

// Sets no target folder and no overwrite rules: with testing set, only the report choice, the
// password and the selection are taken from the options.
bool QvZipFile::TestFiles(const QvArcExtTestOptions& options, QvLib::QvErrorInfo& err) {
  QvExtractSettings s;
  s.testing = true;
  s.details = TestDetails(options.TestOption());
  s.password = options.EncryptionPassword();
  CopySelection(options, s.select);
  return QvZipRunExtractor(*this, s, err);
}

// The two option objects are read for different things. The report choice and the password come
// from the test options, while includes, excludes, the matching flags and noPath come from the
// extract options; the password held by the extract options is not read.
bool QvZipFile::PasswordCheck(const QvArcTestOptions& test, const QvArcExtractOptions& extract,
                              QvLib::QvErrorInfo& err) {
  QvExtractSettings s;
  s.testing = true;
  s.details = TestDetails(test.TestOption());
  s.password = test.EncryptionPassword();
  CopySelection(extract, s.select);
  s.select.noPath = extract.NoPath();
  return QvZipRunExtractor(*this, s, err);
}

}  // namespace QvArcLib
