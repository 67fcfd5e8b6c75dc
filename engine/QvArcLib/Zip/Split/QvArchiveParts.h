// QvArchiveParts: the bytes of an archive that is one file or a set of split parts, read by position
// as if the parts were one file. Each part is opened once; a member's (part, offset) becomes an offset
// into the joined bytes through Start(part), and Pread goes on from the end of one part into the next,
// so a member's data may cross any number of part boundaries. Reads are positioned (pread), so many
// threads read at once.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace QvArcLib {

class QvArchiveParts {
 public:
  QvArchiveParts() = default;
  ~QvArchiveParts();
  QvArchiveParts(const QvArchiveParts&) = delete;
  QvArchiveParts& operator=(const QvArchiveParts&) = delete;

  // Opens the files in part order; false (and nothing open) when one cannot be opened or sized.
  bool Open(const std::vector<std::string>& paths);
  // One open descriptor, borrowed: read like a single part, never closed here.
  bool Borrow(int fd);
  void Close();
  // The split parts of an archive whose last part is lastPath: name.z01 ... (".z100" from part 100 on,
  // ".zx01" for Zipx), or name.001 / name.ext.001 forms; the last part is lastPath itself. A part that
  // is not found has an empty name.
  static std::vector<std::string> SplitPartNames(const std::string& lastPath, int parts);

  int64_t Size() const { return starts_.empty() ? 0 : starts_.back(); }
  size_t Count() const { return fds_.size(); }
  // Where a part begins in the joined bytes; -1 for a part that is not there.
  int64_t Start(uint32_t part) const;
  // Up to n bytes at offset, crossing parts; 0 at the end, -1 on a read failure (errno set).
  ssize_t Pread(void* buffer, size_t n, int64_t offset) const;
  // The first part's descriptor (a single-file archive's only one).
  int FirstFd() const { return fds_.empty() ? -1 : fds_.front(); }

 private:
  std::vector<int> fds_;
  std::vector<int64_t> starts_;  // starts_[i] is where part i begins; one more entry for the end
  bool borrowed_ = false;
};

}  // namespace QvArcLib
