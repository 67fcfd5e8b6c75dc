// SHA-1 digest object over the block compression of QvShaCore.
#include "QvLib/QvDigestSha1.h"

#include "QvLib/QvHooks.h"
#include "QvLib/QvShaCore.h"

namespace QvLib {
namespace {

constexpr uint32_t kStart[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr QvBlockDigest::Algorithm kSha1 = {kQvDigestSha1, 5, kStart, QvSha1Blocks, true};

}  // namespace

QvDigestSha1::QvDigestSha1() : QvBlockDigest(kSha1) {}

void QvDigestSha1::Update(const void* data, unsigned long n) {
  // A single call is meant to pass less than 4 GiB; larger ones are reported and still hashed whole.
  if (n > 0xFFFFFFFFul && data != nullptr && !Finished()) _qvlib_assert(L"src/QvLib/Src/QvDigest", 663);
  QvBlockDigest::Update(data, n);
}

}  // namespace QvLib
