// QvLhaFile (see QvLhaFile.h): loading and the member lookups.
#include "QvArcLib/Lha/QvLhaFile.h"

#include <new>

#include "QvLib/QvError.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

QvLhaFile::QvLhaFile(const QvLib::FidString& archiveName)
    : QvArchive(archiveName), support_(std::make_shared<QvLhaSupportInfo>()) {}

QvLhaFile::~QvLhaFile() { Unload(); }

void QvLhaFile::Unload() {
  while (!details_.empty()) details_.pop_back();
  loaded_ = partial_ = false;
}

int QvLhaFile::TranslateLhaErrorCodes(LhError code) {
  if (code == 0) return 0;
  if (code >= 1 && code <= 26) return 1100 + code;
  switch (code) {
    case 120: return kQvArcInterrupted;
    case 121: return 1127;
    case 122: return kQvArcOutOfMemory;
    case 131: return 1100;
    default: break;
  }
  if (code >= 123 && code <= 139) return code + 1006;  // 123 -> 1129 ... 139 -> 1145
  return 1148;
}

QvCompressionMethod QvLhaFile::MethodCode(int method_index) {
  static const int kCodes[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 32, 34, 1};
  if (method_index < 0 || method_index > 12) return static_cast<QvCompressionMethod>(0);
  return static_cast<QvCompressionMethod>(kCodes[method_index]);
}

void QvLhaFile::PopulateFileDetails(const LhHeader& h, QvFileDetails& d) {
  d.Reset();
  QvLib::FidString name(h.name.c_str());
  name.ConvertToUnixStyle();
  QvLib::QvMakeFileidSecure(name);
  d.SetFilename(name);
  QvLib::QvFileAttributes attrs;
  attrs.SetFromWin32Attributes(h.attribute);
  if ((h.unix_mode & 0xF000) == 0xA000) attrs.SetSymlink(true);
  d.SetFileAttributes(attrs);
  try {
    QvLib::QvTimeStamp t(static_cast<long>(h.mtime), QvLib::kRoundNone);
    t.ConvertToLocalTime();  // mtime is UTC at every level
    d.SetTimeStamp(t);
  } catch (...) {
    QvLib::QvTimeStamp now;
    now.SetFromLocalTime();
    d.SetTimeStamp(now);
  }
  d.SetCompressedSize(static_cast<long long>(h.packed_size));
  d.SetUncompressedSize(static_cast<long long>(h.unpacked_size));
  if (h.has_crc) d.SetCrc32(h.crc & 0xFFFF);
  d.SetCompressionMethod(MethodCode(h.method_index));
}

bool QvLhaFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  Unload();
  try {
    LhArchive a(std::string(ArchiveName().Utf8()));
    if (first < 0 && last < 0) {
      if (!a.IsArchive()) throw LhError{a.GetLastError()};
      return true;
    }
    a.OpenArchive();
    if (first < 1) first = 0;
    LhHeader h;
    for (long long n = 0; a.ReadHeader(h); ++n) {
      if (n < first || (last >= 0 && n > last)) {
        details_.push_back(nullptr);
        partial_ = true;
      } else {
        auto d = std::make_unique<QvFileDetails>();
        PopulateFileDetails(h, *d);
        details_.push_back(std::move(d));
      }
      a.SkipMember(h);
    }
    a.CloseArchive(false);
    loaded_ = true;
    return true;
  } catch (LhError code) {
    err = QvLib::QvErrorInfo(TranslateLhaErrorCodes(code), QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    err = e;
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(kQvArcOutOfMemory, QvLib::kQvLevelFatal);
  } catch (...) {
    err = QvLib::QvErrorInfo(kQvArcUnexpectedException, QvLib::kQvLevelFatal);
  }
  Unload();
  return false;
}

long long QvLhaFile::NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  for (size_t i = 0; i < details_.size(); ++i)
    if (details_[i] && details_[i]->Filename() == name) return static_cast<long long>(i);
  err = QvLib::QvErrorInfo(kQvArcNameNotFound, QvLib::kQvLevelSevere);
  return -1;
}

bool QvLhaFile::GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  if (index < 0 || index >= static_cast<long long>(details_.size())) {
    err = QvLib::QvErrorInfo(kQvArcFileNotInArchive, QvLib::kQvLevelFatal);
    return false;
  }
  if (!details_[static_cast<size_t>(index)]) {
    err = QvLib::QvErrorInfo(kQvArcFileNotLoaded, QvLib::kQvLevelFatal);
    return false;
  }
  details = *details_[static_cast<size_t>(index)];
  return true;
}

bool QvLhaFile::GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const {
  if (err.id >= 1100 && err.id <= 1148) {
    message.id = err.id - 150;
    message.library = QvLib::kLibraryArchive;
    return true;
  }
  return QvArchive::GetErrorMessage(err, message);
}

}  // namespace QvArcLib
