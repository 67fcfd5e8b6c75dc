// Fuzzes the level-2 header writer with random names, modes and user and group names: whatever it
// writes must read back with the same name (or be refused before anything is written).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "LhaFuzzSupport.h"
#include "QvArcLib/Lha/LhaNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  QvArcLib::LzHeader h;
  std::memcpy(h.method, "-lh5-", 5);
  h.level = static_cast<uint8_t>(data[0] % 3);
  h.unix_mode = static_cast<uint16_t>(data[1] & 1 ? 0xA1FF : 0x81A4);
  const size_t user = data[2] % 64, group = data[3] % 64;
  std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
  h.user_name = rest.substr(0, std::min(user, rest.size()));
  h.group_name = rest.substr(0, std::min(group, rest.size()));
  std::string name = rest;
  for (char& c : name)
    if (c == '\0' || c == '\\' || static_cast<unsigned char>(c) == 0xFF) c = '_';
  if (h.level == 0) name = name.substr(0, 200);
  if (name.empty() || name.size() > 1023) return 0;
  const size_t bar = name.find('|');
  if ((h.unix_mode & 0xF000) == 0xA000) {
    h.name = name.substr(0, bar == std::string::npos ? name.size() / 2 : bar);
    h.link_target = name.substr(h.name.size());
    if (h.name.empty()) return 0;
  } else {
    h.name = name;
  }
  lhafuzz::MemFile mem(nullptr, 0);
  if (!mem.ok()) return 0;
  QvArcLib::LhaFile f;
  if (!f.Open(mem.path(), QvArcLib::LhaFile::kReadWrite)) return 0;
  lhafuzz::QuietLha lha;
  try {
    if (lha.header_length(h) == 0) return 0;
    QvArcLib::LzHeader written = h;
    lha.write_header(f, written);
    f.PutChar(0);
    f.Flush();
    f.Seek(0);
    QvArcLib::LzHeader back;
    if (!lha.get_header(f, back)) std::abort();
    // The stored path (a link's name, '|' and target) is decoded as one: names that are not UTF-8
    // read back in their escaped form.
    const bool link = (h.unix_mode & 0xF000) == 0xA000;
    std::string want = QvArcLib::LhaDecodeName(link ? written.name + "|" + written.link_target : written.name, 'U', 0);
    if (link) want.resize(want.find('|'));
    if (back.name != want) std::abort();
  } catch (int) {
  }
  return 0;
}
