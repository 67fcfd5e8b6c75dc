// The JPEG parser of the encoder node: each Huffman-decoded slice of a scan is coded again by one
// coefficient model per scan component, each on a thread of its own, while the parser decodes the next
// slice into the other buffer. A component's thread only runs the coder: the model's decisions for runs
// of rows are worked out ahead of it on helper threads (see EncodeRecordRows), a few runs at a time. At
// the next slice (or the end of the scan) the threads are joined in component order and their bytes
// written to the node's output; a thread's failure is rethrown there, after the others are joined.
// Without an owner (validate runs) slices are decoded and dropped.
#pragma once

#include <exception>
#include <thread>
#include <vector>

#include "QvPipeLib/LinkNodes/Jzip/QvCoefModel.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJpeg.h"

namespace QvPipeLib {

class QvJzip;

class QvJZPE : public QvJpeg {
 public:
  QvJZPE(QvBIO* in, QvBIO* out, QvJzip* owner) : QvJpeg(in, out), m_pOwner(owner) {}
  ~QvJZPE() override;

  // Codes the scan just parsed; answers a parser code (6 when the models cannot be made).
  int CompressScan();

  void WriteSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) override;

  // Test hook: called at the start of every coder thread with its component (may throw).
  static void (*s_pCoderHook)(int component);
  // Test hook: called at the start of every run of rows worked out for a coder thread, with its
  // component and the run's first row in the scan (may throw).
  static void (*s_pRunHook)(int component, int firstRow);

 private:
  int Initialize();
  void Cleanup();
  void JoinAll();
  void CodeComponent(int comp, int nComp, int slots, int rows, const int* vSamp, int unitsPerRow, const int* hSamp,
                     const _BLK* blocks);

  QvJzip* m_pOwner;
  int m_iThreads = 0;
  std::vector<unsigned char> m_Bytes[4];
  acModel* m_pModels[4] = {};
  std::exception_ptr m_Errors[4];
  std::thread m_Threads[4];
  int m_RowsDone[4] = {};                // component rows coded in the scan's earlier slices
  std::vector<int16_t> m_LastRow[4];     // their last row, the row above the next slice
};

// The byte sink of the encoder models: appends to a std::vector<unsigned char>.
void QvJzipWriteByteCB(void* buffer, int byte);

}  // namespace QvPipeLib
