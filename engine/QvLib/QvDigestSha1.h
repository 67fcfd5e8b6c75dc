// SHA-1 (FIPS 180-4) as a digest object: the 20 digest bytes are the value after Final. Update and
// Final after Final do nothing until Reset. Whole blocks are compressed from the caller's data with the
// CPU's SHA instructions where present (QvShaCore.h).
#pragma once

#include "QvLib/QvBlockDigest.h"

namespace QvLib {

class QvDigestSha1 : public QvBlockDigest {
 public:
  QvDigestSha1();
  void Update(const void* data, unsigned long n) override;
  using QvBlockDigest::Update;
};

}  // namespace QvLib
