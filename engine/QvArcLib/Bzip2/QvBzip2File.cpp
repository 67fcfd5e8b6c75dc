// The bzip2 magic check, decoder and registration.
#include "QvArcLib/Bzip2/QvBzip2File.h"

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"

namespace QvArcLib {

namespace {
const wchar_t* const kExts[] = {L"bz", L"bz2", nullptr};
}

QvBzip2File::QvBzip2File(const QvLib::FidString& archiveName)
    : QvStreamFile(archiveName, QvSingleMemberRules{1400, true, false}, 1500, kExts, L"tbz", L"tbz2", false,
                   kQvMethodBzip2) {
  support_ = std::make_shared<QvBzip2SupportInfo>();
}

// Unload runs here while decoder_ and this class's overrides still exist; in a base destructor
// both would be gone.
QvBzip2File::~QvBzip2File() { Unload(); }

void QvBzip2File::ReadHeader(QvLib::QvFileIO& io) {
  char m[3];
  if (!QvReadExact(io, m, 3) || m[0] != 'B' || m[1] != 'Z' || m[2] != 'h') throw QvLib::QvSevereError(kQvArcBadArchive);
  // Puts the position back before the magic, so the check consumes nothing.
  io.Seek(-3, QvLib::kQvSeekCurrent);
}

QvPipeLib::QvLinkNode& QvBzip2File::Decoder() {
  // Created on first use and then kept. The Reset below runs on each call, so a repeated
  // extraction does not start from the state of the last one.
  if (!decoder_) decoder_ = std::make_unique<QvPipeLib::QvBunzip2>(queue1_, queue2_);
  decoder_->Reset();
  return *decoder_;
}

QvArchive* QvCreateBzip2Archive(const QvLib::FidString& archiveName) { return new QvBzip2File(archiveName); }

void QvRegisterBzip2Format() { QvRegisterArchiveFormat(kQvArcTypeBzip2, &QvCreateBzip2Archive); }

}  // namespace QvArcLib
