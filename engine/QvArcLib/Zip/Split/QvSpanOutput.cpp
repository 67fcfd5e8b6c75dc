// The buffered, part-counting Zip writer over a POSIX file descriptor, whose position it keeps itself
// (no seek to ask for it after each write). Parts of a split archive are
// finished by renaming the file with the final name to its part name and creating a new file with the
// final name; a new part is pre-extended by the reserve and cut back to its contents when it is
// closed, so no part ends in padding.
#include "QvArcLib/Zip/Split/QvSpanOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {
// Collects archive bytes in a fixed buffer, writes them to the current part and starts another
// part when the size limit is reached. The span option given with a flush decides whether the
// buffered bytes may be cut at a part boundary. fileOffset_ counts what the part holds, pos_
// follows the descriptor, and written_ marks the furthest byte written, to which a reserved part
// is cut back. Callers must flush before CloseSpanned, which does not write the buffer. Some
// failures come back as an answer, while others, such as a failed open or rename, are thrown as
// QvFatalError.
bool EndsWithNoCase(const std::string& s, const char* ext) {
  size_t n = std::strlen(ext);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != ext[i]) return false;
  return true;
}
bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}
}  // namespace

QvSpanOutput::QvSpanOutput(QvZipHost* owner) : owner_(owner) {}

// Only releases the descriptor: buffered bytes are dropped and a reserve is not cut back, so
// CloseSpanned has to come first.
QvSpanOutput::~QvSpanOutput() {
  if (fd_ >= 0) ::close(fd_);
}

void QvSpanOutput::Post(int id, const std::string& a, const std::string& b) {
  if (!owner_) return;
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  if (!a.empty()) m.AddStringParameter(QvLib::FidString(a.c_str()).c_str());
  if (!b.empty()) m.AddStringParameter(QvLib::FidString(b.c_str()).c_str());
  owner_->PostZipMessage(QvLib::kQvLevelFatal, m);
}

std::string QvSpanOutput::PartName(const std::string& archivePath, uint32_t part) {
  size_t slash = archivePath.rfind('/');
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string base = archivePath;
  bool zipx = EndsWithNoCase(archivePath, ".zipx");
  bool zip = EndsWithNoCase(archivePath, ".zip");
  if (zipx || zip) {
    size_t dot = archivePath.rfind('.');
    if (dot != std::string::npos && dot >= nameAt) base = archivePath.substr(0, dot);
  }
  char form[24];
  std::snprintf(form, sizeof form, part < 100 ? (zipx ? ".zx%02u" : ".z%02u") : (zipx ? ".zx%u" : ".z%u"), part);
  return base + form;
}

// A split needs a part size above 0, because with 0 the data loop in WriteAnyBufferedCharsSplit
// would change parts without end. An access other than 1 or 2 opens read-only and creates nothing.
void QvSpanOutput::OpenSpanned(const QvLib::FidString& path, int access, bool spanned, bool append, bool split,
                               int64_t partSize) {
  if (fd_ >= 0) throw QvLib::QvFatalError(236);
  std::string p = path.Utf8();
  if (p.empty() || p.back() == '/') {
    Post(312, p);
    throw QvLib::QvFatalError(7);
  }
  // Spanning asks for removable disks and erases them: never on this platform.
  if (spanned || (split && partSize <= 0)) {
    Post(661, std::string());
    throw QvLib::QvFatalError(252);
  }
  int flags = (access == 2 ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC;
  if (access < 1 || access > 2) flags = O_RDONLY | O_CLOEXEC;
  int fd = ::open(p.c_str(), flags, 0644);
  if (fd < 0) {
    Post(316, p);
    throw QvLib::QvFatalError(7);
  }
  fd_ = fd;
  path_ = p;
  part_ = 0;
  finished_.clear();
  append_ = append;
  if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);
  cursor_ = 0;
  spanned_ = false;
  fileOffset_ = 0;
  written_ = 0;
  reserved_ = false;
  failed_ = false;
  lastError_ = 0;
  split_ = split;
  partSize_ = partSize;
  startOffset_ = 0;
  if (append) {
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
      ::close(fd_);
      fd_ = -1;
      Post(316, p);
      throw QvLib::QvFatalError(7);
    }
    // Bytes already in the file count toward the first part's size; startOffset_ keeps where the
    // new bytes begin, for CloseSpanned.
    startOffset_ = fileOffset_ = written_ = end;
  }
  pos_ = startOffset_;
}

// n may be at most 8, the size of b. The low byte goes first whatever the host's byte order:
// 0x04034b50 with n 4 gives 50 4b 03 04.
bool QvSpanOutput::WriteLE(uint64_t v, int n, SpanOption option) {
  uint8_t b[8];
  for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  return WriteSpanned(b, static_cast<size_t>(n), option);
}

bool QvSpanOutput::WriteSpanned(const void* bytes, size_t length, SpanOption option) {
  if (fd_ < 0 || !buffer_) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // A record is taken whole or not at all. Nothing is flushed here, so when it does not fit the
  // caller has to flush and try again.
  if (option == kSpanRecord) {
    if (length > static_cast<size_t>(kBufferSize - cursor_)) return false;
    std::memcpy(buffer_.get() + cursor_, p, length);
    cursor_ += static_cast<int>(length);
    return true;
  }
  while (length) {
    size_t n = std::min(length, static_cast<size_t>(kBufferSize - cursor_));
    std::memcpy(buffer_.get() + cursor_, p, n);
    cursor_ += static_cast<int>(n);
    p += n;
    length -= n;
    // A full buffer goes out as data whatever it holds, so a record that must stay whole has to be
    // flushed before data is written after it.
    if (cursor_ == kBufferSize && !WriteAnyBufferedChars(kSpanData)) return false;
  }
  return true;
}

bool QvSpanOutput::FlushSpanned(SpanOption option) { return WriteAnyBufferedChars(option); }

// The pointer leads into the buffer itself: fill the space before the next flush, which writes it
// as it stands and lets later bytes reuse it.
uint8_t* QvSpanOutput::ReserveSpanned(size_t length) {
  if (fd_ < 0 || !buffer_ || length > static_cast<size_t>(kBufferSize - cursor_)) return nullptr;
  uint8_t* p = buffer_.get() + cursor_;
  cursor_ += static_cast<int>(length);
  return p;
}

bool QvSpanOutput::RawWrite(const uint8_t* p, size_t n) {
  while (n) {
    size_t chunk = n;
    // A failAfter_ of 0 or more is a budget of bytes: writes are cut to it, and once it is used up
    // the call fails with the same code as a full disk.
    if (failAfter_ >= 0) {
      if (failAfter_ == 0) {
        lastError_ = 39;
        failed_ = true;
        return false;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(failAfter_));
    }
    ssize_t w = ::write(fd_, p, chunk);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      lastError_ = (errno == ENOSPC || errno == EDQUOT) ? 39 : 29;
      failed_ = true;
      return false;
    }
    if (failAfter_ >= 0) failAfter_ -= w;
    p += w;
    n -= static_cast<size_t>(w);
    pos_ += w;
    // Keeps the highest position reached, so going back to overwrite earlier bytes does not
    // shorten what ftruncate later leaves.
    if (pos_ > written_) written_ = pos_;
  }
  return true;
}

bool QvSpanOutput::WriteAnyBufferedChars(SpanOption option) {
  if (cursor_ == 0) return true;
  if (fd_ < 0) return false;
  // With counting_ off, bytes go to the current position with no part change and without moving
  // fileOffset_.
  if (split_ && counting_ && fileOffset_ + cursor_ > partSize_) return WriteAnyBufferedCharsSplit(option);
  if (!RawWrite(buffer_.get(), static_cast<size_t>(cursor_))) return false;
  if (counting_) fileOffset_ += cursor_;
  cursor_ = 0;
  return true;
}

bool QvSpanOutput::WriteAnyBufferedCharsSplit(SpanOption option) {
  const uint8_t* p = buffer_.get();
  size_t left = static_cast<size_t>(cursor_);
  if (option == kSpanRecord) {
    // A record never crosses a part boundary: it starts the next part (an empty part keeps it).
    if (fileOffset_ > 0 && !SwitchToNextSplitPart(static_cast<int64_t>(left))) return false;
    if (!RawWrite(p, left)) return false;
    fileOffset_ += static_cast<int64_t>(left);
    cursor_ = 0;
    return true;
  }
  // A part that is exactly full, or overfilled by a long record, must be left before the loop: the
  // room computed there would be zero or negative, and a negative value would turn into a huge
  // size_t.
  if (fileOffset_ >= partSize_ && !SwitchToNextSplitPart(0)) return false;
  // With a part size of 100, 80 bytes in the part and 250 buffered, this writes 20, 100 and 100
  // with a part change after each, and the last 30 follow below. Data that fits exactly starts no
  // new part.
  while (fileOffset_ + static_cast<int64_t>(left) > partSize_) {
    size_t n = static_cast<size_t>(partSize_ - fileOffset_);
    if (!RawWrite(p, n)) return false;
    fileOffset_ += static_cast<int64_t>(n);
    p += n;
    left -= n;
    if (!SwitchToNextSplitPart(0)) return false;
  }
  if (!RawWrite(p, left)) return false;
  fileOffset_ += static_cast<int64_t>(left);
  cursor_ = 0;
  return true;
}

// The order matters: the part is cut and closed, then renamed, and only then is the final name
// free for OpenPartFile, which refuses an existing file.
bool QvSpanOutput::SwitchToNextSplitPart(int64_t reserve) {
  // Cut the finished part back to its contents (the reserve may lie beyond them).
  if (reserved_ && ::ftruncate(fd_, written_) != 0) {
    failed_ = true;
    return false;
  }
  if (::close(fd_) != 0) {
    // The descriptor must not be closed a second time by the destructor, even though close
    // reported an error.
    fd_ = -1;
    failed_ = true;
    return false;
  }
  fd_ = -1;
  std::string name = PartName(path_, part_ + 1);
  if (Exists(name)) {
    if (::unlink(name.c_str()) != 0) {
      Post(317, name);
      throw QvLib::QvFatalError(9);
    }
    // Leftovers of an earlier, longer split.
    for (uint32_t n = part_ + 2;; ++n) {
      std::string next = PartName(path_, n);
      if (!Exists(next) || ::unlink(next.c_str()) != 0) break;
    }
  }
  if (::rename(path_.c_str(), name.c_str()) != 0) {
    Post(318, path_, name);
    throw QvLib::QvFatalError(10);
  }
  finished_.push_back(name);
  if (owner_) {
    QvLib::QvMsg done(319, QvLib::kLibraryArchive);
    done.AddStringParameter(QvLib::FidString(name.c_str()).c_str());
    owner_->ZipStatusLine(done);
  }
  // The next part, under the final name; where it cannot be made, in a folder the owner names.
  const int64_t room = std::max(reserve, kMinReserve);
  const size_t slash = path_.rfind('/');
  const std::string leaf = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  bool again = false;
  bool moved = false;
  while (!OpenPartFile(folder + leaf, room)) {
    QvLib::FidString next;
    // The owner's call takes an int, so a larger reserve is capped at INT32_MAX.
    const int need = static_cast<int>(std::min<int64_t>(room, INT32_MAX));
    if (!owner_ || !owner_->ZipNewPartLocation(static_cast<int>(part_) + 1, QvLib::FidString(folder.c_str()), need,
                                               again, next)) {
      failed_ = true;
      throw QvLib::QvFatalError(8);
    }
    again = true;
    folder = next.Utf8();
    if (folder.empty()) folder = "./";
    if (folder.back() != '/') folder += '/';
    moved = true;
  }
  // PartName builds on path_, so after a move the later parts are also renamed in the new folder.
  path_ = folder + leaf;
  ++part_;
  fileOffset_ = 0;
  written_ = 0;
  if (moved && owner_) {
    std::string shown = folder;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    QvLib::QvMsg m(321, QvLib::kLibraryArchive);
    m.AddInt64(static_cast<int64_t>(part_) + 1);
    m.AddStringParameter(QvLib::FidString(shown.c_str()).c_str());
    owner_->ZipStatusLine(m);
  }
  return true;
}

// Makes the folders of path that are missing, creates the part (never over an existing file) and
// reserves room on the medium, so that a full one shows now rather than in the middle of a record.
// On failure nothing of the attempt is left.
bool QvSpanOutput::OpenPartFile(const std::string& path, int64_t room) {
  // Starting at 1 skips the root slash of an absolute path, which would give an empty folder name.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    struct stat st;
    // EEXIST is accepted because another process may make the folder between stat and mkdir.
    if (::stat(dir.c_str(), &st) != 0 && ::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // posix_fallocate returns its error instead of setting errno, and it also extends the file,
  // which is why reserved_ has to be set.
  int r = ::posix_fallocate(fd, 0, static_cast<off_t>(room));
  // Where the file system cannot allocate ahead, setting the size is the reservation.
  if (r == EOPNOTSUPP || r == EINVAL) r = ::ftruncate(fd, static_cast<off_t>(room)) == 0 ? 0 : errno;
  if (r != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  pos_ = 0;
  reserved_ = true;
  return true;
}

// A negative length copies to the end of the input. Answers 0 on success, 12 for a failed read and
// 13 for a failed write or flush.
int QvSpanOutput::CopyToSpanned(QvLib::QvFileIO& input, int64_t length, SpanOption option) {
  std::unique_ptr<char[]> block(new char[kBufferSize]);
  int64_t want = length;
  while (length < 0 || want > 0) {
    unsigned long n = kBufferSize;
    if (length >= 0) n = static_cast<unsigned long>(std::min<int64_t>(want, kBufferSize));
    uint32_t got = input.Read(block.get(), n);
    if (got == 0) {
      if (input.IsError()) return 12;
      break;
    }
    if (!WriteSpanned(block.get(), got, option)) return 13;
    if (length >= 0) want -= got;
  }
  return FlushSpanned(option) ? 0 : 13;
}

// This is the descriptor's position; bytes still waiting in the buffer are not counted.
int64_t QvSpanOutput::TellSpanned() const { return fd_ < 0 ? -1 : pos_; }

// Moves only the descriptor. Flush first, or the buffered bytes are written at the new place.
bool QvSpanOutput::SeekSpanned(int64_t offset, int origin) {
  if (fd_ < 0) return false;
  const off_t at = ::lseek(fd_, offset, origin);
  if (at < 0) return false;
  pos_ = at;
  return true;
}

// offset counts within the current part. With 1000 bytes written and 200 buffered, 1100 keeps 100
// buffered bytes and flushes them, 900 drops the buffer and cuts the file, and 1300 is refused.
bool QvSpanOutput::TruncateSpanned(int64_t offset, SpanOption option) {
  if (offset > fileOffset_ + cursor_) return false;
  if (offset >= fileOffset_) {
    cursor_ = static_cast<int>(offset - fileOffset_);
    return WriteAnyBufferedChars(option);
  }
  cursor_ = 0;
  // ftruncate does not move the file position, so the seek is needed for the next write to go on
  // at the cut.
  if (::lseek(fd_, offset, SEEK_SET) != offset) return false;
  pos_ = offset;
  fileOffset_ = offset;
  written_ = offset;
  return ::ftruncate(fd_, offset) == 0;
}

// Answers 0 on success or when nothing is open, 1 when the marker, cut, flush or close failed, and
// 2, which overrides 1, when bytes were left in the buffer.
int QvSpanOutput::CloseSpanned(uint32_t* crc, bool flush) {
  if (fd_ < 0) return 0;
  int answer = 0;
  if (split_ && part_ == 0) {
    static const uint8_t kSingle[4] = {'P', 'K', '0', '0'};
    // A split that never left its first part gets these four bytes over the ones at startOffset_,
    // so the caller must have begun with four bytes that may be replaced. pwrite leaves the file
    // position alone.
    if (::pwrite(fd_, kSingle, 4, startOffset_) != 4) answer = 1;
  }
  // Cut before the flush and the checksum, so that both cover the part at its final length.
  if (reserved_ && ::ftruncate(fd_, written_) != 0) answer = 1;
  // A flush that fails is a failed write: the archive must not replace the old one.
  if (flush && ::fsync(fd_) != 0) answer = 1;
  if (crc) {
    uint32_t c = 0;
    std::unique_ptr<uint8_t[]> block(new uint8_t[131072]);
    off_t at = 0;
    for (;;) {
      ssize_t r = ::pread(fd_, block.get(), 131072, at);
      if (r <= 0) break;
      c = QvLib::QvCrc32Update(c, block.get(), static_cast<size_t>(r));
      at += r;
    }
    *crc = c;
  }
  if (::close(fd_) != 0) answer = 1;
  fd_ = -1;
  reserved_ = false;
  if (cursor_ != 0) {
    cursor_ = 0;
    return 2;
  }
  return answer;
}

}  // namespace QvArcLib
