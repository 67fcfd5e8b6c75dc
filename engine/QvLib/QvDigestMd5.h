// MD5 (RFC 1321) as a digest object: the 16 digest bytes are the value after Final. Update and
// Final after Final do nothing until Reset. Whole blocks are compressed straight from the caller's
// data. The factory does not make MD5; it is constructed directly.
#pragma once

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

class QvDigestMd5 : public QvDigestFunction {
 public:
  QvDigestMd5();
  using QvDigestFunction::Get;
  using QvDigestFunction::Update;

  QvDigestType Type() const override { return kQvDigestMd5; }
  unsigned int Len() const override { return 16; }
  void Reset() override;
  void Final() override;
  void Update(const void* data, unsigned long n) override;
  virtual bool Get(QvDigestValue& out) const;
  void Update(unsigned short v) { FeedLittleEndian(v, 2); }

 private:
  uint32_t m_h[4];
  uint64_t m_count;
  uint8_t m_block[64];
  bool m_finished;
};

}  // namespace QvLib
