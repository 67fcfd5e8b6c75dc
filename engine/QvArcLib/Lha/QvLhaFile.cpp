// QvLhaFile (see QvLhaFile.h): loading, the code translations, member details and the wrappers the
// library's hooks reach.
#include "QvArcLib/Lha/QvLhaFile.h"

#include <new>

#include "QvArcLib/Lha/QvLhaMessages.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

// Turns the headers of an LHA archive into the engine's member details and the LHA library's
// integer codes into engine codes and status line ids. Load walks the archive once,
// PopulateFileDetails builds one entry per wanted header, and entries_ keeps archive order so that
// an index is a member's position. Library failures arrive as thrown LhError values, which
// RecordLhaFailure converts inside the catch block.
QvLhaFile::QvLhaFile(const QvLib::FidString& archiveName)
    : QvReadOnlyArchive(archiveName, std::make_shared<QvLhaSupportInfo>()) {
  QvInstallLhaMessages();
}

QvLhaFile::~QvLhaFile() = default;

// Codes 1 to 26 become 1101 to 1126. The switch has to come before the 123 to 139 range, since 131
// lies inside it and would otherwise give 1137 instead of 1100.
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

int QvLhaFile::TranslateErrorCodeToRscID(LhError code) {
  switch (code) {
    case 4: case 11: case 15: case 121: case 130: return 915;
    case 120: return 926;
    case 123: return 918;
    case 138: return 916;
    case 139: return 917;
    case 141: case 142: return 920;
    case 143: case 144: return 921;
    case 147: return 922;
    case 148: return 923;
    case 157: return 924;
    case 158: return 925;
    default: return 919;
  }
}

QvCompressionMethod QvLhaFile::MethodCode(int method_index) {
  static const int kCodes[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 32, 34, 1};
  // The upper bound is the last index of kCodes, so a row added there needs this limit raised too.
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
  if ((h.unix_mode & 0xF000) == 0xA000) {
    // A link is a link only, whatever directory bit its attribute byte carries.
    attrs.SetFromWin32Attributes(h.attribute & ~0x10u);
    attrs.SetSymlink(true);
  } else {
    attrs.SetFromWin32Attributes(h.attribute);
    // Either sign is enough: mode 0x41ED masks to 0x4000, and method index 11 marks a folder even
    // when the header has no Unix mode.
    if ((h.unix_mode & 0xF000) == 0x4000 || h.method_index == 11) attrs.SetDirectory(true);
  }
  d.SetFileAttributes(attrs);
  // A time that cannot be converted is replaced by the current local time, so one bad header does
  // not fail the whole load.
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

// Rethrows the exception being handled to sort it by type, so it may only be called from within a
// catch block; elsewhere the bare throw ends the program.
void QvLhaFile::RecordLhaFailure(QvLib::QvErrorInfo& err) {
  try {
    throw;
  } catch (LhError code) {
    err = QvLib::QvErrorInfo(TranslateLhaErrorCodes(code), QvLib::kQvLevelFatal);
  } catch (...) {
    RecordFailure(err);
  }
}

bool QvLhaFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  Unload();
  try {
    LhArchive a(std::string(ArchiveName().Utf8()));
    // Both bounds negative asks for a probe: the format is checked, no entry is built and loaded_
    // is not set.
    if (first < 0 && last < 0) {
      if (!a.IsArchive()) throw LhError{a.GetLastError()};
      return true;
    }
    a.OpenArchive();
    if (first < 1) first = 0;
    LhHeader h;
    for (long long n = 0; a.ReadHeader(h); ++n) {
      // Members outside the range still take a null slot, which keeps indexes equal to archive
      // positions. Load(2, 3) on six members leaves slots 0, 1, 4 and 5 null.
      if (n < first || (last >= 0 && n > last)) {
        entries_.push_back(nullptr);
        partial_ = true;
      } else {
        auto d = std::make_unique<QvFileDetails>();
        PopulateFileDetails(h, *d);
        entries_.push_back(std::move(d));
      }
      a.SkipMember(h);
    }
    a.CloseArchive(false);
    loaded_ = true;
    return true;
  } catch (...) {
    RecordLhaFailure(err);
  }
  // Drops the entries gathered before the failure, so no half-built list remains.
  Unload();
  return false;
}

bool QvLhaFile::PreAddNotification(const QvLib::FidString& name) {
  QvArcCallback* cb = Callbacks();
  if (cb == nullptr) {
    _qvlib_assert(L"QvArcLib/Lha/QvLhaFile", __LINE__);
    return true;
  }
  std::lock_guard<std::mutex> lock(callback_mutex_);
  return cb->PreAddNotification(name);
}

bool QvLhaFile::UpdateProgressInfo(long long bytes) {
  // Bytes are counted before the callback check, so the total stays right with no callback set.
  progress_.AddToCurrentBytes(bytes);
  if (Callbacks() == nullptr) return true;
  PercentComplete(progress_.GetPercentComplete());
  return !AbortByUser();
}

}  // namespace QvArcLib
