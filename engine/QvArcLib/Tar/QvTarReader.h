// QvTarReader: buffered positional reading of a tar archive. The archive is read through one large
// buffer with pread, so headers, small members and the padding between them cost no system call of
// their own; skipping member data only moves the position. Borrow hands out the buffered bytes
// without a copy; reads of more than a buffer go straight to the caller's memory.
#pragma once

#include <cstddef>
#include <vector>

namespace QvArcLib {

class QvTarReader {
 public:
  // fd stays owned by the caller; size is the archive's length in bytes.
  QvTarReader(int fd, long long size);
  QvTarReader(const QvTarReader&) = delete;
  QvTarReader& operator=(const QvTarReader&) = delete;

  // Copies up to n bytes; fewer only at the end of the file. A read failure answers 0 and sets Failed.
  size_t Read(void* to, size_t n);
  // Up to n bytes in place at the current position (at least 1 unless at the end or failed); the
  // position moves past them.
  size_t Borrow(size_t n, const char*& at);
  // Moves the position; false for a position before the start.
  bool Seek(long long position);
  bool Skip(long long n) { return n >= 0 && Seek(position_ + n); }
  long long Tell() const { return position_; }
  long long Size() const { return size_; }
  bool Failed() const { return failed_; }

 private:
  bool Fill();

  int fd_;
  long long size_;
  long long position_ = 0;
  long long bufferStart_ = 0;  // file offset of buffer_[0]
  size_t buffered_ = 0;        // valid bytes in buffer_
  bool failed_ = false;
  std::vector<char> buffer_;
};

}  // namespace QvArcLib
