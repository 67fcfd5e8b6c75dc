// The chunks of a WAV file up to and including the header of "data", in file order.
//
// ReadFromStream reads chunk headers one after another until "data": "fmt " becomes a checked
// QvWaveFormatHeader, every other chunk a QvGenericWaveHeader with its content. The file is accepted
// only with a "fmt " chunk before "data" and a data size above 0. A chunk larger than the input is not
// accepted either, and the chunk count is bounded, so a hostile header cannot make it allocate without
// limit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/WavPack/QvWaveHeader.h"

namespace QvPipeLib {

class QvWaveHeaderList {
 public:
  // fileSize: the whole file's size (bounds every chunk); false when the file is not accepted.
  bool ReadFromStream(QvWavReader& in, uint64_t fileSize, uint64_t& count);

  void Add(std::unique_ptr<QvWaveHeader> header) { m_Headers.push_back(std::move(header)); }
  void Delete(uint32_t id);
  const QvWaveHeader* Find(uint32_t id) const;
  void MakeEmpty() { m_Headers.clear(); }
  const std::vector<std::unique_ptr<QvWaveHeader>>& Headers() const { return m_Headers; }

 private:
  std::vector<std::unique_ptr<QvWaveHeader>> m_Headers;
};

}  // namespace QvPipeLib
