// The 12-byte RIFF header of a WAV file: "RIFF", the RIFF size, "WAVE".
#pragma once

#include <cstddef>
#include <cstdint>

#include "QvPipeLib/LinkNodes/WavPack/QvWavIo.h"

namespace QvPipeLib {

class QvWaveRiffHeader {
 public:
  // Reads the 12 bytes; false when the input ends first.
  bool ReadFromStream(QvWavReader& in, uint64_t& count);
  bool CheckForValidIDs() const;
  // Writes the 12 bytes; 0 when they do not fit.
  size_t WriteToBuffer(uint8_t* buffer, size_t capacity) const;
  uint32_t RiffSize() const { return m_ui32Size; }

 private:
  uint8_t m_Bytes[12] = {};
  uint32_t m_ui32Size = 0;
};

}  // namespace QvPipeLib
