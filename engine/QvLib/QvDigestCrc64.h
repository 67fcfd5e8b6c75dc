// CRC-64/XZ as a digest object (ECMA-182 polynomial, reflected 0xC96C5795D7870F42, register inverted
// before and after; the check of the xz format): the running CRC in the first eight value bytes,
// little-endian. QvCrc64Update is the bare routine (slicing-by-8 tables).
#pragma once

#include <cstddef>

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

uint64_t QvCrc64Update(uint64_t crc, const void* data, size_t n);

class QvDigestCrc64 : public QvDigestFunction {
 public:
  QvDigestCrc64();
  using QvDigestFunction::Update;

  QvDigestType Type() const override { return kQvDigestCrc64; }
  unsigned int Len() const override { return 8; }
  void Reset() override;
  void Final() override {}
  void Update(const void* data, unsigned long n) override;
  virtual void Update(unsigned short v);

  uint64_t Value() const;
};

}  // namespace QvLib
