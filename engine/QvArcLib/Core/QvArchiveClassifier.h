// QvArchiveClassifier: recognises an archive by its content. It reads the first 68 bytes, skips
// compound documents and files that look like a FAT boot sector, then asks the type descriptors in a
// fixed order (Zip, 7z, bzip2, gzip, xz, compress, tar, disk image) and answers the first type found,
// else 0. Files it cannot open answer 0; it never throws.
#pragma once

#include "QvArcLib/Core/QvArchiveType.h"
#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/Fileid.h"

namespace QvArcLib {

class QvArchiveClassifier {
 public:
  QvArcType DetermineArchiveTypeEx(const QvLib::Fileid& file) const;
  // The 68-byte pre-check: true when the head says "never an archive" (compound document, boot sector).
  static bool IsSkippedByHead(const unsigned char* head, unsigned long n);

 private:
  QvZipArchiveType zip_;
  Qv7zArchiveType sevenZip_;
  QvBZip2ArchiveType bzip2_;
  QvGZipArchiveType gzip_;
  QvXzArchiveType xz_;
  QvZArchiveType z_;
  QvTarArchiveType tar_;
  QvVDiskArchiveType vdisk_;
};

}  // namespace QvArcLib
