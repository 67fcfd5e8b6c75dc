// QvRandomData: the process-wide source of the AES salts (QvLib::QvSingleton<QvRandomData>).
//
// Random bytes come from the kernel's getrandom(2). The entropy-pool generator of QvPrng stands behind
// it for a kernel without the call; its entropy comes from getrandom too, or else from the monotonic
// counter, the time and the process and thread ids. Every public operation holds the instance's mutex.
#pragma once

#include <mutex>

#include "QvPipeLib/LinkNodes/AESCrypt/QvPrng.h"

namespace QvPipeLib {

class QvRandomData {
 public:
  QvRandomData();
  ~QvRandomData();
  QvRandomData(const QvRandomData&) = delete;
  QvRandomData& operator=(const QvRandomData&) = delete;

  // Whether the instance can deliver random bytes (the Zip format checks it before encrypting).
  bool IsAvailable() const { return m_available; }
  // Fills out with len random bytes. A null buffer or an unavailable instance is reported and nothing
  // is written.
  void GetRandomData(unsigned char* out, unsigned int len);

  static int entropy_function(void* context, unsigned char* dst, unsigned int len);

 private:
  int CollectEntropy(unsigned char* dst, unsigned int len);

  unsigned int m_entropyState = 0;
  bool m_available = false;
  prng_ctx m_prng;
  std::mutex m_mutex;
};

}  // namespace QvPipeLib
