// QvFileIO over a stdio stream opened with open(2) and fdopen, so that every open is close-on-exec and
// the exclusive-create flag keeps its meaning; the character buffers sit in front of the stream.
#include "QvLib/QvFileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvLib {

namespace {

// Wraps one stdio stream with a read buffer, a write buffer and a stack of pushed-back characters.
// GetChar and PutChar work on these, while block reads first drain the buffered input and block
// writes first send the pending output, so that bytes keep their order. Opening by flags or by
// mode text goes through OpenStream, an optional flock and then truncation, and a failure on the
// way closes the stream again. The end-of-file and error flags describe a recent operation and are
// cleared by the next read or write that gets started.
constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvFileIO";

}  // namespace

QvFileIO::QvFileIO() = default;

QvFileIO::QvFileIO(const wchar_t* name) { SetFilename(name); }

QvFileIO::~QvFileIO() {
  if (stream_) {
    // Characters from PutChar are not in the stream yet, so fclose alone would not write them.
    WritePending();
    std::fclose(stream_);
    stream_ = nullptr;
  }
}

bool QvFileIO::SetFilename(const wchar_t* name) {
  // The name is fixed while a stream is open, because Symlink unlinks the open file by this name.
  if (stream_) return false;
  name_ = name ? name : L"";
  utf8_ = QvToUtf8(name_);
  name_ok_ = !name_.empty() && name_.find(L'\0') == std::wstring::npos;
  return true;
}

// Probes by opening for reading. A file that does not exist still has a valid name; only a name
// that is too long or an access refusal makes it invalid.
bool QvFileIO::IsFilenameValid() const {
  if (stream_) return true;
  if (!name_ok_) return false;
  FILE* f = std::fopen(utf8_.c_str(), "re");
  if (f) {
    std::fclose(f);
    return true;
  }
  return errno != ENAMETOOLONG && errno != EACCES;
}

bool QvFileIO::OpenStream(int oflags, const char* mode) {
  if (stream_ || !name_ok_) {
    if (!stream_) errno = ENOENT;
    return false;
  }
  // Truncation waits until the lock is held (Truncate), so a refused lock never empties a file.
  int fd = ::open(utf8_.c_str(), (oflags & ~O_TRUNC) | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, mode);
  if (!f) {
    // close may overwrite errno, and the caller is to see why fdopen failed.
    int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  stream_ = f;
  lock_ = 0;
  return true;
}

// LOCK_NB makes a conflicting lock fail at once instead of waiting. On failure the stream is
// closed, so the object is back in its unopened state.
bool QvFileIO::TakeLock(int how) {
  if (flock(fileno(stream_), how | LOCK_NB) == 0) {
    lock_ = how;
    return true;
  }
  int err = errno;
  std::fclose(stream_);
  stream_ = nullptr;
  errno = err;  // EWOULDBLOCK: kQvErrorSharingViolation
  return false;
}

bool QvFileIO::Truncate() {
  if (ftruncate(fileno(stream_), 0) == 0) return true;
  int err = errno;
  std::fclose(stream_);
  stream_ = nullptr;
  lock_ = 0;
  errno = err;
  return false;
}

bool QvFileIO::AfterOpen(unsigned short open_flags) {
  // An unlinked file loses its name at once, but its data stays usable until the stream is closed.
  if (open_flags & (kQvOpenTemporary | kQvOpenShortLived)) ::unlink(utf8_.c_str());
  eof_ = error_ = false;
  return true;
}

bool QvFileIO::Open(QvOpenOptions open_flags, QvShareOptions share_flags) {
  return Open(open_flags, share_flags, static_cast<unsigned short>(0));
}

bool QvFileIO::Open(unsigned short of, unsigned short sf, unsigned short /*permission*/) {
  if (!(of & kQvOpenBinary)) _qvlib_assert(kUnit, __LINE__);
  const bool rw = of & kQvOpenReadWrite;
  int oflags;
  const char* mode;
  if (of & (kQvOpenCreate | kQvOpenTruncate)) {
    // O_TRUNC only serves as a mark here: OpenStream strips it, and the test after locking reads
    // it to call Truncate.
    oflags = (rw ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    if ((of & kQvOpenExclusive) && (of & kQvOpenCreate)) oflags |= O_EXCL;
    mode = rw ? "w+b" : "wb";
  } else {
    oflags = rw ? O_RDWR : O_RDONLY;
    mode = rw ? "r+b" : "rb";
  }
  if (!OpenStream(oflags, mode)) return false;
  // A shared flock coexists with other shared ones and fails against an exclusive one, such as
  // that of a "w+b" open.
  switch (sf) {
    case kQvShareDenyReadWrite:
    case kQvShareDenyWrite:
    case kQvShareSecure:
      if (!TakeLock(LOCK_SH)) return false;
      break;
    case kQvShareDenyRead:
    case kQvShareDenyNone:
      break;
    default:
      _qvlib_assert(kUnit, __LINE__);
      break;
  }
  if ((oflags & O_TRUNC) && !Truncate()) return false;
  return AfterOpen(of);
}

bool QvFileIO::Open(const wchar_t* mode_text, QvSpecialOpenOptions) {
  if (!mode_text) {
    _qvlib_assert(kUnit, __LINE__);
    errno = EINVAL;
    return false;
  }
  std::string mode = QvToUtf8(mode_text);
  const bool update = mode.find('+') != std::string::npos;
  int oflags;
  switch (mode.empty() ? 'r' : mode[0]) {
    case 'w': oflags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': oflags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    case 'r': oflags = update ? O_RDWR : O_RDONLY; break;
    default:
      errno = EINVAL;
      return false;
  }
  std::string stdio_mode;
  // The letter t is not a standard stdio mode character, so it is left out of the text given to
  // fdopen.
  for (char c : mode)
    if (c != 't') stdio_mode += c;
  if (!OpenStream(oflags, stdio_mode.c_str())) return false;
  // Only these exact spellings take the exclusive lock.
  if (mode == "r+b" || mode == "w+b") {
    if (!TakeLock(LOCK_EX)) return false;
  }
  if ((oflags & O_TRUNC) && !Truncate()) return false;
  if (mode == "wt") text_flag_ = 1;
  eof_ = error_ = false;
  return true;
}

bool QvFileIO::CreateFile(unsigned int access, unsigned int share, unsigned int disposition,
                          unsigned int flags) {
  if (stream_ || !name_ok_) {
    if (!stream_) errno = ENOENT;
    return false;
  }
  if (disposition > kQvTruncateExisting) {
    _qvlib_assert(kUnit, __LINE__);
    errno = EINVAL;
    return false;
  }
  FILE* f = QvOpenWin32Stream(utf8_, access, share, disposition, flags);
  if (!f) return false;
  stream_ = f;
  // The value follows from the share bits: without write sharing the handle counts as holding the
  // exclusive lock, and IsFileLocked goes by that.
  lock_ = (share & kQvFileShareWrite) ? 0 : LOCK_EX;
  eof_ = error_ = false;
  return true;
}

// Closing an unopened object succeeds. Whatever fclose answers, the stream pointer, lock and text
// flag are reset so that the object can be opened again.
bool QvFileIO::Close() {
  if (!stream_) return true;
  DiscardInput();
  WritePending();
  write_count_ = 0;
  if (std::fclose(stream_) != 0) {
    // glibc frees the stream even when the final flush fails; the handle cannot be used again.
    stream_ = nullptr;
    lock_ = 0;
    text_flag_ = 0;
    return false;
  }
  stream_ = nullptr;
  lock_ = 0;
  text_flag_ = 0;
  return true;
}

// Does not move the stream, which stands past the bytes dropped here. A caller that needs the
// logical position must use read_count_ before this call zeroes it.
void QvFileIO::DiscardInput() {
  read_buf_.reset();
  read_count_ = 0;
  read_ptr_ = nullptr;
  pushed_.clear();
}

bool QvFileIO::WritePending() {
  if (write_count_ == 0) return true;
  if (!stream_) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  size_t put = std::fwrite(write_buf_.get(), 1, write_count_, stream_);
  if (put < write_count_) {
    if (put > 0) {
      // After a short write the unsent tail moves to the front, so the next call resumes there:
      // with 100 bytes pending and 60 written, 40 remain.
      std::memmove(write_buf_.get(), write_buf_.get() + put, write_count_ - put);
      write_count_ -= static_cast<uint32_t>(put);
    }
    return false;
  }
  write_count_ = 0;
  return true;
}

int QvFileIO::GetChar() {
  if (!stream_) {
    _qvlib_assert(kUnit, __LINE__);
    return -1;
  }
  eof_ = error_ = false;
  if (!pushed_.empty()) {
    unsigned char c = static_cast<unsigned char>(pushed_.back());
    pushed_.pop_back();
    // Going through unsigned char returns byte 0xFF as 255, distinct from the -1 of a failure.
    return c;
  }
  if (read_count_ == 0) {
    if (!read_buf_) read_buf_.reset(new char[kBufferSize]);
    size_t got = std::fread(read_buf_.get(), 1, kBufferSize, stream_);
    if (got == 0) {
      if (std::ferror(stream_)) {
        error_ = true;
      } else {
        eof_ = true;
      }
      // The outcome is kept in eof_ and error_; clearing the stream's own state lets a later call
      // try again, for example after the file has grown.
      std::clearerr(stream_);
      return -1;
    }
    read_count_ = static_cast<uint32_t>(got);
    read_ptr_ = read_buf_.get();
  }
  --read_count_;
  return static_cast<unsigned char>(*read_ptr_++);
}

bool QvFileIO::PutChar(char c) {
  if (!stream_) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  if (!write_buf_) write_buf_.reset(new char[kBufferSize]);
  // The buffer is sent only when it is full and another character arrives. If that fails, c is not
  // stored.
  if (write_count_ == kBufferSize && !WritePending()) return false;
  write_buf_[write_count_++] = c;
  return true;
}

bool QvFileIO::UnGetChar(char c) {
  // This is a stack: after pushing a and then b, GetChar returns b first.
  pushed_.push_back(c);
  return true;
}

bool QvFileIO::GetUngottenChar(char& c) {
  if (pushed_.empty()) return false;
  c = pushed_.back();
  pushed_.pop_back();
  return true;
}

// Serves pushed-back characters first, latest first, then the read buffer. With 2 pushed, 5
// buffered and n = 10 it returns 7, and Read fetches the other 3 from the stream.
size_t QvFileIO::TakeBuffered(char* buf, size_t n) {
  size_t done = 0;
  while (done < n && !pushed_.empty()) {
    buf[done++] = pushed_.back();
    pushed_.pop_back();
  }
  size_t from_buf = std::min<size_t>(n - done, read_count_);
  if (from_buf) {
    std::memcpy(buf + done, read_ptr_, from_buf);
    read_ptr_ += from_buf;
    read_count_ -= static_cast<uint32_t>(from_buf);
    done += from_buf;
  }
  return done;
}

uint32_t QvFileIO::Read(char* buf, unsigned long n) {
  if (!stream_ || !buf) {
    if (!stream_) errno = EBADF;
    error_ = true;
    return 0;
  }
  eof_ = error_ = false;
  // The result is 32 bits wide, so a longer request is cut to what it can report.
  n = std::min<unsigned long>(n, 0xFFFFFFFFu);
  size_t done = TakeBuffered(buf, n);
  if (done < n) {
    size_t got = std::fread(buf + done, 1, n - done, stream_);
    done += got;
    if (done < n) {
      if (std::ferror(stream_)) {
        error_ = true;
      } else {
        eof_ = true;
      }
      std::clearerr(stream_);
    }
  }
  return static_cast<uint32_t>(done);
}

uint32_t QvFileIO::Read(char* buf, unsigned long item_size, unsigned long count) {
  // The division checks that item_size * count fits in 32 bits without computing a product that
  // could overflow.
  if (item_size == 0 || count == 0 || item_size > 0xFFFFFFFFu / count) {
    _qvlib_assert(kUnit, __LINE__);
    return 0;
  }
  uint32_t got = Read(buf, item_size * count);
  if (got < item_size) {
    if (!error_) eof_ = true;
    return 0;
  }
  // Counts whole items only: 10 bytes read with item_size 4 answer 2, though the 2 odd bytes are
  // in buf and the position has moved past them.
  return static_cast<uint32_t>(got / item_size);
}

bool QvFileIO::ReadFile(char* buf, unsigned int n, unsigned int& done) {
  done = Read(buf, n);
  // Reaching the end of the file is a success; the caller sees it as done being smaller than n.
  return !error_;
}

uint32_t QvFileIO::Write(const char* buf, unsigned long n) {
  if (!stream_ || !buf) {
    if (!stream_) errno = EBADF;
    error_ = true;
    return 0;
  }
  // Characters from PutChar must reach the stream before this block to keep their order. If they
  // cannot, nothing of buf is written.
  if (!WritePending()) return 0;
  eof_ = error_ = false;
  if (n == 0) return 0;
  size_t put = std::fwrite(buf, 1, std::min<unsigned long>(n, 0xFFFFFFFFu), stream_);
  if (put == 0) error_ = true;
  return static_cast<uint32_t>(put);
}

uint32_t QvFileIO::Write(const char* buf, unsigned long item_size, unsigned long count) {
  if (item_size == 0 || count == 0 || item_size > 0xFFFFFFFFu / count) {
    _qvlib_assert(kUnit, __LINE__);
    return 0;
  }
  return Write(buf, item_size * count) / static_cast<uint32_t>(item_size);
}

bool QvFileIO::WriteFile(const char* buf, unsigned int n, unsigned int& done) {
  done = 0;
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  if (!WritePending()) return false;
  eof_ = error_ = false;
  done = static_cast<unsigned int>(std::fwrite(buf, 1, n, stream_));
  if (done == 0) error_ = true;
  return done > 0;
}

int QvFileIO::Printf(const char* format, ...) {
  if (!format || !stream_) return -1;
  va_list ap;
  va_start(ap, format);
  va_list measure;
  // The measuring call uses up its argument list, so it gets a copy and ap stays fresh for the
  // second call.
  va_copy(measure, ap);
  int len = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (len < 0) {
    va_end(ap);
    return -1;
  }
  // The extra character holds the terminator vsnprintf writes; only len bytes go to the file.
  std::string text(static_cast<size_t>(len) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, ap);
  va_end(ap);
  if (len == 0) return 0;
  return Write(text.data(), static_cast<unsigned long>(len)) == 0 ? -1 : len;
}

int QvFileIO::Printf(const wchar_t* format, ...) {
  if (!format || !stream_) return -1;
  std::wstring text;
  // vswprintf does not tell the size it needs, only that it failed, so the buffer doubles from 256
  // up to 1048576 characters. The argument list is started anew for each try.
  for (size_t cap = 256; cap <= (size_t{1} << 20); cap *= 2) {
    text.assign(cap, L'\0');
    va_list ap;
    va_start(ap, format);
    int len = std::vswprintf(text.data(), cap, format, ap);
    va_end(ap);
    if (len >= 0) {
      if (len == 0) return 0;
      // The wide characters are written as they lie in memory, sizeof(wchar_t) bytes each, while
      // the result counts characters.
      uint32_t bytes = static_cast<uint32_t>(len) * sizeof(wchar_t);
      return Write(reinterpret_cast<const char*>(text.data()), bytes) == 0 ? -1 : len;
    }
  }
  return -1;
}

long long QvFileIO::Seek(long long offset, QvSeekOption origin) {
  if (!stream_) {
    errno = EBADF;
    return -1;
  }
  // The stream is ahead of the caller by the unread bytes. At stream position 4096 with 4000
  // unread the caller stands at 96, so an offset of 10 becomes -3990 and lands at 106. This must
  // precede DiscardInput, which zeroes the count.
  if (origin == kQvSeekCurrent) offset -= read_count_;
  DiscardInput();
  WritePending();
  if (origin < 0 || origin > 2) {
    errno = EINVAL;
    return -1;
  }
  int whence = origin == kQvSeekBegin ? SEEK_SET : origin == kQvSeekCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(stream_, offset, whence) != 0) return -1;
  return ftello(stream_);
}

long long QvFileIO::Tell() {
  if (!stream_) {
    errno = EBADF;
    return -1;
  }
  // Pending output is sent first so that the stream position includes it.
  if (!WritePending()) return -1;
  off_t pos = ftello(stream_);
  if (pos < 0) {
    error_ = true;
    return -1;
  }
  // Unread and pushed-back characters still lie ahead of the caller, so both are subtracted.
  // Characters pushed back at the start of a file would give a negative position, hence the clamp
  // below.
  long long logical = static_cast<long long>(pos) - read_count_ - static_cast<long long>(pushed_.size());
  return std::max<long long>(logical, 0);
}

long long QvFileIO::GetSize() {
  struct stat st;
  if (stream_) {
    // fstat sees only what has left the stdio buffer.
    std::fflush(stream_);
    if (fstat(fileno(stream_), &st) != 0) return -1;
    return st.st_size;
  }
  if (!name_ok_ || lstat(utf8_.c_str(), &st) != 0) return -1;
  return st.st_size;
}

bool QvFileIO::SetEndOfFile() {
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  if (read_count_ > 0) {
    // Saved before DiscardInput zeroes it; stepping back puts the cut at the caller's position,
    // not at the end of the read-ahead.
    long long back = read_count_;
    DiscardInput();
    WritePending();
    if (fseeko(stream_, -back, SEEK_CUR) != 0) return false;
  }
  // ftruncate works on the descriptor, so stdio's buffered bytes must be written first; flushed
  // later, they could lengthen the file again.
  if (std::fflush(stream_) != 0) return false;
  off_t pos = ftello(stream_);
  return pos >= 0 && ftruncate(fileno(stream_), pos) == 0;
}

bool QvFileIO::FlushFileBuffers() {
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  DiscardInput();
  WritePending();
  // fflush hands the bytes to the system and fsync then sends them to the device, so the order
  // matters.
  return std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
}

// Unlike FlushFileBuffers, this leaves the object's own read and write buffers alone.
bool QvFileIO::FlushBuffers() {
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  return std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
}

int QvFileIO::GetFileType() {
  struct stat st;
  if (!stream_ || fstat(fileno(stream_), &st) != 0) return 0;
  // Each test looks at one bit of the file type: a regular file (0x8000) gives 1, a character
  // device (0x2000) 2, a FIFO (0x1000) 3, and a folder (0x4000) falls through to 0.
  if (st.st_mode & 0x8000) return 1;
  if (st.st_mode & 0x2000) return 2;
  if (st.st_mode & 0x1000) return 3;
  return 0;
}

// Probes by trying to take the exclusive lock without waiting; getting it means no other open file
// holds a lock.
bool QvFileIO::IsFileLocked() {
  if (!stream_) return false;
  int fd = fileno(stream_);
  if (lock_ == LOCK_EX) return false;  // this handle holds the only exclusive lock there can be
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (lock_ == LOCK_SH) flock(fd, LOCK_SH | LOCK_NB);  // a failed conversion may drop the old lock
    return true;
  }
  // Puts back what the handle held before the probe, a shared lock or none.
  flock(fd, lock_ == LOCK_SH ? LOCK_SH : LOCK_UN);
  return false;
}

int QvFileIO::Symlink(const wchar_t* target) {
  error_ = false;
  if (!name_ok_ || !target) {
    error_ = true;
    errno = EINVAL;
    return -1;
  }
  // An open file is replaced by the link: it is closed and its name removed first, because symlink
  // fails when the name exists. With no stream open, an existing name is left alone and the call
  // fails.
  if (stream_) {
    DiscardInput();
    WritePending();
    if (std::fclose(stream_) == 0) stream_ = nullptr;
    stream_ = nullptr;
    lock_ = 0;
    if (::unlink(utf8_.c_str()) != 0) {
      error_ = true;
      return -1;
    }
  }
  if (::symlink(QvToUtf8(target).c_str(), utf8_.c_str()) != 0) {
    error_ = true;
    return -1;
  }
  return 0;
}

bool QvFileIO::Readlink(char* buf, unsigned long size, unsigned long* count) {
  if (size == 0 || !buf || !name_ok_) return false;
  // readlink adds no terminator. The zero fill supplies one only when the target is shorter than
  // size; a count equal to size may mean a cut-off target.
  std::memset(buf, 0, size);
  ssize_t n = ::readlink(utf8_.c_str(), buf, size);
  if (n < 0) return false;
  if (count) *count = static_cast<unsigned long>(n);
  return true;
}

QvFileJanitor::~QvFileJanitor() { Reset(); }

// Hands back the file held before without closing or deleting it.
QvFileIO* QvFileJanitor::Acquire(QvFileIO& file) {
  QvFileIO* old = file_;
  file_ = &file;
  return old;
}

// Ends the janitor's charge, so the file survives its destructor.
QvFileIO* QvFileJanitor::Release() {
  QvFileIO* old = file_;
  file_ = nullptr;
  return old;
}

void QvFileJanitor::Reset() {
  if (!file_) return;
  QvFileIO* f = file_;
  // Cleared first so that the cleanup runs once per acquired file. The QvFileIO is only pointed to
  // and must still exist at this point.
  file_ = nullptr;
  f->Close();
  if (!f->Utf8Name().empty()) ::unlink(f->Utf8Name().c_str());
}

}  // namespace QvLib
