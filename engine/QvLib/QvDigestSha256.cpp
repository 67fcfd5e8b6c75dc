// SHA-256 digest object over the block compression of QvShaCore.
#include "QvLib/QvDigestSha256.h"

#include <cstring>

#include "QvLib/QvShaCore.h"

namespace QvLib {
namespace {

constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr QvBlockDigest::Algorithm kSha256 = {kQvDigestSha256, 8, kStart, QvSha256Blocks, true};

}  // namespace

QvDigestSha256::QvDigestSha256() : QvBlockDigest(kSha256) {}

void QvDigestSha256::Reset() {
  QvBlockDigest::Reset();
  std::memset(m_value.value, 0, sizeof m_value.value);
}

}  // namespace QvLib
