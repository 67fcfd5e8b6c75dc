// The compress magic check, decoder and registration.
#include "QvArcLib/Z/QvZFile.h"

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"

namespace QvArcLib {

namespace {
// Recognises a compress file by its first two bytes and supplies the decoder, leaving loading,
// member naming and extraction to the stream base class. ReadHeader stops just past the magic,
// which agrees with the 2 that HeaderProgress reports.
const wchar_t* const kExts[] = {L"z", nullptr};
}

QvZFile::QvZFile(const QvLib::FidString& archiveName)
    : QvStreamFile(archiveName, QvSingleMemberRules{1800, true, true}, 1900, kExts, L"tz", L"taz", false,
                   kQvMethodUnixCompress) {
  support_ = std::make_shared<QvZSupportInfo>();
}

// Unloads here, while decoder_ still exists; members are destroyed after this body.
QvZFile::~QvZFile() { Unload(); }

void QvZFile::ReadHeader(QvLib::QvFileIO& io) {
  uint8_t m[2];
  if (!QvReadExact(io, m, 2) || m[0] != 0x1F || m[1] != 0x9D) throw QvLib::QvSevereError(kQvArcBadArchive);
}

QvPipeLib::QvLinkNode& QvZFile::Decoder() {
  if (!decoder_) decoder_ = std::make_unique<QvPipeLib::QvUnLZC>(queue1_, queue2_);
  // The node is reused between calls, so each request resets it.
  decoder_->Reset();
  return *decoder_;
}

QvArchive* QvCreateZArchive(const QvLib::FidString& archiveName) { return new QvZFile(archiveName); }

void QvRegisterZFormat() { QvRegisterArchiveFormat(kQvArcTypeZ, &QvCreateZArchive); }

}  // namespace QvArcLib
