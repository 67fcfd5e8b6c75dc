// SHA-256 (FIPS 180-4) as a digest object: the 32 digest bytes are the value after Final. Update and
// Final after Final do nothing until Reset. Whole blocks are compressed from the caller's data with the
// CPU's SHA instructions where present (QvShaCore.h).
#pragma once

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

class QvDigestSha256 : public QvDigestFunction {
 public:
  QvDigestSha256();
  using QvDigestFunction::Get;
  using QvDigestFunction::Update;

  QvDigestType Type() const override { return kQvDigestSha256; }
  unsigned int Len() const override { return 32; }
  void Reset() override;
  void Final() override;
  void Update(const void* data, unsigned long n) override;
  virtual bool Get(QvDigestValue& out) const;
  void Update(unsigned short v) { FeedLittleEndian(v, 2); }

 private:
  uint32_t m_h[8];
  uint64_t m_count;
  uint8_t m_block[64];
  bool m_finished;
};

}  // namespace QvLib
