// The RIFF header; see QvWaveRiffHeader.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWaveRiffHeader.h"

#include <cstring>

namespace QvPipeLib {

// Reads the 12 bytes that open a WAV file and keeps them unchanged, so that the ids can be checked
// and the header written back exactly.
bool QvWaveRiffHeader::ReadFromStream(QvWavReader& in, uint64_t& count) {
  size_t got = in.Read(m_Bytes, sizeof m_Bytes);
  count += got;
  // Decoded even after a short read, so the size means something only when true is answered.
  m_ui32Size = m_Bytes[4] | m_Bytes[5] << 8 | m_Bytes[6] << 16 | uint32_t{m_Bytes[7]} << 24;
  return got == sizeof m_Bytes;
}

bool QvWaveRiffHeader::CheckForValidIDs() const {
  return std::memcmp(m_Bytes, "RIFF", 4) == 0 && std::memcmp(m_Bytes + 8, "WAVE", 4) == 0;
}

size_t QvWaveRiffHeader::WriteToBuffer(uint8_t* buffer, size_t capacity) const {
  if (capacity < sizeof m_Bytes) return 0;
  std::memcpy(buffer, m_Bytes, sizeof m_Bytes);
  return sizeof m_Bytes;
}

}  // namespace QvPipeLib
