// The common shape of the 64-byte-block hashes (MD5, SHA-1, SHA-256) as digest objects: a chaining
// state of up to eight 32-bit words, the block buffering of QvDigestBlock.h, and Final, which pads,
// compresses the last blocks and writes the state words out in the algorithm's byte order. Update and
// Final after Final do nothing until Reset. Each algorithm is a small table of its own (type, state
// size, start words, block function, byte order) handed to the constructor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

class QvBlockDigest : public QvDigestFunction {
 public:
  struct Algorithm {
    QvDigestType type;
    unsigned int words;     // state words; the digest is 4 * words bytes
    const uint32_t* start;  // the state after Reset
    void (*blocks)(uint32_t* h, const uint8_t* p, size_t blocks);
    bool bigEndian;  // byte order of the length field and of the digest words
  };

  using QvDigestFunction::Get;
  using QvDigestFunction::Update;

  QvDigestType Type() const override { return m_algo.type; }
  unsigned int Len() const override { return 4 * m_algo.words; }
  void Reset() override;
  void Final() override;
  void Update(const void* data, unsigned long n) override;
  virtual bool Get(QvDigestValue& out) const;
  void Update(unsigned short v) { FeedLittleEndian(v, 2); }

 protected:
  explicit QvBlockDigest(const Algorithm& algo);
  bool Finished() const { return m_finished; }

 private:
  const Algorithm& m_algo;
  uint32_t m_h[8];
  uint64_t m_count;
  uint8_t m_block[64];
  bool m_finished;
};

}  // namespace QvLib
