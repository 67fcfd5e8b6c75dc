// QvTarReader: one buffer refilled with pread at the current position.
#include "QvArcLib/Tar/QvTarReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace QvArcLib {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

QvTarReader::QvTarReader(int fd, long long size) : fd_(fd), size_(size) {}

// Answers whether the byte at position_ can be served from the buffer, refilling from there when
// it can't. Seek only changes position_, so this range test is what notices that the buffer no
// longer fits.
bool QvTarReader::Fill() {
  if (position_ >= bufferStart_ && position_ < bufferStart_ + static_cast<long long>(buffered_)) return true;
  // A failure is final: no further refill is tried, yet bytes still in the buffer are served,
  // since the range test comes first.
  if (failed_) return false;
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  bufferStart_ = position_;
  buffered_ = 0;
  for (;;) {
    ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), position_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failed_ = true;
      return false;
    }
    buffered_ = static_cast<size_t>(got);
    return got > 0;
  }
}

// Serves at most what the buffer holds from here on, so callers loop for more; the pointer holds
// until the next refill overwrites the buffer.
size_t QvTarReader::Borrow(size_t n, const char*& at) {
  if (n == 0 || !Fill()) return 0;
  const size_t offset = static_cast<size_t>(position_ - bufferStart_);
  const size_t take = std::min(n, buffered_ - offset);
  at = buffer_.data() + offset;
  position_ += static_cast<long long>(take);
  return take;
}

size_t QvTarReader::Read(void* to, size_t n) {
  char* out = static_cast<char*>(to);
  size_t done = 0;
  while (done < n) {
    const bool inBuffer =
        position_ >= bufferStart_ && position_ < bufferStart_ + static_cast<long long>(buffered_);
    // The buffer's range is left as it was: it describes file offsets, so it stays right when
    // position_ moves past it.
    if (!inBuffer && n - done >= kBufferSize) {
      // A long read goes straight to the caller.
      ssize_t got = ::pread(fd_, out + done, n - done, position_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed_ = true;
        // Bytes already copied are not counted, so a failed read can't pass for a short one at the
        // end of the file.
        return 0;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
      position_ += got;
      continue;
    }
    const char* at = nullptr;
    size_t got = Borrow(n - done, at);
    if (got == 0) {
      if (failed_) return 0;
      break;
    }
    std::memcpy(out + done, at, got);
    done += got;
  }
  return done;
}

bool QvTarReader::Seek(long long position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

}  // namespace QvArcLib
