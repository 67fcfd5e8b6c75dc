// Filling a header for a file about to be added, and writing headers of levels 0, 1 and 2.
//
// A header is built whole in a 4 KiB buffer and written with one write. build_header answers 0 when the
// header would not fit (long UTF-8 names with user and group names), so the caller can refuse that file
// before anything reaches the archive. Times: level 2 stores the file's st_mtime (seconds since 1970,
// UTC) as it is; levels 0 and 1 store MS-DOS local date and time, level 1 also the exact time in 0x54.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

namespace {

constexpr size_t kHeaderBuffer = 4096;

void PutWord(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLong(uint8_t* p, uint32_t v) {
  PutWord(p, v & 0xFFFF);
  PutWord(p + 2, v >> 16);
}

uint32_t UnixToDos(int32_t t) {
  time_t tt = t;
  struct tm tm {};
  if (localtime_r(&tt, &tm) == nullptr) return 0;
  int year = tm.tm_year - 80;
  if (year < 0) return (1 << 21) | (1 << 16);  // 1980-01-01
  if (year > 127) year = 127;
  return (static_cast<uint32_t>(year) << 25) | (static_cast<uint32_t>(tm.tm_mon + 1) << 21) |
         (static_cast<uint32_t>(tm.tm_mday) << 16) | (static_cast<uint32_t>(tm.tm_hour) << 11) |
         (static_cast<uint32_t>(tm.tm_min) << 5) | static_cast<uint32_t>(tm.tm_sec / 2);
}

uint8_t Checksum(const uint8_t* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return static_cast<uint8_t>(s);
}

// Appends records to a header buffer: each is its size (2 bytes, placed where the previous record's
// next-size field is), type and content. Fails once the buffer is full.
struct RecordWriter {
  uint8_t* buf;
  size_t len;      // bytes used, the pending size field included
  size_t size_at;  // where the pending next-size field is
  bool full = false;
  size_t total = 0;  // sum of record sizes
  void Add(uint8_t type, const void* content, size_t n) {
    size_t size = 1 + n + 2;
    if (full || size > 0xFFFF || len + 1 + n + 2 > kHeaderBuffer) {
      full = true;
      return;
    }
    PutWord(buf + size_at, static_cast<unsigned>(size));
    buf[len] = type;
    if (n) std::memcpy(buf + len + 1, content, n);
    size_at = len + 1 + n;
    len = size_at + 2;
    PutWord(buf + size_at, 0);
    total += size;
  }
};

}  // namespace

bool CLha::init_header(const std::string& stored, const std::string& path, const struct stat& st, LzHeader& h) {
  h = LzHeader();
  if (stored.empty() || stored.size() > 1023) return false;
  std::memcpy(h.method, "-lh0-", 5);
  h.unpacked_size = static_cast<uint64_t>(st.st_size);
  h.attribute = 0x20;
  h.level = static_cast<uint8_t>(header_level);
  h.name = stored;
  if (S_ISDIR(st.st_mode)) {
    std::memcpy(h.method, "-lhd-", 5);
    h.attribute = 0x10;
    h.unpacked_size = 0;
    if (h.name.back() != '/') h.name.push_back('/');
  } else if (S_ISLNK(st.st_mode)) {
    std::memcpy(h.method, "-lhd-", 5);
    h.attribute = 0x10;
    h.unpacked_size = 0;
    char buf[4101];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n > 0) h.link_target.assign(buf, static_cast<size_t>(n));
  }
  h.crc = 0;
  h.os_id = 'U';
  h.mtime = static_cast<int32_t>(st.st_mtime);
  h.unix_mode = static_cast<uint16_t>(st.st_mode);
  h.uid = static_cast<uint16_t>(st.st_uid);
  h.gid = static_cast<uint16_t>(st.st_gid);
  return true;
}

size_t CLha::build_header(LzHeader& h, uint8_t* buf) {
  std::string path = h.name;
  if ((h.unix_mode & kLhaTypeMask) == kLhaTypeLink) {
    if (h.name.find('|') != std::string::npos) {
      warning(29, h.name);
      for (char& c : h.name)
        if (c == '|') c = '_';
    }
    if (h.name.size() + h.link_target.size() >= 1023) fatal_error(2, h.name, h.link_target);
    path = h.name + "|" + h.link_target;
  }
  std::memset(buf, 0, kHeaderBuffer);
  const uint8_t level = h.level;
  for (char& c : path)
    if (c == '/') c = level == 0 ? '\\' : static_cast<char>(0xFF);
  std::memcpy(buf + 2, h.method, 5);
  PutLong(buf + 11, static_cast<uint32_t>(h.unpacked_size));
  buf[20] = level;
  if (level == 0) {
    const size_t N = path.size();
    if (N > (omit_unix_info ? 233u : 221u)) fatal_error(1, h.name);
    PutLong(buf + 7, static_cast<uint32_t>(h.packed_size));
    PutLong(buf + 15, UnixToDos(h.mtime));
    buf[19] = h.attribute;
    buf[21] = static_cast<uint8_t>(N);
    std::memcpy(buf + 22, path.data(), N);
    PutWord(buf + 22 + N, h.crc & 0xFFFF);
    size_t S;
    if (omit_unix_info) {
      S = N + 22;
    } else {
      uint8_t* p = buf + 24 + N;
      p[0] = 'U';
      p[1] = 0;
      PutLong(p + 2, static_cast<uint32_t>(h.mtime));
      PutWord(p + 6, h.unix_mode);
      PutWord(p + 8, h.uid);
      PutWord(p + 10, h.gid);
      S = N + 34;
    }
    buf[0] = static_cast<uint8_t>(S);
    buf[1] = Checksum(buf + 2, S);
    return S + 2;
  }
  if (level > 2) fatal_error(3, std::to_string(level));
  // Directory part (with its last 0xFF) and base name.
  size_t cut = path.rfind(static_cast<char>(0xFF));
  std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  auto unix_records = [&](RecordWriter& w) {
    if (omit_unix_info) return;
    uint8_t v[4];
    PutWord(v, h.unix_mode);
    w.Add(0x50, v, 2);
    PutWord(v, h.gid);
    PutWord(v + 2, h.uid);
    w.Add(0x51, v, 4);
    if (!h.group_name.empty()) w.Add(0x52, h.group_name.data(), h.group_name.size());
    if (!h.user_name.empty()) w.Add(0x53, h.user_name.data(), h.user_name.size());
    if (level == 1) {
      PutLong(v, static_cast<uint32_t>(h.mtime));
      w.Add(0x54, v, 4);
    }
  };
  if (level == 1) {
    const bool long_name = base.size() > 230;
    const size_t N = long_name ? 0 : base.size();
    PutLong(buf + 15, UnixToDos(h.mtime));
    buf[19] = 0x20;
    buf[21] = static_cast<uint8_t>(N);
    std::memcpy(buf + 22, base.data(), N);
    PutWord(buf + 22 + N, h.crc & 0xFFFF);
    buf[24 + N] = omit_unix_info ? 0 : 'U';
    const size_t S = 25 + N;
    RecordWriter w{buf, S + 2, S};
    PutWord(buf + S, 0);
    if (long_name) w.Add(0x01, base.data(), base.size());
    if (!dir.empty()) w.Add(0x02, dir.data(), dir.size());
    unix_records(w);
    if (w.full) return 0;
    h.packed_size += w.total;
    PutLong(buf + 7, static_cast<uint32_t>(h.packed_size));
    buf[0] = static_cast<uint8_t>(S);
    buf[1] = Checksum(buf + 2, S);
    return w.len;
  }
  // Level 2.
  PutLong(buf + 7, static_cast<uint32_t>(h.packed_size));
  PutLong(buf + 15, static_cast<uint32_t>(h.mtime));
  buf[19] = 0x20;
  PutWord(buf + 21, h.crc & 0xFFFF);
  buf[23] = omit_unix_info ? 0 : 'U';
  RecordWriter w{buf, 26, 24};
  PutWord(buf + 24, 0);
  const uint8_t zero[2] = {0, 0};
  w.Add(0x00, zero, 2);
  w.Add(0x01, base.data(), std::min<size_t>(base.size(), 65532));
  if (!dir.empty()) w.Add(0x02, dir.data(), std::min<size_t>(dir.size(), 65532));
  unix_records(w);
  size_t len = w.len;
  if ((len & 0xFF) == 0) {
    // The trailing zero byte must fit too; a header that ends exactly at the buffer's end does not.
    if (len + 1 > kHeaderBuffer)
      w.full = true;
    else
      buf[len++] = 0;
  }
  if (w.full) return 0;
  PutWord(buf, static_cast<unsigned>(len));
  PutWord(buf + 27, calccrc(0, buf, len));
  return len;
}

size_t CLha::header_length(const LzHeader& h) {
  LzHeader copy = h;
  uint8_t buf[kHeaderBuffer];
  return build_header(copy, buf);
}

void CLha::write_header(LhaFile& fp, LzHeader& h) {
  uint8_t buf[kHeaderBuffer];
  size_t len = build_header(h, buf);
  if (len == 0 || fp.Write(buf, len) != len) fatal_error(4);
  h.header_size = len;
}

}  // namespace QvArcLib
