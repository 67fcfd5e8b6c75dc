// Makes digest objects by type number.
#pragma once

#include "QvLib/QvDigestFunction.h"

namespace QvLib {

class QvDigestFactory {
 public:
  // A new, freshly reset object for types 0 to 4 (the caller deletes it); any other type, MD5
  // included, reports an assertion and answers null.
  static QvDigestFunction* CreateDigest(QvDigestType type);
};

}  // namespace QvLib
