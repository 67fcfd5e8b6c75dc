// Reading LHA member headers of levels 0 to 3, and finding the first header behind a self-extracting
// stub.
//
// Each level has its own fixed part; levels 1 to 3 continue with a chain of extended headers (type byte,
// content, size of the next one). Every size read from the file is checked before it is used: an
// extended header must hold at least its type and next-size field and fit the 4 KiB record buffer, and
// the fixed sizes (level-1 skip size, level-2/3 total size) must cover the extended headers counted, so
// no count goes negative. The level-2/3 header CRC covers the whole header with the CRC field zeroed.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "QvArcLib/Lha/CLha.h"
#include "QvArcLib/Lha/LhaNames.h"

namespace QvArcLib {

namespace {

constexpr size_t kRecordBuffer = 4096;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Long(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Quad(const uint8_t* p) { return Long(p) | (static_cast<uint64_t>(Long(p + 4)) << 32); }

uint8_t Checksum(const uint8_t* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return static_cast<uint8_t>(s);
}

// Seconds since 1970 held to what the 32-bit time field holds: MS-DOS dates reach 2107 and Windows
// times 30828, far past 2038, and a wrapped value would be a date in 1901.
int32_t ClampSeconds(int64_t s) {
  return static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// MS-DOS date and time, read as local calendar time.
int32_t DosToUnix(uint32_t t) {
  struct tm tm {};
  tm.tm_sec = static_cast<int>((t & 0x1F) * 2);
  tm.tm_min = static_cast<int>((t >> 5) & 0x3F);
  tm.tm_hour = static_cast<int>((t >> 11) & 0x1F);
  tm.tm_mday = static_cast<int>((t >> 16) & 0x1F);
  tm.tm_mon = static_cast<int>(((t >> 21) & 0x0F)) - 1;
  tm.tm_year = static_cast<int>((t >> 25) & 0x7F) + 80;
  tm.tm_isdst = -1;
  const time_t when = mktime(&tm);
  if (when == static_cast<time_t>(-1)) return -1;
  return ClampSeconds(static_cast<int64_t>(when));
}

// A Windows time (100 ns since 1601, UTC) as seconds since 1970, held to the 32-bit range.
int32_t WinToUnix(uint64_t w) {
  constexpr int64_t kEpochSeconds = 11644473600;  // 1601 to 1970
  return ClampSeconds(static_cast<int64_t>(w / 10000000ull) - kEpochSeconds);
}

// Whether the n-byte window holds something at p that looks like the start of a header: a method id
// and, by level, a checksummed size byte or a plausible size field.
bool HeaderCandidate(const uint8_t* w, size_t p, size_t n) {
  if (w[p + 2] != '-' || w[p + 3] != 'l' || w[p + 6] != '-') return false;
  const uint8_t level = w[p + 20];
  if (level == 0 || level == 1) {
    const size_t s = w[p];
    return s >= 21 && p + 2 + s <= n && Checksum(w + p + 2, s) == w[p + 1];
  }
  if (level == 2) return Word(w + p) >= 24 && w[p + 19] == 0x20;
  if (level == 3) return Word(w + p) == 4 && w[p + 19] == 0x20;
  return false;
}

}  // namespace

void CLha::header_error(int number, const std::string& a1) {
  if (!probing_) error(number, a1);
}

int64_t CLha::get_extended_header(LhaFile& fp, LzHeader& h, uint64_t first, uint32_t* hcrc) {
  const size_t width = h.size_field_width;
  uint8_t buf[kRecordBuffer + 64 + 8];
  std::string dir, fname, wide_dir, wide_name;
  bool have_dir = false, have_wide_dir = false, have_wide_name = false;
  uint64_t total = 0;
  uint64_t size = first;
  while (size != 0) {
    if (size > kRecordBuffer) {
      header_error(16);
      return -1;
    }
    if (size < 1 + width) {
      header_error(17);
      return -1;
    }
    const size_t n = static_cast<size_t>(size);
    std::memset(buf + n, 0, 64);
    if (fp.Read(buf, n) != n) {
      header_error(17);
      return -1;
    }
    total += n;
    const uint8_t type = buf[0];
    const uint8_t* c = buf + 1;
    const size_t clen = n - 1 - width;
    size_t used = clen;
    switch (type) {
      case 0x00:
        h.header_crc = Word(c);
        if (hcrc) {
          buf[1] = buf[2] = 0;  // the CRC field counts as zero
        }
        break;
      case 0x01: fname.assign(reinterpret_cast<const char*>(c), clen); break;
      case 0x02:
        dir.assign(reinterpret_cast<const char*>(c), clen);
        have_dir = true;
        break;
      case 0x44:
        wide_name = LhaUtf16ToUtf8(c, clen);
        have_wide_name = true;
        break;
      case 0x45:
        wide_dir = LhaUtf16ToUtf8(c, clen);
        have_wide_dir = true;
        break;
      case 0x40:
        h.attribute = c[0];
        h.unix_mode =
            static_cast<uint16_t>((h.unix_mode & ~kLhaTypeMask) | ((h.attribute & 0x10) ? kLhaTypeDir : kLhaTypeFile));
        used = 2;
        break;
      case 0x41: {
        h.creation_time = Quad(c);
        h.last_write_time = Quad(c + 8);
        h.last_access_time = Quad(c + 16);
        if (h.creation_time == 0) h.creation_time = h.last_write_time;
        if (h.last_access_time == 0) h.last_access_time = h.last_write_time;
        if (h.last_write_time != 0) h.mtime = WinToUnix(h.last_write_time);
        used = 24;
        break;
      }
      case 0x46:
        if (clen >= 4) h.code_page = Long(c);
        break;
      case 0x50:
        h.unix_mode = Word(c);
        h.has_unix_mode = true;
        h.attribute =
            static_cast<uint8_t>(((h.unix_mode & kLhaTypeDir) ? 0x10 : 0x20) | ((h.unix_mode & 0x80) ? 0 : 0x01));
        used = 2;
        break;
      case 0x51:
        h.gid = Word(c);
        h.uid = Word(c + 2);
        used = 4;
        break;
      case 0x52: h.group_name.assign(reinterpret_cast<const char*>(c), clen); break;
      case 0x53: h.user_name.assign(reinterpret_cast<const char*>(c), clen); break;
      case 0x54:
        h.mtime = static_cast<int32_t>(Long(c));
        used = 4;
        break;
      default:
        if (verbose && !probing_) warning(28, std::to_string(type));
        break;
    }
    if (hcrc) *hcrc = calccrc(*hcrc, buf, n);
    const uint8_t* next = c + used;
    size = width == 4 ? Long(next) : Word(next);
  }
  if (!fname.empty()) h.name = fname;
  if (have_dir) {
    if (dir.empty() || static_cast<uint8_t>(dir.back()) != 0xFF) dir.push_back(static_cast<char>(0xFF));
  }
  if ((have_wide_name && !wide_name.empty()) || have_wide_dir) {
    // UTF-16 records name the member exactly; a part without one is decoded from its code page.
    std::string name = have_wide_name && !wide_name.empty() ? wide_name : LhaDecodeName(h.name, h.os_id, h.code_page);
    std::string folder = have_wide_dir ? wide_dir : have_dir ? LhaDecodeName(dir, h.os_id, h.code_page) : "";
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    h.name = folder + name;
    h.name_decoded = true;
  } else if (have_dir) {
    h.name = dir + h.name;
  }
  return static_cast<int64_t>(total);
}

bool CLha::read_short_header(LhaFile& fp, uint8_t* data) {
  // Levels 0 and 1: the size byte counts from the method on, the checksum byte covers it all.
  const int S = data[0];
  if (S < 19) {
    header_error(19);
    return false;
  }
  if (S > 19 && fp.Read(data + 21, S - 19) != static_cast<size_t>(S - 19)) {
    header_error(19);
    return false;
  }
  if (Checksum(data + 2, S) != data[1]) {
    header_error(20);
    return false;
  }
  return true;
}

bool CLha::get_header_level0(LhaFile& fp, LzHeader& h, uint8_t* data) {
  const int S = data[0];
  if (!read_short_header(fp, data)) return false;
  h.header_size = S + 2;
  std::memcpy(h.method, data + 2, 5);
  h.packed_size = Long(data + 7);
  h.unpacked_size = Long(data + 11);
  h.mtime = DosToUnix(Long(data + 15));
  h.attribute = data[19];
  h.level = data[20];
  const int N = data[21];
  h.unix_mode = (h.attribute & 0x10) ? 0x41B6 : 0x81B6;
  h.size_field_width = 2;
  const int E = S + 2 - N - 24;
  if (E < -2 || E == -1) {
    header_error(21);
    return false;
  }
  h.name.assign(reinterpret_cast<const char*>(data + 22), N);
  if (E == -2) {
    h.os_id = 0;
    return true;
  }
  const uint8_t* p = data + 22 + N;
  h.crc = Word(p);
  h.has_crc = true;
  if (E == 0) return true;
  h.os_id = p[2];
  if (h.os_id == 'U' && E - 1 >= 11) {
    h.os_minor = p[3];
    h.mtime = static_cast<int32_t>(Long(p + 4));
    h.unix_mode = Word(p + 8);
    h.has_unix_mode = true;
    h.uid = Word(p + 10);
    h.gid = Word(p + 12);
  } else if (h.os_id == 'U') {
    h.os_id = 0;
  }
  return true;
}

bool CLha::get_header_level1(LhaFile& fp, LzHeader& h, uint8_t* data) {
  const int S = data[0];
  if (!read_short_header(fp, data)) return false;
  std::memcpy(h.method, data + 2, 5);
  const uint32_t skip = Long(data + 7);
  h.unpacked_size = Long(data + 11);
  h.mtime = DosToUnix(Long(data + 15));
  h.attribute = data[19];
  h.level = data[20];
  const int N = data[21];
  if (S < N + 25) {  // the name would reach into the CRC, OS byte or size field
    header_error(19);
    return false;
  }
  h.unix_mode = 0x81B6;
  h.size_field_width = 2;
  h.name.assign(reinterpret_cast<const char*>(data + 22), N);
  h.crc = Word(data + 22 + N);
  h.has_crc = true;
  h.os_id = data[24 + N];
  int64_t x = get_extended_header(fp, h, Word(data + S), nullptr);
  if (x < 0) return false;
  if (skip < static_cast<uint64_t>(x)) {
    header_error(19);
    return false;
  }
  h.packed_size = skip - static_cast<uint64_t>(x);
  h.header_size = S + 2 + static_cast<uint64_t>(x);
  return true;
}

void CLha::read_long_header_base(LzHeader& h, const uint8_t* data) {
  // Levels 2 and 3 share the fields from the method to the OS id; mtime is seconds since 1970.
  std::memcpy(h.method, data + 2, 5);
  h.packed_size = Long(data + 7);
  h.unpacked_size = Long(data + 11);
  h.mtime = static_cast<int32_t>(Long(data + 15));
  h.attribute = data[19];
  h.level = data[20];
  h.crc = Word(data + 21);
  h.has_crc = true;
  h.os_id = data[23];
  h.unix_mode = 0x81B6;
}

bool CLha::get_header_level2(LhaFile& fp, LzHeader& h, uint8_t* data) {
  if (fp.Read(data + 21, 5) != 5) {
    header_error(19);
    return false;
  }
  const uint64_t T = Word(data);
  h.header_size = T;
  read_long_header_base(h, data);
  h.size_field_width = 2;
  uint32_t hcrc = calccrc(0, data, 26);
  int64_t x = get_extended_header(fp, h, Word(data + 24), &hcrc);
  if (x < 0) return false;
  if (T < 26 + static_cast<uint64_t>(x)) {
    header_error(19);
    return false;
  }
  for (uint64_t left = T - 26 - static_cast<uint64_t>(x); left > 0; --left) {
    int c = fp.GetChar();
    if (c < 0) {
      header_error(19);
      return false;
    }
    uint8_t b = static_cast<uint8_t>(c);
    hcrc = calccrc(hcrc, &b, 1);
  }
  if (hcrc != h.header_crc) {
    header_error(22);
    return false;
  }
  return true;
}

bool CLha::get_header_level3(LhaFile& fp, LzHeader& h, uint8_t* data) {
  if (Word(data) != 4) {
    header_error(19);
    return false;
  }
  if (fp.Read(data + 21, 11) != 11) {
    header_error(19);
    return false;
  }
  h.size_field_width = 4;
  read_long_header_base(h, data);
  const uint64_t T = Long(data + 24);
  h.header_size = T;
  uint32_t hcrc = calccrc(0, data, 32);
  int64_t x = get_extended_header(fp, h, Long(data + 28), &hcrc);
  if (x < 0) return false;
  if (T < 32 + static_cast<uint64_t>(x)) {
    header_error(19);
    return false;
  }
  uint8_t chunk[4096];
  for (uint64_t left = T - 32 - static_cast<uint64_t>(x); left > 0;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, sizeof chunk));
    if (fp.Read(chunk, n) != n) {
      header_error(19);
      return false;
    }
    hcrc = calccrc(hcrc, chunk, n);
    left -= n;
  }
  if (hcrc != h.header_crc) {
    header_error(22);
    return false;
  }
  return true;
}

bool CLha::get_header(LhaFile& fp, LzHeader& h) {
  h = LzHeader();
  uint8_t data[512] = {};
  int first = fp.GetChar();
  if (first <= 0) return false;
  data[0] = static_cast<uint8_t>(first);
  if (fp.Read(data + 1, 20) != 20) {
    header_error(19);
    return false;
  }
  bool ok;
  switch (data[20]) {
    case 0: ok = get_header_level0(fp, h, data); break;
    case 1: ok = get_header_level1(fp, h, data); break;
    case 2: ok = get_header_level2(fp, h, data); break;
    case 3: ok = get_header_level3(fp, h, data); break;
    default: header_error(23, std::to_string(data[20])); return false;
  }
  if (!ok) return false;
  if (!h.name_decoded) h.name = LhaDecodeName(h.name, h.os_id, h.code_page);
  if ((h.unix_mode & kLhaTypeMask) == kLhaTypeLink) {
    size_t bar = h.name.find('|');
    if (bar == std::string::npos) {
      header_error(24, h.name);
      return false;
    }
    h.link_target = h.name.substr(bar + 1);
    h.name.resize(bar);
  }
  return true;
}

bool CLha::header_follows(LhaFile& fp) {
  const int64_t start = fp.Tell();
  if (start < 0) return false;
  std::string win(65536, '\0');
  const size_t n = fp.Read(win.data(), win.size());
  const uint8_t* w = reinterpret_cast<const uint8_t*>(win.data());
  bool found = false;
  probing_ = true;
  for (size_t p = 0; !found && p + 21 < n; ++p) {
    if (!HeaderCandidate(w, p, n)) continue;
    LzHeader probe;
    if (fp.Seek(start + static_cast<int64_t>(p)) < 0) break;
    const int64_t size = fp.Size();
    found = get_header(fp, probe) && fp.Tell() + static_cast<int64_t>(probe.packed_size) <= size;
  }
  probing_ = false;
  fp.Seek(start);
  return found;
}

int CLha::seek_lha_header(LhaFile& fp) {
  const int64_t start = fp.Tell();
  int first = fp.GetChar();
  if (first < 0) return 0;
  if (first == 0) {
    fp.Seek(start);
    return 0;
  }
  std::string win(65536, '\0');
  win[0] = static_cast<char>(first);
  size_t n = 1 + fp.Read(win.data() + 1, 65535);
  const uint8_t* w = reinterpret_cast<const uint8_t*>(win.data());
  if (n - 1 < 20) return -1;
  for (size_t p = 0; p + 21 < n; ++p) {
    if (!HeaderCandidate(w, p, n)) continue;
    return fp.Seek(start + static_cast<int64_t>(p)) < 0 ? -1 : 1;
  }
  fp.Seek(start);
  return -1;
}

}  // namespace QvArcLib
