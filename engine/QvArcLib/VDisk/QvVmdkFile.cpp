// Opening a VMDK file set and reading its sectors.
#include "QvArcLib/VDisk/QvVmdkFile.h"

#include <algorithm>
#include <cstring>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvLib/FidString.h"

namespace VDiskLib {

// Opens a VMDK image with its extents and parents and serves sector reads from them. Open clears
// earlier state, reads the descriptor from the named file, sets up one extent per descriptor entry
// and opens the parent last. Reads start at position_ and go through the extent table piece by
// piece, passing unallocated pieces to the parent. As position_ belongs to the object and a child
// also moves its parent's, reads on one chain must not run at the same time.
QvVmdkFile::~QvVmdkFile() { Close(); }

// Can be called repeatedly, and Open relies on it for a clean start. With total_ at 0, later reads
// return no bytes.
bool QvVmdkFile::Close() {
  parent_.reset();
  extents_.Reset(path_, kVmdkNone, 0);
  descriptor_.Reset();
  file_.Close();
  total_ = 0;
  position_ = 0;
  return true;
}

void QvVmdkFile::Open() {
  Close();
  try {
    OpenImage();
  } catch (...) {
    Close();
    throw;
  }
}

void QvVmdkFile::OpenImage() {
  // Rebuilt from below_ on each Open, so a path entered by an earlier Open does not stay in the
  // chain.
  chain_ = below_;
  chain_.Enter(path_);
  QvVDiskFailIf(!file_.SetFilename(QvLib::FidString(path_.c_str())) ||
                    !file_.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyWrite),
                kVdOpenFailed);
  uint8_t head[512];
  std::memset(head, 0, sizeof head);
  const int64_t got = ReadFromFileOffset(file_, 0, head, sizeof head);
  QvVDiskFailIf(got < 8, kVdReadFailed);
  const VmdkFileType kind = QvVmdkFileTypeOf(head, static_cast<size_t>(got));
  if (kind == kVmdkFileHosted) {
    // The probe serves only to find the embedded descriptor; the extent headers used for reading
    // are parsed in the loop below.
    QvExtentFile probe;
    probe.file = &file_;
    probe.ReadFileHeader(0);
    QvVDiskFailIf(probe.header.descriptor_size == 0, kVdCorrupt);
    descriptor_.Read(file_, probe.header.descriptor_size, probe.header.descriptor_offset);
  } else if (kind == kVmdkFileDescriptor) {
    const long long len = file_.GetSize();
    QvVDiskFailIf(len <= 0, kVdCorrupt);
    QvVDiskFailIf(len > 65536, kVdUnsupported);
    descriptor_.Read(file_, static_cast<uint64_t>(len), 0);
  } else {
    QvVDiskFail(kVdCorrupt);
  }
  // Only the descriptor was read through file_; from here on each extent has its own file.
  file_.Close();

  const size_t count = descriptor_.extents.size();
  QvVDiskFailIf(count == 0, kVdCorrupt);
  QvVDiskFailIf(count > 4096, kVdUnsupported);
  const VmdkDiskType type = descriptor_.disk_type;
  extents_.Reset(path_, type, count);
  // These two types keep the whole disk in one file, so a second extent contradicts the type.
  QvVDiskFailIf((type == kVmdkMonolithicSparse || type == kVmdkStreamOptimized) && count >= 2, kVdCorrupt);

  for (size_t i = 0; i < count; ++i) {
    extents_.SetExtentByExtentDescriptor(descriptor_.extents[i], i);
    QvExtentFile& e = extents_.Extent(i);
    if (!extents_.Sparse()) {
      const uint64_t room = e.file_length > e.offset ? e.file_length - e.offset : 0;
      e.readable = std::min(e.size - e.offset, room);
      continue;
    }
    uint8_t magic[4] = {0, 0, 0, 0};
    QvVDiskFailIf(ReadFromFileOffset(*e.file, 0, magic, 4) != 4, kVdReadFailed);
    const VmdkFileType k = QvVmdkFileTypeOf(magic, 4);
    QvVDiskFailIf(k != kVmdkFileHosted && k != kVmdkFileEsx, kVdUnsupported);
    e.ReadFileHeader(0);
    // Compressed grains are accepted only in a stream-optimized image.
    QvVDiskFailIf(e.header.Compressed() && type != kVmdkStreamOptimized, kVdUnsupported);
    if (e.header.DirectoryAtEnd() && e.header.compression == 1) {
      QvVDiskFailIf(e.file_length < 1024, kVdCorrupt);
      // The footer, a copy of the header with the real directory offset, starts 1024 bytes before
      // the end and is followed by a 512-byte end marker. Parsing it replaces the header read from
      // the front.
      e.ReadFileHeader(e.file_length - 1024);
    }
    // The first extent sets the grain size and the others must match it, since the extent table
    // holds one size for all.
    if (i == 0) extents_.SetGrainSize(e.header.grain);
    else QvVDiskFailIf(e.header.grain != extents_.GrainSize(), kVdCorrupt);
    e.ReadGrainDirectories();
  }
  // Must follow the loop, which fills in the readable size of each extent.
  total_ = extents_.Layout();
  // A parent CID of all ones means that the image has no parent.
  if (descriptor_.has_parent && descriptor_.parent_cid != 0xFFFFFFFFu) OpenParent();
}

// The parent opens its own parent in turn, with the chain handed on first. Its open and read
// failures get codes of their own, so a caller can tell them from failures of this image.
void QvVmdkFile::OpenParent() {
  QvVDiskFailIf(descriptor_.parent_hint.empty(), kVdParentMismatch);
  const std::string path = QvVdBeside(QvVdFolderOf(path_), descriptor_.parent_hint);
  QvVDiskFailIf(!QvVdIsRegularFile(path), kVdParentOpen);
  auto parent = std::make_unique<QvVmdkFile>(path);
  parent->SetChain(chain_);
  try {
    parent->Open();
  } catch (const QvLib::QvError& e) {
    if (e.GetID() == kVdOpenFailed) QvVDiskFail(kVdParentOpen);
    if (e.GetID() == kVdReadFailed) QvVDiskFail(kVdParentRead);
    throw;
  }
  // The CID changes when a disk's content is modified, so a different one means the child's
  // unallocated grains no longer fit this parent.
  QvVDiskFailIf(parent->descriptor_.cid != descriptor_.parent_cid, kVdParentMismatch);
  parent_ = std::move(parent);
}

// Both ends are included: sectors 8 to 15 are 8 sectors, or 4096 bytes. The result is smaller when
// the disk ends first.
int64_t QvVmdkFile::ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) {
  QvVDiskFailIf(first < 0 || last < first || buffer == nullptr, kVdReadFailed);
  const uint64_t count = static_cast<uint64_t>(last - first) + 1;
  QvVDiskFailIf(count > UINT32_MAX / 512 || size < count * 512, kVdReadFailed);
  position_ = static_cast<uint64_t>(first) * 512;
  return static_cast<int64_t>(InternalReadBuffer(static_cast<uint8_t*>(buffer), count * 512) / 512);
}

// Answers where sectors lie in a file without moving position_. A result of 0 means there is no
// such place and the caller has to use ReadSectors.
uint64_t QvVmdkFile::LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
  if (first < 0 || count == 0 || uint64_t(first) >= total_ / 512) return 0;
  try {
    const uint64_t position = uint64_t(first) * 512;
    const uint64_t want = std::min(count, total_ / 512 - uint64_t(first)) * 512;
    const QvExtentPiece piece = extents_.PieceAt(position);
    uint64_t bytes = extents_.Locate(piece, fd, offset);
    // Grains that follow each other in the file as on the disk make one piece.
    while (bytes > 0 && bytes < want && bytes % 512 == 0) {
      int next_fd = -1;
      uint64_t next = 0;
      const uint64_t more = extents_.Locate(extents_.PieceAt(position + bytes), next_fd, next);
      // A 64 KiB grain at file offset 1 MiB is joined only by a piece of the same file at 1 MiB +
      // 64 KiB.
      if (more == 0 || next_fd != fd || next != offset + bytes) break;
      bytes += more;
    }
    // The joined pieces can exceed the request: 128 sectors found for a request of 10 give 10.
    return std::min<uint64_t>(count, bytes / 512);
  } catch (const QvLib::QvError&) {
    return 0;  // the read that follows reports it
  }
}

uint64_t QvVmdkFile::InternalReadBuffer(uint8_t* out, uint64_t n) {
  if (position_ >= total_) return 0;
  n = std::min(n, total_ - position_);
  uint64_t done = 0;
  while (done < n) {
    const QvExtentPiece piece = extents_.PieceAt(position_);
    const uint64_t len = std::min(piece.length, n - done);
    // A piece without length would keep this loop from ever advancing.
    QvVDiskFailIf(len == 0, kVdReadFailed);
    if (piece.state == QvExtentPiece::kUnallocated && parent_) {
      // The parent reads from its own position_, so it is set for each piece. A parent that ends
      // inside the piece is an error, not a run of zeros.
      parent_->position_ = position_;
      QvVDiskFailIf(parent_->InternalReadBuffer(out + done, len) != len, kVdParentRead);
    } else {
      extents_.Copy(piece, out + done, len);
    }
    done += len;
    position_ += len;
  }
  return done;
}

}  // namespace VDiskLib
