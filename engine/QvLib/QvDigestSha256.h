// SHA-256 (FIPS 180-4) as a digest object: the 32 digest bytes are the value after Final. Update and
// Final after Final do nothing until Reset. Whole blocks are compressed from the caller's data with the
// CPU's SHA instructions where present (QvShaCore.h).
#pragma once

#include "QvLib/QvBlockDigest.h"

namespace QvLib {

class QvDigestSha256 : public QvBlockDigest {
 public:
  QvDigestSha256();
  // Also clears the value bytes.
  void Reset() override;
};

}  // namespace QvLib
