// Reading the chunk list of a WAV file; see QvWaveHeaderList.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWaveHeaderList.h"

#include <algorithm>

namespace QvPipeLib {
namespace {

// Walks the chunks from behind the RIFF header to the data chunk and keeps them in file order,
// leaving the input at the first sample, where Pack goes on reading.
constexpr size_t kMaxChunks = 4096;

}  // namespace

bool QvWaveHeaderList::ReadFromStream(QvWavReader& in, uint64_t fileSize, uint64_t& count) {
  bool haveFormat = false;
  for (size_t chunks = 0; chunks < kMaxChunks; ++chunks) {
    uint8_t h[8];
    size_t got = in.Read(h, sizeof h);
    count += got;
    if (got != sizeof h) return false;
    const uint32_t id = h[0] | h[1] << 8 | h[2] << 16 | uint32_t{h[3]} << 24;
    const uint32_t size = h[4] | h[5] << 8 | h[6] << 16 | uint32_t{h[7]} << 24;
    if (id == QvFourCC('d', 'a', 't', 'a')) {
      if (!haveFormat || size == 0) return false;
      Add(std::make_unique<QvWaveDataHeader>(size));
      return true;
    }
    // count already includes this chunk's 8 header bytes, and the 64-bit sum cannot wrap. The test
    // comes before the chunk is built, so a false size allocates nothing. The data chunk has
    // returned above and isn't held to it, so it may promise more than the file holds.
    if (count + size > fileSize) return false;  // a chunk cannot be larger than what is left
    if (id == QvFourCC('f', 'm', 't', ' ')) {
      auto format = std::make_unique<QvWaveFormatHeader>(size);
      if (!format->ReadContent(in, count)) return false;
      Add(std::move(format));
      haveFormat = true;
    } else {
      auto chunk = std::make_unique<QvGenericWaveHeader>(id, size);
      if (!chunk->ReadContent(in, count)) return false;
      Add(std::move(chunk));
    }
  }
  return false;
}

void QvWaveHeaderList::Delete(uint32_t id) {
  m_Headers.erase(std::remove_if(m_Headers.begin(), m_Headers.end(), [id](const auto& h) { return h->Id() == id; }),
                  m_Headers.end());
}

// Answers the first match. The list keeps ownership, so the pointer ends with Delete of that id or
// MakeEmpty.
const QvWaveHeader* QvWaveHeaderList::Find(uint32_t id) const {
  for (const auto& h : m_Headers)
    if (h->Id() == id) return h.get();
  return nullptr;
}

}  // namespace QvPipeLib
