// Level-2 LHA archives written by python3 at test time, for members no archiver here makes: any name
// (backslashes, "..", absolute, any bytes), any Unix mode (setuid, links, none) and a link target, any
// system byte, time and further extended records, stored with -lh0-.
#pragma once

#include <string>
#include <vector>

#include "testsupport/QvTestFiles.h"

namespace lhatest {

struct RawMember {
  std::string name;         // stored as it stands in the file-name record
  unsigned mode = 0100644;  // Unix mode record (0 for none)
  std::string data = {};    // member data (a link stores none)
  std::string link = {};    // link target: stored as "name|link"
  bool bad_crc = false;     // store a data CRC that does not match
  char os = 'U';            // the header's system byte
  std::string records = {};  // further extended records, each type byte + content, as by Record()
  uint32_t mtime = 1700000000;
};

// One extended record for RawMember::records: its type and content.
inline std::string Record(uint8_t type, const std::string& content) {
  std::string r(1, static_cast<char>(type));
  r += static_cast<char>(content.size() & 0xFF);
  r += static_cast<char>(content.size() >> 8);
  return r + content;
}

// Writes the members to path as one level-2 archive; false when python3 fails.
inline bool WriteRawArchive(const std::string& path, const std::vector<RawMember>& members) {
  qvtest::TempDir dir;
  std::string args;
  for (size_t i = 0; i < members.size(); ++i) {
    const RawMember& m = members[i];
    const std::string k = std::to_string(i);
    qvtest::WriteAll(dir / ("n" + k), m.link.empty() ? m.name : m.name + "|" + m.link);
    qvtest::WriteAll(dir / ("d" + k), m.data);
    qvtest::WriteAll(dir / ("r" + k), m.records);
    args += " " + k + ":" + std::to_string(m.mode) + ":" + (m.bad_crc ? "1" : "0") + ":" +
            std::to_string(static_cast<unsigned char>(m.os)) + ":" + std::to_string(m.mtime);
  }
  static const char kScript[] = R"PY(
import struct, sys, os
def crc16(b, c=0):
    for x in b:
        c ^= x
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return c
d, out = sys.argv[1], sys.argv[2]
arc = b''
for item in sys.argv[3:]:
    k, mode, bad, osid, mtime = item.split(':')
    name = open(os.path.join(d, 'n' + k), 'rb').read()
    data = open(os.path.join(d, 'd' + k), 'rb').read()
    more = open(os.path.join(d, 'r' + k), 'rb').read()
    recs = [b'\x00\x00\x00', b'\x01' + name]
    if int(mode): recs.append(b'\x50' + struct.pack('<H', int(mode)))
    while more:
        n = struct.unpack_from('<H', more, 1)[0]
        recs.append(more[:1] + more[3:3 + n])
        more = more[3 + n:]
    ext = b''
    for i, r in enumerate(recs):
        nxt = len(recs[i + 1]) + 2 if i + 1 < len(recs) else 0
        ext += r + struct.pack('<H', nxt)
    crc = crc16(data) ^ (0xFFFF if bad == '1' else 0)
    h = bytearray(b'\x00\x00-lh0-' + struct.pack('<IIIBBHBH', len(data), len(data), int(mtime), 0x20, 2, crc,
                  int(osid), len(recs[0]) + 2) + ext)
    struct.pack_into('<H', h, 0, len(h))
    struct.pack_into('<H', h, 27, crc16(bytes(h)))
    arc += bytes(h) + data
open(out, 'wb').write(arc + b'\x00')
)PY";
  qvtest::WriteAll(dir / "make.py", kScript);
  return qvtest::Run("python3 " + dir / "make.py" + " " + dir.path() + " " + path + args) == 0;
}

}  // namespace lhatest
