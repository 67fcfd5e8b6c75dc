// The decoder's parser with its decoding thread (see QvJZPD.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJZPD.h"

#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"

namespace QvPipeLib {

int QvJunzipReadByteCB(void* decoder) { return static_cast<QvJZPD*>(decoder)->Owner()->ReadByte(); }

QvJZPD::~QvJZPD() {
  if (m_Thread.joinable()) m_Thread.join();
  Release();
}

void QvJZPD::Release() {
  for (auto*& m : m_pModels) {
    if (m != nullptr) DecodeTerm(m);
    m = nullptr;
  }
}

int QvJZPD::DecompressScan() {
  for (int i = 0; i < ScanComponents(); ++i) {
    m_pModels[i] = DecodeInit(QuantTable(i), QueryCompBlocks(i), &QvJunzipReadByteCB, this);
    if (m_pModels[i] == nullptr) {
      Release();
      return 6;
    }
  }
  int r;
  try {
    r = EncodeScan();
  } catch (...) {
    if (m_Thread.joinable()) m_Thread.join();
    m_Error = nullptr;
    Release();
    throw;
  }
  Release();
  return r;
}

void QvJZPD::Join() {
  if (!m_Thread.joinable()) return;
  m_Thread.join();
  if (m_Error) {
    std::exception_ptr e = m_Error;
    m_Error = nullptr;
    std::rethrow_exception(e);
  }
}

void QvJZPD::ReadSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  Join();
  if (blocks == nullptr) return;
  m_Thread = std::thread([=, this] {
    try {
      for (int i = 0; i < nComp; ++i) {
        acModel* m = m_pModels[i];
        DecodeSetup(m);
        QvForCompBlocks(nComp, slots, rows, vSamp, unitsPerRow, hSamp, i,
                        [&](int64_t slot) { QvPipeLib::DecodeBlock(m, blocks[slot].c); });
        DecodeFlush(m);
      }
    } catch (...) {
      m_Error = std::current_exception();
    }
  });
}

}  // namespace QvPipeLib
