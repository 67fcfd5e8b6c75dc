// The salt source (see QvRandomData.h).
#include "QvPipeLib/LinkNodes/AESCrypt/QvRandomData.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "QvLib/QvHooks.h"
#include "QvLib/QvKernelRandom.h"

namespace QvPipeLib {
namespace {

// Fills salt buffers from the kernel's random call and turns to the entropy pool only when that
// call fails. The constructor probes both sources and seeds the pool, which calls back through
// entropy_function into CollectEntropy; GetRandomData then serves requests and the destructor
// wipes the pool. Only these three entry points take the lock.
constexpr const wchar_t* kUnit = L"src/QvPipeLib/LinkNodes/QvRandomData";

uint64_t Counter() {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) _qvlib_interpret_api_failure(kUnit, __LINE__);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}  // namespace

QvRandomData::QvRandomData() {
  std::lock_guard<std::mutex> lock(m_mutex);
  timespec res{};
  unsigned char probe;
  m_available = clock_getres(CLOCK_MONOTONIC, &res) == 0 && (res.tv_sec != 0 || res.tv_nsec != 0);
  m_available = QvLib::QvKernelRandom(&probe, 1) || m_available;
  // Seeding calls back into CollectEntropy while m_mutex is held, so that path must not lock:
  // std::mutex is not recursive.
  prng_init(entropy_function, this, &m_prng);
}

QvRandomData::~QvRandomData() {
  std::lock_guard<std::mutex> lock(m_mutex);
  prng_end(&m_prng);
}

void QvRandomData::GetRandomData(unsigned char* out, unsigned int len) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_available) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  if (out == nullptr) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  if (!QvLib::QvKernelRandom(out, len)) prng_rand(out, len, &m_prng);
}

int QvRandomData::entropy_function(void* context, unsigned char* dst, unsigned int len) {
  return static_cast<QvRandomData*>(context)->CollectEntropy(dst, len);
}

int QvRandomData::CollectEntropy(unsigned char* dst, unsigned int len) {
  if (dst == nullptr) {
    _qvlib_assert(kUnit, __LINE__);
    return 1;  // the pool loop needs progress; nothing was written
  }
  if (len == 0) return 0;
  if (QvLib::QvKernelRandom(dst, len)) return static_cast<int>(len);
  uint64_t v = 0;
  // Without kernel bytes the states run 0, 2, 3 and then stay at 1: counter, wall clock, process
  // and thread ids, then the counter on every later call.
  switch (m_entropyState) {
    case 0: v = Counter(); m_entropyState = 2; break;
    case 1: v = Counter(); break;
    case 2: {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      // FILETIME: 100-ns ticks since 1601.
      v = (uint64_t(ts.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(ts.tv_nsec) / 100;
      m_entropyState = 3;
      break;
    }
    case 3:
      v = uint64_t(static_cast<uint32_t>(getpid())) << 32 | static_cast<uint32_t>(syscall(SYS_gettid));
      m_entropyState = 1;
      break;
    default:
      _qvlib_assert(kUnit, __LINE__);
      m_entropyState = 1;
      v = Counter();
      break;
  }
  unsigned int n = len < 8 ? len : 8;
  // At most 8 bytes go out per call, lowest first, so filling the 260-byte pool this way takes 33
  // calls: 32 of 8 bytes and one of 4.
  for (unsigned int i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(v >> (8 * i));
  return static_cast<int>(n);
}

}  // namespace QvPipeLib
