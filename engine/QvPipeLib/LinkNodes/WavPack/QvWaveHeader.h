// The chunks of a WAV file as the WavPack compressor reads them: "fmt " (parsed and checked), the
// header of "data" (its size only; the samples are not read into it), and any other chunk kept whole.
//
// Every chunk can write itself back byte for byte (WriteToBuffer), which is how everything of the file
// that is not samples travels as WavPack wrapper data. The "fmt " chunk also fills the WavPack
// configuration. A RIFF chunk of odd size is followed by a pad byte; a generic chunk keeps it with its
// content, so the next chunk header is read where it is.
#pragma once

#include <wavpack/wavpack.h>

#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/WavPack/QvWavIo.h"

namespace QvPipeLib {

constexpr uint32_t QvFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

class QvWaveHeader {
 public:
  QvWaveHeader(uint32_t id, uint32_t size) : m_ui32Id(id), m_ui32Size(size) {}
  virtual ~QvWaveHeader() = default;
  // Writes the chunk's bytes; answers the count, 0 when they do not fit.
  virtual size_t WriteToBuffer(uint8_t* buffer, size_t capacity) const = 0;
  // Fills the WavPack configuration and the block align (only "fmt " does).
  virtual void FillWavePackConfig(WavpackConfig& /*config*/, uint16_t& /*blockAlign*/) const {}
  uint32_t Id() const { return m_ui32Id; }
  uint32_t Size() const { return m_ui32Size; }

 protected:
  uint32_t m_ui32Id;
  uint32_t m_ui32Size;
};

class QvGenericWaveHeader : public QvWaveHeader {
 public:
  // Reads size bytes of content (and the pad byte of an odd size); false when the input ends first.
  QvGenericWaveHeader(uint32_t id, uint32_t size) : QvWaveHeader(id, size) {}
  bool ReadContent(QvWavReader& in, uint64_t& count);
  size_t WriteToBuffer(uint8_t* buffer, size_t capacity) const override;

 private:
  std::vector<uint8_t> m_Content;
};

class QvWaveFormatHeader : public QvWaveHeader {
 public:
  QvWaveFormatHeader(uint32_t size) : QvWaveHeader(QvFourCC('f', 'm', 't', ' '), size) {}
  // Reads and checks the chunk; false when the input ends or the format is not accepted.
  bool ReadContent(QvWavReader& in, uint64_t& count);
  size_t WriteToBuffer(uint8_t* buffer, size_t capacity) const override;
  void FillWavePackConfig(WavpackConfig& config, uint16_t& blockAlign) const override;

  uint16_t FormatCode() const { return m_ui16Code; }
  uint16_t Channels() const { return m_ui16Channels; }
  uint16_t BlockAlign() const { return m_ui16BlockAlign; }

 private:
  std::vector<uint8_t> m_Raw;
  uint16_t m_ui16Tag = 0, m_ui16Channels = 0, m_ui16BlockAlign = 0, m_ui16Bits = 0, m_ui16ValidBits = 0;
  uint16_t m_ui16Code = 0;
  uint32_t m_ui32Rate = 0, m_ui32ByteRate = 0, m_ui32ChannelMask = 0;
};

class QvWaveDataHeader : public QvWaveHeader {
 public:
  explicit QvWaveDataHeader(uint32_t size) : QvWaveHeader(QvFourCC('d', 'a', 't', 'a'), size) {}
  size_t WriteToBuffer(uint8_t* buffer, size_t capacity) const override;
};

}  // namespace QvPipeLib
