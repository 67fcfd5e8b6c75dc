// The one-call unzip: a Zip archive object made directly by the engine's factory, loaded with an empty
// password (its result is left to the extraction to show), and extracted without paths.
#include "qvengine/QvUnzipFiles.h"

#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvLib/QvUTF.h"
#include "Wrappers/QvEngineArchive.h"
#include "Wrappers/QvEngineFormats.h"

bool UnzipFiles(const wchar_t* archive, const wchar_t* folder) {
  if (archive == nullptr || folder == nullptr) return false;
  try {
    QvWrappers::QvRegisterEngineFormats();
    QvArcLib::QvArchiveFactory factory;
    std::unique_ptr<QvArcLib::QvArchive> core(
        factory.CreateInstance(QvArcLib::kQvArcTypeZip, QvLib::FidString(archive)));
    if (!core) return false;
    QvEngineArchive zip(std::move(core));
    zip.loadWithPassword(std::nullopt, nullptr);
    QvArcExtractOptions options;
    options.setNoPath(true);
    std::shared_ptr<QvArcSupportInfo> info = zip.supportInfo();
    if (info && info->supportsExtractMatchEntireFilespec()) options.setMatchEntireFilespec(true);
    options.setExtractTo(QvLib::QvToUtf8(folder));
    options.setProcessAllFiles(true);
    return zip.extractFilesWithOptions(options, nullptr);
  } catch (...) {
    return false;
  }
}
