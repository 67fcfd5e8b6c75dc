// LhaFile: one buffer used either for reading ahead or for collecting writes, never both at once.
#include "QvArcLib/Lha/LhaFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace QvArcLib {

namespace {
// Serves reads and writes through one buffer of this size, holding either the unread bytes from
// rpos_ to rend_ or wlen_ bytes waiting to be written. pos_ follows the descriptor, not the
// caller, so Tell adds the pending bytes and subtracts the unread ones. Read flushes pending
// writes before it starts, and Write first gives back what was read ahead.
constexpr size_t kBuffer = 65536;
}

LhaFile::~LhaFile() { Close(); }

bool LhaFile::Open(const std::string& path, Mode mode, mode_t perm) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case kRead: flags |= O_RDONLY; break;
    case kReadWrite: flags |= O_RDWR; break;
    case kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case kCreateNoFollow: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    case kCreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  int fd = ::open(path.c_str(), flags, perm);
  if (fd < 0) return false;
  // Set only once the open has succeeded, so a failed Open leaves the object closed.
  fd_ = fd;
  name_ = path;
  buf_.resize(kBuffer);
  rpos_ = rend_ = wlen_ = 0;
  pos_ = 0;
  error_ = eof_ = false;
  return true;
}

bool LhaFile::Close() {
  if (fd_ < 0) return true;
  // The flush comes first so that pending bytes are still tried after an earlier error, which then
  // makes the result false anyway.
  bool ok = FlushWrite() && !error_;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  buf_.clear();
  buf_.shrink_to_fit();
  return ok;
}

bool LhaFile::FlushWrite() {
  size_t done = 0;
  while (done < wlen_) {
    ssize_t w = ::write(fd_, buf_.data() + done, wlen_ - done);
    if (w < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure, otherwise the loop could spin. The pending
    // bytes are then dropped, so a later Close does not try them again.
    if (w <= 0) {
      error_ = true;
      wlen_ = 0;
      return false;
    }
    done += static_cast<size_t>(w);
    pos_ += w;
  }
  wlen_ = 0;
  return true;
}

void LhaFile::DropRead() {
  if (rend_ > rpos_) {
    // With 1000 bytes read ahead and 100 consumed, pos_ goes from 1000 back to 100, where the
    // caller believes the file stands.
    pos_ -= static_cast<int64_t>(rend_ - rpos_);
    ::lseek(fd_, pos_, SEEK_SET);
  }
  rpos_ = rend_ = 0;
}

size_t LhaFile::Read(void* out, size_t n) {
  if (fd_ < 0) {
    error_ = true;
    return 0;
  }
  if (wlen_ && !FlushWrite()) return 0;
  uint8_t* p = static_cast<uint8_t*>(out);
  size_t got = 0;
  while (got < n) {
    if (rpos_ == rend_) {
      if (n - got >= kBuffer) {  // large reads go straight to the caller
        ssize_t r = ::read(fd_, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
          error_ = true;
          break;
        }
        if (r == 0) {
          eof_ = true;
          break;
        }
        pos_ += r;
        got += static_cast<size_t>(r);
        continue;
      }
      ssize_t r = ::read(fd_, buf_.data(), kBuffer);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        error_ = true;
        break;
      }
      if (r == 0) {
        eof_ = true;
        break;
      }
      pos_ += r;
      rpos_ = 0;
      rend_ = static_cast<size_t>(r);
    }
    size_t take = std::min(n - got, rend_ - rpos_);
    std::memcpy(p + got, buf_.data() + rpos_, take);
    rpos_ += take;
    got += take;
  }
  return got;
}

int LhaFile::GetChar() {
  if (rpos_ < rend_) return buf_[rpos_++];
  uint8_t c;
  // A read error also gives -1; IsError tells it from the end of the file.
  return Read(&c, 1) == 1 ? c : -1;
}

size_t LhaFile::Write(const void* in, size_t n) {
  // After one error every further write is refused until Open clears the flag.
  if (fd_ < 0 || error_) {
    error_ = true;
    return 0;
  }
  // Tests rend_ rather than unread bytes: a fully consumed window must also be reset before the
  // buffer takes writes.
  if (rend_) DropRead();
  const uint8_t* p = static_cast<const uint8_t*>(in);
  size_t done = 0;
  while (done < n) {
    // A full buffer is flushed only when more bytes need room. Writing 70000 bytes into an empty
    // buffer flushes 65536 and leaves 4464 pending, so a full count means accepted, not yet on
    // disk.
    if (wlen_ == kBuffer && !FlushWrite()) return done;
    size_t take = std::min(n - done, kBuffer - wlen_);
    std::memcpy(buf_.data() + wlen_, p + done, take);
    wlen_ += take;
    done += take;
  }
  return done;
}

int64_t LhaFile::Tell() const {
  if (fd_ < 0) return -1;
  return pos_ + static_cast<int64_t>(wlen_) - static_cast<int64_t>(rend_ - rpos_);
}

int64_t LhaFile::Seek(int64_t offset, int whence) {
  if (fd_ < 0) return -1;
  if (wlen_ && !FlushWrite()) return -1;
  if (whence == SEEK_CUR) {
    // The kernel's offset runs ahead by the unread bytes, so the move is made absolute from Tell:
    // 1000 read, 100 consumed and an offset of 50 gives 150.
    offset += Tell();
    whence = SEEK_SET;
  }
  // A target inside the read window moves within it: skipping a small member costs no new read.
  const int64_t window = pos_ - static_cast<int64_t>(rend_);
  if (whence == SEEK_SET && rend_ > 0 && offset >= window && offset <= pos_) {
    rpos_ = static_cast<size_t>(offset - window);
    eof_ = false;
    return offset;
  }
  rpos_ = rend_ = 0;
  off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) {
    ::lseek(fd_, pos_, SEEK_SET);
    return -1;
  }
  pos_ = r;
  eof_ = false;
  return r;
}

int64_t LhaFile::Size() {
  // Pending bytes are written first, since fstat cannot see them.
  if (fd_ < 0 || (wlen_ && !FlushWrite())) return -1;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool LhaFile::Flush() { return fd_ >= 0 && FlushWrite() && !error_; }

bool LhaFile::Sync() { return Flush() && ::fsync(fd_) == 0; }

bool LhaFile::Truncate() {
  if (!Flush()) return false;
  // Tell gives the caller's position, so bytes read ahead but not consumed are cut off too.
  int64_t at = Tell();
  return at >= 0 && ::ftruncate(fd_, at) == 0;
}

}  // namespace QvArcLib
