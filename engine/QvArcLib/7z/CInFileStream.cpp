// Plain POSIX reads and seeks; an interrupted read is retried, a failed one reported as E_FAIL.
#include "QvArcLib/7z/CInFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace QvArcLib {

// Wraps one POSIX descriptor in a reference-counted stream: Open creates it, Read and Seek work on
// the descriptor's own file position, and the destructor closes it. Open takes the first reference
// on behalf of its caller, who has to release it.
CInFileStream* CInFileStream::Open(const std::string& utf8Path) {
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto* s = new CInFileStream(fd);
  s->AddRef();
  return s;
}

CInFileStream::~CInFileStream() { ::close(fd_); }

HRESULT7z CInFileStream::Read(void* data, uint32_t size, uint32_t* processed) {
  if (processed != nullptr) *processed = 0;
  while (true) {
    // May deliver fewer bytes than asked for; zero bytes with kS_OK means the end of the file.
    const ssize_t got = ::read(fd_, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kE_FAIL;
    if (processed != nullptr) *processed = static_cast<uint32_t>(got);
    return kS_OK;
  }
}

HRESULT7z CInFileStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  if (origin > 2) return kSTG_E_INVALIDFUNCTION;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return kE_FAIL;
  if (newPosition != nullptr) *newPosition = static_cast<uint64_t>(pos);
  return kS_OK;
}

}  // namespace QvArcLib
