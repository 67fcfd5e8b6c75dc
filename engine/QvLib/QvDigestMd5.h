// MD5 (RFC 1321) as a digest object: the 16 digest bytes are the value after Final. Update and
// Final after Final do nothing until Reset. Whole blocks are compressed straight from the caller's
// data. The factory does not make MD5; it is constructed directly.
#pragma once

#include "QvLib/QvBlockDigest.h"

namespace QvLib {

class QvDigestMd5 : public QvBlockDigest {
 public:
  QvDigestMd5();};

}  // namespace QvLib
