// The content classifier: a 68-byte pre-check, then the descriptors in their fixed order.
#include "QvArcLib/Core/QvArchiveClassifier.h"

#include <sys/stat.h>

#include <cstring>

#include "QvLib/QvFileIO.h"

namespace QvArcLib {

// Opens the file once, tests its head, then asks the descriptors, stopping at the first match. The
// bzip2, gzip, xz and compress descriptors share the open file, while the Zip, 7z, tar and disk
// image ones get the name.
bool QvArchiveClassifier::IsSkippedByHead(const unsigned char* h, unsigned long n) {
  if (n < 68) return false;
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (std::memcmp(h, kCompound, 8) == 0) return true;
  unsigned v12 = h[12] | (h[13] << 8);
  unsigned v30 = h[30] | (h[31] << 8);
  return v12 == 512 && v30 < 3 && h[0] != 'M' && h[1] != 'Z';
}

QvArcType QvArchiveClassifier::DetermineArchiveTypeEx(const QvLib::Fileid& id) const {
  try {
    const QvLib::FidString& name = id.GetFileid();
    if (!name.HasValue()) return kQvArcTypeNone;
    // Only regular files: opening a pipe or a device would wait or read without end.
    struct stat st;
    if (::stat(name.Utf8(), &st) != 0 || !S_ISREG(st.st_mode)) return kQvArcTypeNone;
    QvLib::QvFileIO file;
    if (!file.SetFilename(name) || !file.Open(L"rb")) return kQvArcTypeNone;
    unsigned char head[68];
    // A file shorter than 68 bytes gives a smaller n; the pre-check then lets it pass, so short
    // archives still reach the descriptors.
    unsigned long n = file.Read(reinterpret_cast<char*>(head), sizeof head);
    file.ClearFlags();
    if (IsSkippedByHead(head, n)) return kQvArcTypeNone;
    // The head read moved the position; the descriptors that share this file start from offset 0.
    file.Seek(0, QvLib::kQvSeekBegin);
    QvArcType t;
    if ((t = zip_.GetArchiveType(name)) != kQvArcTypeNone) return t;
    if ((t = sevenZip_.GetArchiveType(name)) != kQvArcTypeNone) return t;
    if ((t = bzip2_.GetArchiveType(file)) != kQvArcTypeNone) return t;
    if ((t = gzip_.GetArchiveType(file)) != kQvArcTypeNone) return t;
    if ((t = xz_.GetArchiveType(file)) != kQvArcTypeNone) return t;
    if ((t = z_.GetArchiveType(file)) != kQvArcTypeNone) return t;
    if ((t = tar_.GetArchiveType(name)) != kQvArcTypeNone) return t;
    return vdisk_.GetArchiveType(name);
  } catch (...) {
    // A failure looks like unrecognised content, which lets DetermineArchiveType fall back on the
    // extension.
    return kQvArcTypeNone;
  }
}

}  // namespace QvArcLib
