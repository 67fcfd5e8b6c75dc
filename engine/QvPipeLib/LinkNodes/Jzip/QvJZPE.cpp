// The encoder's parser with its coder threads (see QvJZPE.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJZPE.h"

#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"

namespace QvPipeLib {

void (*QvJZPE::s_pCoderHook)(int) = nullptr;

void QvJzipWriteByteCB(void* buffer, int byte) {
  static_cast<std::vector<unsigned char>*>(buffer)->push_back(static_cast<unsigned char>(byte));
}

QvJZPE::~QvJZPE() { Cleanup(); }

int QvJZPE::Initialize() {
  if (m_pOwner == nullptr) return 0;
  int64_t slice = QuerySliceBlocks();
  for (int i = 0; i < ScanComponents(); ++i) {
    try {
      m_Bytes[i].clear();
      m_Bytes[i].reserve(static_cast<size_t>(16 * slice / ScanComponents()));
    } catch (const std::bad_alloc&) {
      Cleanup();
      return 6;
    }
    m_pModels[i] = EncodeInit(QuantTable(i), QueryCompBlocks(i), &QvJzipWriteByteCB, &m_Bytes[i]);
    if (m_pModels[i] == nullptr) {
      Cleanup();
      return 6;
    }
  }
  return 0;
}

void QvJZPE::Cleanup() {
  for (int i = 0; i < m_iThreads; ++i)
    if (m_Threads[i].joinable()) m_Threads[i].join();
  m_iThreads = 0;
  for (auto*& m : m_pModels) {
    if (m != nullptr) EncodeTerm(m);
    m = nullptr;
  }
  for (auto& e : m_Errors) e = nullptr;
}

int QvJZPE::CompressScan() {
  int r = Initialize();
  if (r != 0) return r;
  try {
    r = DecodeScan();
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
  return r;
}

void QvJZPE::JoinAll() {
  int n = m_iThreads;
  m_iThreads = 0;
  for (int i = 0; i < n; ++i) {
    m_Threads[i].join();
    if (m_Errors[i]) {
      for (int j = i + 1; j < n; ++j) m_Threads[j].join();
      std::exception_ptr e = m_Errors[i];
      for (auto& x : m_Errors) x = nullptr;
      std::rethrow_exception(e);
    }
  }
  for (int i = 0; i < n; ++i) {
    m_pOwner->Write(m_Bytes[i].data(), static_cast<int>(m_Bytes[i].size()));
    m_Bytes[i].clear();
  }
}

void QvJZPE::WriteSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  if (m_pOwner == nullptr) return;
  JoinAll();
  if (blocks == nullptr) return;
  for (int i = 0; i < nComp; ++i) {
    acModel* m = m_pModels[i];
    m_Threads[i] = std::thread([=, this] {
      try {
        if (s_pCoderHook != nullptr) s_pCoderHook(i);
        EncodeSetup(m);
        QvForCompBlocks(nComp, slots, rows, vSamp, unitsPerRow, hSamp, i,
                        [&](int64_t slot) { QvPipeLib::EncodeBlock(m, blocks[slot].c); });
        EncodeFlush(m);
      } catch (...) {
        m_Errors[i] = std::current_exception();
      }
    });
    m_iThreads = i + 1;
  }
}

}  // namespace QvPipeLib
