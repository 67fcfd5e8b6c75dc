// The decoder's parser with its decoding thread (see QvJZPD.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJZPD.h"

#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"

namespace QvPipeLib {

namespace {

int RefillCB(void* decoder) { return static_cast<QvJZPD*>(decoder)->RefillWindow(); }

}  // namespace

int QvJZPD::RefillWindow() {
  ReturnWindow();
  unsigned char* p;
  unsigned long n = m_pOwner->PeekInput(p);
  m_pWindowStart = p;
  m_Window.pos = p + 1;
  m_Window.end = p + n;
  return p[0];
}

void QvJZPD::ReturnWindow() {
  if (m_pWindowStart != nullptr) m_pOwner->SkipInput(static_cast<unsigned long>(m_Window.pos - m_pWindowStart));
  m_pWindowStart = nullptr;
  m_Window = {};
}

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
    m_pModels[i] = DecodeInit(QuantTable(i), QueryCompBlocks(i), &RefillCB, this, &m_Window);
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
      ReturnWindow();
    } catch (...) {
      m_Error = std::current_exception();
      m_pWindowStart = nullptr;
      m_Window = {};
    }
  });
}

}  // namespace QvPipeLib
