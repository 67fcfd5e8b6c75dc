// QvSpanOutput: the one writer of every Zip archive the engine produces. Bytes collect in a 1 MiB
// buffer and go to the file in buffer-sized blocks; the output counts the bytes of the current part
// (the offsets the Zip records store) and keeps every record whole inside one part.
//
// Split output cuts the archive into parts of at most the part size: the archive is always written
// under its final name, and each finished part is renamed to its part name (report.z01, report.z02 ...,
// or report.zx01 ... for Zipx, report.dat.z01 ... for other extensions), so the last part carries the
// archive's own name. Member data (kSpanData) is cut exactly at the part size; a record (kSpanRecord)
// that would cross it moves whole into the next part. When the whole archive stayed in the first part,
// closing overwrites the split signature at its start with "PK00". Each new part reserves room on the
// medium first (at least 64 KiB, or the whole record it starts with); a part that cannot be made or
// cannot reserve its room asks the owner for another folder and goes on there, or ends with code 8.
//
// Removable-disk spanning erases volumes; it is refused here (code 252) and nothing is ever erased.
// Record writers flush with kSpanData, write a record's fields with kSpanRecord (they only collect in
// the buffer) and flush with kSpanRecord to write the record as a unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "QvLib/FidString.h"

namespace QvLib {
class QvFileIO;
}

namespace QvArcLib {

class QvZipHost;

enum SpanOption : int { kSpanData = 0, kSpanRecord = 1 };

class QvSpanOutput {
 public:
  static constexpr int kBufferSize = 1 << 20;
  static constexpr int64_t kMinReserve = 65536;

  explicit QvSpanOutput(QvZipHost* owner = nullptr);
  ~QvSpanOutput();
  QvSpanOutput(const QvSpanOutput&) = delete;
  QvSpanOutput& operator=(const QvSpanOutput&) = delete;

  // Opens (creating when missing, never truncating) the archive at path. access: 1 write, 2 read and
  // write. Throws QvFatalError 7 when the file cannot be opened, 252 for spanned output or a split
  // without a part size. append: writing starts at the end of the file's old contents.
  void OpenSpanned(const QvLib::FidString& path, int access, bool spanned, bool append, bool split,
                   int64_t partSize);

  bool WriteSpanned(const void* bytes, size_t length, SpanOption option);
  bool WriteInt64ToSpanned(uint64_t v, SpanOption option) { return WriteLE(v, 8, option); }
  bool WriteUInt32ToSpanned(uint32_t v, SpanOption option) { return WriteLE(v, 4, option); }
  bool WriteUInt16ToSpanned(uint16_t v, SpanOption option) { return WriteLE(v, 2, option); }
  bool WriteCharToSpanned(uint8_t v, SpanOption option) { return WriteLE(v, 1, option); }
  bool FlushSpanned(SpanOption option);
  // Room for a whole record of length bytes at the end of the buffer, counted as written; the caller
  // fills every byte before the next write or flush. nullptr when the buffer lacks the room.
  uint8_t* ReserveSpanned(size_t length);
  // Copies length bytes (-1: the rest) of the input; 0, 12 (read failure) or 13 (write failure).
  int CopyToSpanned(QvLib::QvFileIO& input, int64_t length, SpanOption option);

  // Position of the file itself (buffered bytes not included); -1 on failure.
  int64_t TellSpanned() const;
  bool SeekSpanned(int64_t offset, int origin);
  bool SeekForLocalHdr(int64_t current, int64_t target) { return SeekSpanned(target - current, SEEK_CUR); }
  // Cuts the output back to the given offset of the current part.
  bool TruncateSpanned(int64_t offset, SpanOption option);

  bool SetCountingStatus(bool counting) {
    bool was = counting_;
    counting_ = counting;
    return was;
  }
  bool IsCounting() const { return counting_; }
  uint32_t GetSpannedDisketteNumber() const { return part_; }
  // Bytes counted into the current part: the offset of the next byte once the buffer is flushed.
  int64_t FileOffset() const { return fileOffset_; }
  void SetFileOffset(int64_t offset) { fileOffset_ = offset; }
  int64_t StartOffset() const { return startOffset_; }
  size_t Buffered() const { return static_cast<size_t>(cursor_); }
  bool IsSplit() const { return split_; }
  bool IsSpanned() const { return spanned_; }
  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return failed_; }
  // 0, or the errno-derived Win32 code of the last failed write (39 for a full medium).
  int LastError() const { return lastError_; }
  const std::string& Path() const { return path_; }
  // The finished parts in order, each where it was written.
  const std::vector<std::string>& FinishedParts() const { return finished_; }

  // 0 closed, 1 the file failed to close, 2 buffered bytes were never written; 0 also when nothing was
  // open. crc: the CRC-32 of the whole file.
  int CloseSpanned(uint32_t* crc, bool flush);

  // The part name of one-based part number (final path of the archive given).
  static std::string PartName(const std::string& archivePath, uint32_t part);

  int EmptySpaceForFloppyOpt() const { return 0; }
  bool SwitchToNextCDPart() { return false; }

  // Tests: every write after this many more bytes fails as a full medium would (-1: never).
  void InjectWriteFailureAfter(int64_t bytes) { failAfter_ = bytes; }

 private:
  bool WriteLE(uint64_t v, int n, SpanOption option);
  bool WriteAnyBufferedChars(SpanOption option);
  bool WriteAnyBufferedCharsSplit(SpanOption option);
  bool RawWrite(const uint8_t* p, size_t n);
  bool SwitchToNextSplitPart(int64_t reserve);
  bool OpenPartFile(const std::string& path, int64_t room);
  void Post(int id, const std::string& a, const std::string& b = std::string());

  QvZipHost* owner_;
  std::unique_ptr<uint8_t[]> buffer_;
  int cursor_ = 0;
  int fd_ = -1;
  std::string path_;
  std::vector<std::string> finished_;
  uint32_t part_ = 0;
  bool failed_ = false;
  bool append_ = false;
  bool spanned_ = false;
  bool split_ = false;
  int64_t startOffset_ = 0;
  int64_t partSize_ = 0;
  bool counting_ = true;
  int64_t fileOffset_ = 0;
  int64_t written_ = 0;  // bytes actually in the current part's file (the reserve aside)
  int64_t pos_ = 0;      // the descriptor's file position
  bool reserved_ = false;
  int lastError_ = 0;
  int64_t failAfter_ = -1;
};

}  // namespace QvArcLib
