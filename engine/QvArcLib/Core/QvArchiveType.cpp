// The type descriptors: byte signatures on the first bytes of a file, trial loads of the registered
// archive classes, and the disk-image probes.
#include "QvArcLib/Core/QvArchiveType.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvLib/Fileid.h"

namespace QvArcLib {
namespace {

// Reads up to n bytes at the start of the file and puts the position back to the start.
unsigned long ReadHead(QvLib::QvFileIO& file, unsigned char* buf, unsigned long n) {
  file.ClearFlags();
  if (file.Seek(0, QvLib::kQvSeekBegin) < 0) return 0;
  unsigned long got = file.Read(reinterpret_cast<char*>(buf), n);
  file.ClearFlags();
  file.Seek(0, QvLib::kQvSeekBegin);
  return got;
}

// Regular files only: a pipe or a device would block the open or the read.
bool OpenForReading(QvLib::QvFileIO& file, const QvLib::FidString& name) {
  if (!name.HasValue()) return false;
  // stat follows links, so a symbolic link to a regular file is accepted while a link to a pipe is
  // refused before anything is opened.
  struct stat st;
  if (::stat(name.Utf8(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!file.SetFilename(name)) return false;
  return file.Open(L"rb");
}

// An uninitialised result means the name has no usable extension, so callers test IsInitialized
// before they compare.
QvLib::FidString UpperExtension(const QvLib::FidString& name) {
  QvLib::Fileid id(name);
  if (!id.IsInitialized()) return QvLib::FidString();
  QvLib::FidString ext = id.GetExt();
  if (ext.IsInitialized()) ext.Uppercase();
  return ext;
}

}  // namespace

QvArchiveType::~QvArchiveType() = default;

QvArcType QvArchiveType::GetArchiveType(QvLib::QvFileIO&) const { return kQvArcTypeNone; }

QvArcType QvTrialLoadArchiveType::GetArchiveType(const QvLib::FidString& name) const {
  // A type with no registered creator answers 0, just like a file that fails to load.
  QvArchiveCreator create = QvArchiveFormatCreator(type_);
  if (create == nullptr) return kQvArcTypeNone;
  try {
    // The callback is declared before the archive so that it is destroyed after it, even when Load
    // throws. The explicit reset below also ends the archive while err is still alive.
    QvArcCallback callback;
    std::unique_ptr<QvArchive> archive(create(name));
    if (!archive) return kQvArcTypeNone;
    archive->SetCallbacks(&callback);
    QvLib::QvErrorInfo err;
    bool ok = archive->Load(-1, -1, nullptr, err);
    archive.reset();
    return ok ? type_ : kQvArcTypeNone;
  } catch (...) {
    return kQvArcTypeNone;
  }
}

QvArcType QvSignatureArchiveType::GetArchiveType(const QvLib::FidString& name) const {
  QvLib::QvFileIO file;
  if (!OpenForReading(file, name)) return kQvArcTypeNone;
  return GetArchiveType(file);
}

QvArcType QvSignatureArchiveType::GetArchiveType(QvLib::QvFileIO& file) const {
  // Eight bytes cover the longest signature tested here, the six of xz. Bytes a short file does
  // not supply stay zero, so Match must rely on n and not on the buffer.
  unsigned char head[8] = {};
  unsigned long n = ReadHead(file, head, sizeof head);
  return Match(head, n);
}

QvArcType QvBZip2ArchiveType::Match(const unsigned char* h, unsigned long n) const {
  return (n >= 3 && h[0] == 'B' && h[1] == 'Z' && h[2] == 'h') ? kQvArcTypeBzip2 : kQvArcTypeNone;
}

QvArcType QvGZipArchiveType::Match(const unsigned char* h, unsigned long n) const {
  // The first byte 1F is shared with the compress format; only the second byte (8B or 9E here, 9D
  // there) tells them apart.
  return (n >= 2 && h[0] == 0x1F && (h[1] == 0x8B || h[1] == 0x9E)) ? kQvArcTypeGzip : kQvArcTypeNone;
}

QvArcType QvXzArchiveType::Match(const unsigned char* h, unsigned long n) const {
  static const unsigned char kMagic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
  // The length test matters because the last signature byte is zero: a five-byte file FD 37 7A 58
  // 5A in the zero-filled buffer would otherwise match.
  return (n >= 6 && std::memcmp(h, kMagic, 6) == 0) ? kQvArcTypeXz : kQvArcTypeNone;
}

QvArcType QvZArchiveType::Match(const unsigned char* h, unsigned long n) const {
  return (n >= 2 && h[0] == 0x1F && h[1] == 0x9D) ? kQvArcTypeZ : kQvArcTypeNone;
}

bool QvVDiskArchiveType::IsVhdFooter(const unsigned char* last, unsigned long n) {
  return n >= 9 && std::memcmp(last, "conectix", 8) == 0 && last[8] == 0;
}

bool QvVDiskArchiveType::IsVmdkHead(const unsigned char* h, unsigned long n) {
  if (n >= 4) {
    // Built byte by byte, so the result does not depend on the host's byte order: "COWD" is 43 4F
    // 57 44 and gives 0x44574F43, "KDMV" gives 0x564D444B.
    uint32_t v = uint32_t(h[0]) | (uint32_t(h[1]) << 8) | (uint32_t(h[2]) << 16) | (uint32_t(h[3]) << 24);
    if (v == 0x44574F43u || v == 0x564D444Bu) return true;
  }
  // The descriptor text has 21 characters, so 20 bytes or fewer can't hold it.
  if (n <= 20) return false;
  unsigned long i = 0;
  while (i < n && std::isspace(h[i])) ++i;
  static const char kText[] = "# Disk DescriptorFile";
  const unsigned long len = sizeof kText - 1;
  // i never passes n, so the subtraction can't wrap. With 500 leading blanks in 512 bytes only 12
  // remain, and the answer is no.
  if (n - i < len) return false;
  for (unsigned long k = 0; k < len; ++k)
    if (std::tolower(h[i + k]) != std::tolower(static_cast<unsigned char>(kText[k]))) return false;
  return true;
}

QvArcType QvVDiskArchiveType::GetArchiveType(const QvLib::FidString& name) const {
  // The extension decides before the file is opened, and it also selects the test: a VMDK
  // signature in a file named .vhd is not looked for.
  QvLib::FidString ext = UpperExtension(name);
  bool vhd = ext.IsInitialized() && ext == "VHD";
  bool vmdk = ext.IsInitialized() && ext == "VMDK";
  if (!vhd && !vmdk) return kQvArcTypeNone;
  QvLib::QvFileIO file;
  if (!OpenForReading(file, name)) return kQvArcTypeNone;
  unsigned char buf[512];
  if (vhd) {
    // The footer is read from the end: a file of 1049088 bytes is read from offset 1048576, and
    // one of exactly 512 bytes from 0. Anything shorter has no room for it.
    long long size = file.GetSize();
    if (size < 512) return kQvArcTypeNone;
    if (file.Seek(size - 512, QvLib::kQvSeekBegin) < 0) return kQvArcTypeNone;
    unsigned long n = file.Read(reinterpret_cast<char*>(buf), 512);
    return IsVhdFooter(buf, n) ? kQvArcTypeVDisk : kQvArcTypeNone;
  }
  unsigned long n = ReadHead(file, buf, sizeof buf);
  return IsVmdkHead(buf, n) ? kQvArcTypeVDisk : kQvArcTypeNone;
}

}  // namespace QvArcLib
