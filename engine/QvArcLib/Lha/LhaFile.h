// A buffered file over a POSIX descriptor, the one kind of file the LHA routines read and write.
//
// Archives, temporary files and extracted members all go through it, so the library decides exactly how
// each is opened: extraction outputs never follow a link (O_NOFOLLOW), temporary files are made with
// O_EXCL and mode 0600. Reads and writes share one 64 KiB buffer; a seek or a change of direction
// flushes or drops it, except a seek that lands inside the bytes already read. Failures are sticky in the error flag, as the coders expect of a stdio stream.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QvArcLib {

class LhaFile {
 public:
  enum Mode { kRead, kReadWrite, kCreate, kCreateNoFollow, kCreateExclusive };

  LhaFile() = default;
  ~LhaFile();
  LhaFile(const LhaFile&) = delete;
  LhaFile& operator=(const LhaFile&) = delete;

  // Opens path; false (errno set) when it cannot be opened. kCreate* truncate or create with mode
  // (0666 less the umask unless given), kCreateExclusive fails when the name exists.
  bool Open(const std::string& path, Mode mode, mode_t perm = 0666);
  bool Close();  // flushes; false when a write failed
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  // Bytes read (fewer at the end of the file, 0 on failure with the error flag set).
  size_t Read(void* buf, size_t n);
  int GetChar();  // 0 to 255, or -1 at the end of the file
  // Bytes written; fewer sets the error flag.
  size_t Write(const void* buf, size_t n);
  bool PutChar(uint8_t c) { return Write(&c, 1) == 1; }

  int64_t Tell() const;
  // Moves to offset from the start (whence SEEK_SET), the current position or the end; -1 on failure.
  int64_t Seek(int64_t offset, int whence = SEEK_SET);
  int64_t Size();
  bool Flush();
  bool Sync();      // flush and fsync
  bool Truncate();  // cuts the file at the current position
  bool IsError() const { return error_; }
  bool IsEOF() const { return eof_; }
  int Descriptor() const { return fd_; }

 private:
  bool FlushWrite();
  void DropRead();

  int fd_ = -1;
  std::string name_;
  std::vector<uint8_t> buf_;
  size_t rpos_ = 0, rend_ = 0;  // read window in buf_
  size_t wlen_ = 0;             // pending write bytes in buf_
  int64_t pos_ = 0;             // descriptor position
  bool error_ = false, eof_ = false;
};

}  // namespace QvArcLib
