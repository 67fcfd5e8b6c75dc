// CRC-32 as a digest object: the running CRC (0 at the start) in the first four value bytes,
// little-endian. The bulk work is the shared QvUpdateCrc32 routine (QvCrc32.h).
#pragma once

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

class QvDigestCrc32 : public QvDigestFunction {
 public:
  QvDigestCrc32();
  using QvDigestFunction::Update;

  QvDigestType Type() const override { return kQvDigestCrc32; }
  unsigned int Len() const override { return 4; }
  void Reset() override;
  void Final() override {}
  void Update(const void* data, unsigned long n) override;
  virtual void Update(unsigned short v);

  uint32_t Value() const;

 private:
  const unsigned int* m_table;
};

}  // namespace QvLib
