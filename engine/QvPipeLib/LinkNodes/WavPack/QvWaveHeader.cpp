// WAV chunks; see QvWaveHeader.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWaveHeader.h"

#include <cstring>

namespace QvPipeLib {
namespace {

// Parses the single chunks of a WAV file and writes them back, with numbers in little-endian
// order. ReadContent starts behind the 8-byte chunk header, keeps the raw bytes and adds what it
// read to the caller's count. WriteToBuffer joins id, declared size and those bytes again. The
// format chunk also decodes its fields, and FillWavePackConfig relies on ReadContent having
// accepted them.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// Reads exactly n bytes into v; false when the input ends first.
bool ReadAll(QvWavReader& in, std::vector<uint8_t>& v, size_t n, uint64_t& count) {
  v.resize(n);
  size_t got = n > 0 ? in.Read(v.data(), n) : 0;
  count += got;
  return got == n;
}

// size is the declared size, which can differ from the content's length: a generic chunk of size 3
// holds 4 bytes with its pad byte, so 12 bytes are written and the size field still says 3.
size_t WriteChunk(uint32_t id, uint32_t size, const std::vector<uint8_t>& content, uint8_t* buffer,
                  size_t capacity) {
  if (8 + content.size() > capacity) return 0;
  Put32(buffer, id);
  Put32(buffer + 4, size);
  if (!content.empty()) std::memcpy(buffer + 8, content.data(), content.size());
  return 8 + content.size();
}

}  // namespace

bool QvGenericWaveHeader::ReadContent(QvWavReader& in, uint64_t& count) {
  return ReadAll(in, m_Content, size_t{m_ui32Size} + (m_ui32Size & 1), count);
}

size_t QvGenericWaveHeader::WriteToBuffer(uint8_t* buffer, size_t capacity) const {
  return WriteChunk(m_ui32Id, m_ui32Size, m_Content, buffer, capacity);
}

bool QvWaveFormatHeader::ReadContent(QvWavReader& in, uint64_t& count) {
  // The fields up to the bit depth need 16 bytes and the extensible form has 40. The limit also
  // bounds the allocation.
  if (m_ui32Size < 16 || m_ui32Size > 40) return false;
  if (!ReadAll(in, m_Raw, m_ui32Size, count)) return false;
  const uint8_t* p = m_Raw.data();
  m_ui16Tag = Get16(p);
  m_ui16Channels = Get16(p + 2);
  m_ui32Rate = Get32(p + 4);
  m_ui32ByteRate = Get32(p + 8);
  m_ui16BlockAlign = Get16(p + 12);
  m_ui16Bits = Get16(p + 14);
  if (m_ui32Size >= 20) m_ui16ValidBits = Get16(p + 18);
  if (m_ui32Size >= 24) m_ui32ChannelMask = Get32(p + 20);
  m_ui16Code = m_ui16Tag;
  // In the extensible form the tag is only a marker, and the real code opens the subformat field.
  if (m_ui16Tag == 0xFFFE && m_ui32Size == 40) m_ui16Code = Get16(p + 24);
  const unsigned bits = m_ui32Size == 40 ? m_ui16ValidBits : m_ui16Bits;
  if (m_ui16Code != 1 && m_ui16Code != 3) return false;
  if (bits < 1 || bits > 32 || m_ui16Channels == 0) return false;
  if (m_ui16BlockAlign == 0 || m_ui16BlockAlign % m_ui16Channels != 0) return false;
  const unsigned bytesPerSample = m_ui16BlockAlign / m_ui16Channels;
  // The bits must reach into the last byte of the container: 24 bits need (24 + 7) / 8 = 3 bytes,
  // so a 4-byte container is refused.
  return bytesPerSample <= 4 && bytesPerSample == (bits + 7) / 8;
}

size_t QvWaveFormatHeader::WriteToBuffer(uint8_t* buffer, size_t capacity) const {
  return WriteChunk(m_ui32Id, m_ui32Size, m_Raw, buffer, capacity);
}

void QvWaveFormatHeader::FillWavePackConfig(WavpackConfig& config, uint16_t& blockAlign) const {
  // ReadContent has refused 0 channels, so the division is defined. The whole container is packed:
  // 20 valid bits in 3 bytes count as 24.
  config.bytes_per_sample = m_ui16BlockAlign / m_ui16Channels;
  config.bits_per_sample = 8 * config.bytes_per_sample;
  config.num_channels = m_ui16Channels;
  config.sample_rate = static_cast<int32_t>(m_ui32Rate);
  // Without the extensible form a default mask is built: 4 for mono, 3 for stereo, otherwise one
  // low bit per channel, so 6 channels give 63. Shifting by 32 or more would be undefined, hence
  // the fixed value.
  if (m_ui32Size >= 40)
    config.channel_mask = static_cast<int32_t>(m_ui32ChannelMask);
  else
    config.channel_mask = m_ui16Channels > 2
                              ? static_cast<int32_t>(m_ui16Channels >= 32 ? 0xFFFFFFFFu : (1u << m_ui16Channels) - 1)
                              : (m_ui16Channels == 2 ? 3 : 4);
  // A non-zero exponent tells the library that the samples are floats; 127 stands for a full scale
  // of 1.0.
  if (m_ui16Code == 3) config.float_norm_exp = 127;
  blockAlign = m_ui16BlockAlign;
}

size_t QvWaveDataHeader::WriteToBuffer(uint8_t* buffer, size_t capacity) const {
  if (capacity < 8) return 0;
  Put32(buffer, m_ui32Id);
  Put32(buffer + 4, m_ui32Size);
  return 8;
}

}  // namespace QvPipeLib
