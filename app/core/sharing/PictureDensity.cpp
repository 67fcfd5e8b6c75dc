// Each format is found by its signature and walked to the one field that says it; `Bytes` answers 0 past
// the end, so a walk over a cut or damaged header ends where its checks fail, never outside the data.
#include "core/sharing/PictureDensity.h"

#include <cstdint>
#include <optional>

namespace quova::PictureDensity {

namespace {

enum class Kind { Other, Jpeg, Png, Tiff, Bmp };

struct Bytes {
  const QByteArray& data;
  bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= data.size() && n <= data.size() - at; }
  uint32_t u8(qint64 at) const { return has(at, 1) ? uint8_t(data[at]) : 0; }
  uint32_t be16(qint64 at) const { return u8(at) << 8 | u8(at + 1); }
  uint32_t be32(qint64 at) const { return be16(at) << 16 | be16(at + 2); }
  uint32_t le16(qint64 at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t le32(qint64 at) const { return le16(at) | le16(at + 2) << 16; }
};

Kind kindOf(const QByteArray& d) {
  if (d.startsWith("\xff\xd8")) return Kind::Jpeg;
  if (d.startsWith("\x89PNG\r\n\x1a\n")) return Kind::Png;
  if (d.startsWith(QByteArray("II*\0", 4)) || d.startsWith(QByteArray("MM\0*", 4))) return Kind::Tiff;
  if (d.startsWith("BM")) return Kind::Bmp;
  return Kind::Other;
}

// The offset of the first JFIF APP0 segment's units byte, before the scan starts.
std::optional<qint64> jfifUnits(const Bytes& b) {
  qint64 at = 2;
  while (b.has(at, 4)) {
    if (b.u8(at) != 0xff) return std::nullopt;
    const uint32_t marker = b.u8(at + 1);
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) return std::nullopt;  // the scan or the end
    const uint32_t length = b.be16(at + 2);
    if (length < 2 || !b.has(at + 2, length)) return std::nullopt;
    if (marker == 0xe0 && length >= 16 && b.data.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) return at + 11;
    at += 2 + length;
  }
  return std::nullopt;
}

// The offset of the PNG chunk of that type (its length field), before the image data.
std::optional<qint64> pngChunk(const Bytes& b, const char* type) {
  qint64 at = 8;
  while (b.has(at, 12)) {
    const uint32_t length = b.be32(at);
    const QByteArray name = b.data.mid(at + 4, 4);
    if (length > 0x7fffffff || !b.has(at + 8, qint64(length) + 4)) return std::nullopt;
    if (name == type) return at;
    if (name == "IDAT" || name == "IEND") return std::nullopt;
    at += 12 + qint64(length);
  }
  return std::nullopt;
}

struct TiffEntries {
  std::optional<qint64> xres, yres, unit;  // offsets of the entries
  bool little = true;
};

TiffEntries tiffEntries(const Bytes& b) {
  TiffEntries t;
  t.little = b.data.startsWith("II");
  auto u16 = [&](qint64 at) { return t.little ? b.le16(at) : b.be16(at); };
  auto u32 = [&](qint64 at) { return t.little ? b.le32(at) : b.be32(at); };
  const qint64 ifd = u32(4);
  if (!b.has(ifd, 2)) return t;
  const qint64 count = u16(ifd);
  for (qint64 i = 0; i < count; ++i) {
    const qint64 entry = ifd + 2 + 12 * i;
    if (!b.has(entry, 12)) break;
    switch (u16(entry)) {
      case 282: t.xres = entry; break;
      case 283: t.yres = entry; break;
      case 296: t.unit = entry; break;
      default: break;
    }
  }
  return t;
}

bool tiffDeclares(const Bytes& b) {
  const TiffEntries t = tiffEntries(b);
  auto u16 = [&](qint64 at) { return t.little ? b.le16(at) : b.be16(at); };
  auto u32 = [&](qint64 at) { return t.little ? b.le32(at) : b.be32(at); };
  // A missing unit is the inch; a resolution is a rational (type 5) held at the entry's offset.
  const uint32_t unit = t.unit ? u16(*t.unit + 8) : 2;
  if (!t.xres || !t.yres || (unit != 2 && unit != 3)) return false;
  for (const qint64 entry : {*t.xres, *t.yres}) {
    if (u16(entry + 2) != 5) return false;
    const qint64 value = u32(entry + 8);
    if (!b.has(value, 8) || u32(value) == 0 || u32(value + 4) == 0) return false;
  }
  return true;
}

}  // namespace

bool declared(const QByteArray& bytes) {
  const Bytes b{bytes};
  switch (kindOf(bytes)) {
    case Kind::Jpeg: {
      const std::optional<qint64> units = jfifUnits(b);
      return units && (b.u8(*units) == 1 || b.u8(*units) == 2) && b.be16(*units + 1) > 0 && b.be16(*units + 3) > 0;
    }
    case Kind::Png: {
      const std::optional<qint64> chunk = pngChunk(b, "pHYs");
      return chunk && b.be32(*chunk) == 9 && b.u8(*chunk + 16) == 1 && b.be32(*chunk + 8) > 0 && b.be32(*chunk + 12) > 0;
    }
    case Kind::Tiff: return tiffDeclares(b);
    case Kind::Bmp: return b.has(14, 32) && b.le32(14) >= 40 && int32_t(b.le32(38)) > 0 && int32_t(b.le32(42)) > 0;
    case Kind::Other: break;
  }
  return false;
}

QByteArray withoutDensity(const QByteArray& encoded) {
  QByteArray out = encoded;
  const Bytes b{encoded};
  switch (kindOf(encoded)) {
    case Kind::Jpeg:
      if (const std::optional<qint64> units = jfifUnits(b)) {
        out[*units] = 0;
        out.replace(*units + 1, 4, QByteArray("\0\1\0\1", 4));
      }
      break;
    case Kind::Png:
      if (const std::optional<qint64> chunk = pngChunk(b, "pHYs")) out.remove(*chunk, 12 + qint64(b.be32(*chunk)));
      break;
    case Kind::Tiff: {
      // The first directory without its resolution entries: the rest move up, the next directory's
      // offset after them; the values they pointed at stay, unreferenced.
      const bool little = encoded.startsWith("II");
      auto u16 = [&](qint64 at) { return little ? b.le16(at) : b.be16(at); };
      auto u32 = [&](qint64 at) { return little ? b.le32(at) : b.be32(at); };
      const qint64 ifd = u32(4);
      const qint64 count = b.has(ifd, 2) ? u16(ifd) : 0;
      if (count == 0 || !b.has(ifd + 2, 12 * count + 4)) break;
      QByteArray kept;
      for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + 12 * i;
        const uint32_t tag = u16(entry);
        if (tag != 282 && tag != 283 && tag != 296) kept += encoded.mid(entry, 12);
      }
      const qint64 left = kept.size() / 12;
      if (left == count) break;
      kept += encoded.mid(ifd + 2 + 12 * count, 4);
      kept += QByteArray(int(12 * (count - left)), '\0');
      out[ifd] = char(little ? left & 0xff : left >> 8);
      out[ifd + 1] = char(little ? left >> 8 : left & 0xff);
      out.replace(ifd + 2, kept.size(), kept);
      break;
    }
    case Kind::Bmp:
      if (b.has(14, 32) && b.le32(14) >= 40) out.replace(38, 8, QByteArray(8, '\0'));
      break;
    case Kind::Other: break;
  }
  return out;
}

QByteArray keptFrom(const QByteArray& source, const QByteArray& written) {
  if (written.isEmpty() || declared(source)) return written;
  return withoutDensity(written);
}

}  // namespace quova::PictureDensity
