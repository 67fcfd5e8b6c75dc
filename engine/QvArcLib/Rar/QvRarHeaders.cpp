// The walk reads one block header at a time from a source (memory or file) into a buffer no larger
// than the format allows, checks its CRC, takes what it needs through QvRarCursor, and skips the
// block's data by offset. RAR 4 headers carry a 16-bit CRC of the header; RAR 5 headers a CRC-32 and
// variable-length integers. After encrypted headers nothing more can be read.
#include "QvArcLib/Rar/QvRarHeaders.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "QvArcLib/Rar/QvRarCursor.h"
#include "QvLib/QvCrc32.h"

namespace QvArcLib {
namespace {

// Turns the bytes of one volume into a list of members with names, sizes, flags and data offsets,
// without unpacking any data. Parsing first finds the signature, which fixes the format and the
// start position, and then runs the walk for that format. Both walks fill the same result with RAR
// 4 style flags and method numbers, so its users need not care which format was read. Problems are
// recorded in the result's error field instead of being thrown, and members found before the
// problem stay in the list.
constexpr uint8_t kSig4[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kSig5[8] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
constexpr uint64_t kMaxSfx = 0x200000;        // signature searched this far
constexpr uint64_t kMaxHeader5 = 0x200000;    // RAR 5 headers are at most 2 MiB
constexpr size_t kMaxFiles = 1u << 20;        // entries kept per volume

class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;
};

// Keeps a pointer to the caller's bytes, not a copy, so they must outlive the parse.
class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint64_t Size() const override { return n_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override {
    // The offset is tested first so that the subtraction cannot wrap; adding offset and n instead
    // could overflow.
    if (offset > n_ || n > n_ - offset) return false;
    std::memcpy(out, d_ + offset, n);
    return true;
  }

 private:
  const uint8_t* d_;
  size_t n_;
};

// Borrows the descriptor; QvRarReadVolume opens and closes it. The size is taken once, before
// parsing.
class FileSource final : public Source {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<uint8_t*>(out);
    // pread may deliver less than asked, so the rest is requested until n bytes are there. Zero
    // bytes means the file has become shorter than its recorded size, and counts as a failure.
    while (n > 0) {
      const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

// Takes values up to 0xFFFF; DecodeWideName writes four-byte sequences itself. 0xFC becomes C3 BC:
// 0xC0 | 3, then 0x80 | 0x3C.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A RAR 4 name with the Unicode flag: the 8-bit name, a zero, then the wide name coded against it
// (two flag bits an item: a low byte, a low byte with the common high byte, a full 16-bit unit, or a
// run copied from the 8-bit name). Without the zero the name is UTF-8 already.
std::string DecodeWideName(const std::string& field) {
  const size_t zero = field.find('\0');
  if (zero == std::string::npos) return field;
  const std::string narrow = field.substr(0, zero);
  QvRarCursor c(reinterpret_cast<const uint8_t*>(field.data()) + zero + 1, field.size() - zero - 1);
  std::vector<uint16_t> wide;
  const size_t maxLen = 0x10000;
  // The first byte after the zero is the high byte shared by the items that do not carry their
  // own.
  const uint8_t high = c.U8();
  uint8_t flags = 0;
  int flagBits = 0;
  while (!c.AtEnd() && !c.Failed() && wide.size() < maxLen) {
    if (flagBits == 0) {
      flags = c.U8();
      flagBits = 8;
    }
    flagBits -= 2;
    // Items are taken from the top of the flag byte: 0x1B, binary 00 01 10 11, means a low byte, a
    // byte with the common high byte, a full unit and a run, in that order. A new flag byte is
    // fetched after four items.
    switch ((flags >> flagBits) & 3) {
      case 0: wide.push_back(c.U8()); break;
      case 1: wide.push_back(static_cast<uint16_t>(c.U8() | (high << 8))); break;
      case 2: wide.push_back(c.U16()); break;
      default: {
        const uint8_t len = c.U8();
        if ((len & 0x80) != 0) {
          const uint8_t correction = c.U8();
          // The low seven bits plus 2 give the run length, so 0x83 copies 5 characters. Each is
          // taken from the narrow name at the position being written, shifted by the correction
          // and given the common high byte. The limit on the wide name is checked inside the loop
          // because a run can cross it.
          for (int i = 0; i < (len & 0x7F) + 2 && wide.size() < maxLen; ++i) {
            const size_t at = wide.size();
            const uint8_t b = at < narrow.size() ? static_cast<uint8_t>(narrow[at]) : 0;
            wide.push_back(static_cast<uint16_t>(((b + correction) & 0xFF) | (high << 8)));
          }
        } else {
          for (int i = 0; i < len + 2 && wide.size() < maxLen; ++i) {
            const size_t at = wide.size();
            wide.push_back(at < narrow.size() ? static_cast<uint8_t>(narrow[at]) : 0);
          }
        }
        break;
      }
    }
  }
  // If the coded part breaks off before yielding a single unit, the 8-bit name is used; otherwise
  // what was decoded so far is kept.
  if (c.Failed() && wide.empty()) return narrow;
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t u = wide[i];
    if (u == 0) break;
    // A high and a low surrogate are joined into one code point. D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600, written as F0 9F 98 80.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
      continue;
    }
    AppendUtf8(out, u);
  }
  return out;
}

uint32_t Crc(const uint8_t* p, size_t n) { return QvLib::QvCrc32Update(0, p, n); }

// Finds the signature at the start or within the SFX window; sets format and sfxSize.
bool FindSignature(const Source& src, QvRarVolumeInfo& info) {
  // The extra eight bytes let a signature that starts exactly at the end of the search window be
  // compared in full.
  const uint64_t limit = std::min<uint64_t>(src.Size(), kMaxSfx + sizeof kSig5);
  std::vector<uint8_t> buf(static_cast<size_t>(limit));
  if (limit < sizeof kSig4 || !src.ReadAt(0, buf.data(), buf.size())) return false;
  for (size_t i = 0; i + sizeof kSig4 <= buf.size(); ++i) {
    if (buf[i] != 0x52) continue;
    // The two signatures differ in their seventh byte, so at most one can match at a position. The
    // longer one needs its own length check, since the loop guarantees room for only seven bytes.
    if (i + sizeof kSig5 <= buf.size() && std::memcmp(&buf[i], kSig5, sizeof kSig5) == 0) {
      info.format = 5;
      info.sfxSize = i;
      return true;
    }
    if (std::memcmp(&buf[i], kSig4, sizeof kSig4) == 0) {
      info.format = 4;
      info.sfxSize = i;
      return true;
    }
  }
  return false;
}

void Walk4(const Source& src, QvRarVolumeInfo& info) {
  uint64_t pos = info.sfxSize + sizeof kSig4;
  std::vector<uint8_t> hdr;
  while (pos < src.Size()) {
    uint8_t base[7];
    if (!src.ReadAt(pos, base, sizeof base)) {
      // Old archives may end without an end block; trailing bytes shorter than a header end the walk.
      return;
    }
    // The seven fixed bytes are read first to learn the header's length; the whole header is then
    // read again from its start. A length below 7 is refused, which also keeps the length of the
    // CRC range from going negative.
    const uint16_t headSize = static_cast<uint16_t>(base[5] | (base[6] << 8));
    const uint8_t type = base[2];
    const uint16_t flags = static_cast<uint16_t>(base[3] | (base[4] << 8));
    if (QvRarBadIf(headSize < 7, info, kErarBadArchive)) return;
    hdr.resize(headSize);
    if (QvRarBadIf(!src.ReadAt(pos, hdr.data(), headSize), info, kErarBadArchive)) return;
    const uint16_t storedCrc = static_cast<uint16_t>(hdr[0] | (hdr[1] << 8));
    // The stored value is the low half of a CRC-32 over everything after the CRC field itself.
    const bool crcOk = static_cast<uint16_t>(Crc(hdr.data() + 2, headSize - 2u) & 0xFFFF) == storedCrc;
    QvRarCursor c(hdr.data(), hdr.size());
    c.Skip(7);
    uint64_t addSize = 0;
    // Taken from the first four bytes after the fixed part, where a file header has its packed
    // size. That is why the file case starts over with a second cursor at offset 7.
    if ((flags & 0x8000) != 0 || type == 0x74 || type == 0x7A) addSize = c.U32();
    if (QvRarBadIf(c.Failed(), info, kErarBadArchive)) return;
    switch (type) {
      case 0x73: {  // main header
        if (QvRarBadIf(!crcOk, info, kErarBadArchive)) return;
        info.arcFlags = flags & 0x01FF;
        if ((flags & 0x0080) != 0) return;  // the rest is encrypted
        break;
      }
      case 0x74: {  // file header
        if (QvRarBadIf(!crcOk, info, kErarBadData)) return;
        QvRarFileHeader f;
        QvRarCursor d(hdr.data(), hdr.size());
        d.Skip(7);
        uint64_t pack = d.U32();
        uint64_t unp = d.U32();
        f.hostOs = d.U8();
        f.fileCrc = d.U32();
        f.crcPresent = true;
        f.dosTime = d.U32();
        f.unpVer = d.U8();
        f.method = d.U8();
        const uint16_t nameSize = d.U16();
        f.fileAttr = d.U32();
        // The high halves of both sizes stand after the attributes and before the name, so they
        // must be read here even though they complete values read earlier.
        if ((flags & 0x0100) != 0) {
          pack |= static_cast<uint64_t>(d.U32()) << 32;
          unp |= static_cast<uint64_t>(d.U32()) << 32;
        }
        std::string raw = d.Bytes(nameSize);
        if (QvRarBadIf(d.Failed(), info, kErarBadData)) return;
        f.name = (flags & 0x0200) != 0 ? DecodeWideName(raw) : raw;
        for (auto& ch : f.name)
          if (ch == '\\') ch = '/';  // RAR 4 stores "\\" between path components
        f.packSize = pack;
        f.unpSize = unp;
        // All ones marks an unknown size, but only with the 64-bit fields present; a 32-bit
        // 0xFFFFFFFF is a real size.
        f.unpSizeKnown = !((flags & 0x0100) != 0 && unp == ~0ull);
        f.flags = flags & (kRarFileSplitBefore | kRarFileSplitAfter | kRarFileEncrypted | kRarFileSolid);
        // A directory is marked by all three of these bits being set together; one or two of them
        // do not count.
        if ((flags & 0x00E0) == 0x00E0) f.flags |= kRarFileDirectory;
        f.symlink = f.hostOs == kRarHostUnix && (f.fileAttr & 0xF000) == 0xA000;
        f.dataOffset = pos + headSize;
        if (QvRarBadIf(info.files.size() >= kMaxFiles, info, kErarBadArchive)) return;
        info.files.push_back(std::move(f));
        // Replaces the 32-bit value read above. For a member of exactly 4 GiB that value is 0, and
        // the walk would go on inside the member's data.
        addSize = pack;
        break;
      }
      case 0x7B: {  // end of archive
        info.endSeen = true;
        info.moreVolumes = (flags & 0x0001) != 0;
        return;
      }
      default:
        break;  // comments, service blocks, recovery records: skipped with their data
    }
    const uint64_t next = pos + headSize + addSize;
    if (QvRarBadIf(next < pos, info, kErarBadArchive)) return;
    pos = next;
  }
}

void Walk5(const Source& src, QvRarVolumeInfo& info) {
  uint64_t pos = info.sfxSize + sizeof kSig5;
  std::vector<uint8_t> hdr;
  while (pos < src.Size()) {
    // Four CRC bytes plus the ten bytes a variable-length size can take. Near the end of the
    // volume less is read, but at least one size byte must be there.
    uint8_t head[4 + 10];
    const size_t avail = static_cast<size_t>(std::min<uint64_t>(sizeof head, src.Size() - pos));
    if (QvRarBadIf(avail < 5 || !src.ReadAt(pos, head, avail), info, kErarBadArchive)) return;
    QvRarCursor pre(head, avail);
    const uint32_t storedCrc = pre.U32();
    const uint64_t headerSize = pre.VInt();
    if (QvRarBadIf(pre.Failed() || headerSize == 0 || headerSize > kMaxHeader5, info, kErarBadArchive)) return;
    // The size field counts what follows it. With size bytes 8A 01 the header size is 138, the
    // field is 2 bytes long, and the block header takes 4 + 2 + 138 = 144 bytes.
    const size_t sizeLen = pre.Offset() - 4;
    const uint64_t total = 4 + sizeLen + headerSize;
    hdr.resize(static_cast<size_t>(total));
    if (QvRarBadIf(!src.ReadAt(pos, hdr.data(), hdr.size()), info, kErarBadArchive)) return;
    // The CRC covers the size field too, so it starts right after the stored value.
    if (QvRarBadIf(Crc(hdr.data() + 4, hdr.size() - 4) != storedCrc, info, kErarBadData)) return;
    QvRarCursor c(hdr.data() + 4 + sizeLen, static_cast<size_t>(headerSize));
    const uint64_t type = c.VInt();
    const uint64_t hflags = c.VInt();
    uint64_t extraSize = 0;
    uint64_t dataSize = 0;
    if ((hflags & 0x0001) != 0) extraSize = c.VInt();
    if ((hflags & 0x0002) != 0) dataSize = c.VInt();
    // Without the comparison the subtraction below could wrap; the extra area lies at the tail of
    // the header.
    if (QvRarBadIf(c.Failed() || extraSize > headerSize, info, kErarBadArchive)) return;
    const size_t extraStart = static_cast<size_t>(headerSize - extraSize);
    switch (type) {
      case 1: {  // main archive header
        const uint64_t aflags = c.VInt();
        if ((aflags & 0x0001) != 0) info.arcFlags |= kRarArcVolume | kRarArcNewNumbering;
        if ((aflags & 0x0004) != 0) info.arcFlags |= kRarArcSolid;
        if ((aflags & 0x0010) != 0) info.arcFlags |= kRarArcLock;
        if ((aflags & 0x0002) != 0) {
          const uint64_t vol = c.VInt();
          if (vol <= 0xFFFFFFFFu) info.volumeNumber = static_cast<uint32_t>(vol);
        } else {
          // A header without a volume number belongs to the first volume, which includes archives
          // of a single file.
          info.arcFlags |= kRarArcFirstVolume;
        }
        if (QvRarBadIf(c.Failed(), info, kErarBadArchive)) return;
        break;
      }
      case 2: {  // file header (3, service headers, are not entries)
        QvRarFileHeader f;
        const uint64_t fflags = c.VInt();
        f.unpSize = c.VInt();
        f.unpSizeKnown = (fflags & 0x0008) == 0;
        f.fileAttr = static_cast<uint32_t>(c.VInt());
        if ((fflags & 0x0002) != 0) f.unixTime = c.U32();
        if ((fflags & 0x0004) != 0) {
          f.fileCrc = c.U32();
          f.crcPresent = true;
        }
        const uint64_t comp = c.VInt();
        const uint64_t host = c.VInt();
        const uint64_t nameLen = c.VInt();
        // The length is clamped before the cast so that a huge value cannot shrink to a plausible
        // one; the line below then refuses the original length.
        f.name = c.Bytes(static_cast<size_t>(std::min<uint64_t>(nameLen, headerSize)));
        if (QvRarBadIf(c.Failed() || nameLen > headerSize, info, kErarBadData)) return;
        // Three bits, moved into the range RAR 4 uses: comp 0x180 gives 3 and so 0x33.
        f.method = 0x30 + static_cast<uint32_t>((comp >> 7) & 7);
        f.unpVer = 50;
        f.dictBits = static_cast<uint32_t>((comp >> 10) & 0x0F);
        f.hostOs = host == 1 ? kRarHostUnix : kRarHostWin32;
        if ((fflags & 0x0001) != 0) f.flags |= kRarFileDirectory;
        if ((comp & 0x40) != 0) f.flags |= kRarFileSolid;
        if ((hflags & 0x0008) != 0) f.flags |= kRarFileSplitBefore;
        if ((hflags & 0x0010) != 0) f.flags |= kRarFileSplitAfter;
        f.packSize = dataSize;
        // Extra records: encryption (1), times (3), redirection (5).
        QvRarCursor x(hdr.data() + 4 + sizeLen + extraStart, static_cast<size_t>(extraSize));
        while (!x.AtEnd() && !x.Failed()) {
          const uint64_t recSize = x.VInt();
          const size_t recStart = x.Offset();
          // A malformed record ends the reading of extras but not the walk: the member is kept
          // with what is known so far.
          if (x.Failed() || recSize == 0 || recSize > x.Left()) break;
          const uint64_t recType = x.VInt();
          if (recType == 1) f.flags |= kRarFileEncrypted;
          if (recType == 5) f.symlink = true;
          // A time from the file header itself takes precedence over one in the extra area.
          if (recType == 3 && !f.unixTime) {
            const uint64_t tflags = x.VInt();
            if ((tflags & 0x0002) != 0) {  // modification time present
              if ((tflags & 0x0001) != 0) {
                f.unixTime = x.U32();
              } else {
                const uint64_t ft = x.U64();
                // Converts a Windows file time in 100 ns steps to Unix seconds: 116444736050000000
                // gives 5. Earlier times leave the field unset.
                if (!x.Failed() && ft >= 116444736000000000ull) f.unixTime = static_cast<int64_t>((ft - 116444736000000000ull) / 10000000ull);
              }
            }
          }
          // Goes by the record's declared size, not by what was read, so unknown types and unread
          // fields are passed over.
          x.Seek(recStart + static_cast<size_t>(recSize));
        }
        f.dataOffset = pos + total;
        if (QvRarBadIf(info.files.size() >= kMaxFiles, info, kErarBadArchive)) return;
        info.files.push_back(std::move(f));
        break;
      }
      // Stopping here is not an error; the flag tells the caller why no members follow.
      case 4:  // archive encryption header: everything after it is encrypted
        info.arcFlags |= kRarArcEncryptedHeaders;
        return;
      case 5: {
        const uint64_t eflags = c.VInt();
        info.endSeen = true;
        info.moreVolumes = (eflags & 0x0001) != 0;
        return;
      }
      default:
        break;
    }
    const uint64_t next = pos + total + dataSize;
    if (QvRarBadIf(next < pos, info, kErarBadArchive)) return;
    pos = next;
  }
}

QvRarVolumeInfo Parse(const Source& src) {
  QvRarVolumeInfo info;
  if (!FindSignature(src, info)) {
    info.error = kErarUnknownFormat;
    return info;
  }
  if (info.format == 4) {
    Walk4(src, info);
  } else {
    Walk5(src, info);
  }
  return info;
}

}  // namespace

QvRarVolumeInfo QvRarParseVolume(const uint8_t* data, size_t size) { return Parse(MemorySource(data, size)); }

QvRarVolumeInfo QvRarReadVolume(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    QvRarVolumeInfo info;
    info.error = kErarEOpen;
    return info;
  }
  // The size comes from seeking to the end, so something that cannot be sought, such as a pipe, is
  // reported as a read error. The position left behind does not matter, because pread takes its
  // own offset.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  QvRarVolumeInfo info = size < 0 ? QvRarVolumeInfo{} : Parse(FileSource(fd, static_cast<uint64_t>(size)));
  if (size < 0) info.error = kErarERead;
  ::close(fd);
  return info;
}

}  // namespace QvArcLib
