// The digest factory: one object per type number 0 to 4.
#include "QvLib/QvDigestFactory.h"

#include "QvLib/QvDigestCrc32.h"
#include "QvLib/QvDigestCrc64.h"
#include "QvLib/QvDigestSha1.h"
#include "QvLib/QvDigestSha256.h"
#include "QvLib/QvHooks.h"

namespace QvLib {

// Picks the concrete digest class for a type number and hands the new object over through the base
// pointer. MD5, number 5, has no case here, so it takes the default path to the assertion and
// null.
QvDigestFunction* QvDigestFactory::CreateDigest(QvDigestType type) {
  switch (type) {
    case kQvDigestNone: return new QvDigestFunction();
    case kQvDigestCrc32: return new QvDigestCrc32();
    case kQvDigestCrc64: return new QvDigestCrc64();
    case kQvDigestSha1: return new QvDigestSha1();
    case kQvDigestSha256: return new QvDigestSha256();
    default: break;
  }
  _qvlib_assert(L"src/QvLib/Src/QvDigest", 1375);
  return nullptr;
}

}  // namespace QvLib
