// The JPEG parser of the decoder node: one thread per scan decodes the slices from the packed stream in
// order (all components of a slice in turn, as they share one input sequence), each into the slice
// buffer the parser handed over, and tells the parser each unit row it completes, so that the parser
// Huffman-encodes a slice row by row while the thread is still decoding its last component and then the
// next slice. The thread reads the node's input cursor only while the node's thread has no use for it:
// from the first slice of a scan until the scan's end, when the parser waits for the thread. The models
// take their bytes straight from the cursor's held buffer through one shared window; the thread
// consumes what they took before it ends.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "QvPipeLib/LinkNodes/Jzip/QvCoefModel.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJpeg.h"

namespace QvPipeLib {

class QvJunzip;

class QvJZPD : public QvJpeg {
 public:
  QvJZPD(QvBIO* in, QvBIO* out, QvJunzip* owner) : QvJpeg(in, out), m_pOwner(owner) {}
  ~QvJZPD() override;

  // Rebuilds the scan just parsed; answers a parser code (6 when the models cannot be made).
  int DecompressScan();

  void ReadSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) override;
  void AwaitRows(int64_t rows) override;

  // The byte source of the models: refills the window from the input and answers its first byte.
  int RefillWindow();

 private:
  struct Job {
    int nComp, slots, rows, units;
    int v[4], h[4];
    _BLK* blocks;
  };
  // The decoding thread: takes the slices in order until no more follow.
  void Work();
  // Tells the thread that no slice follows and waits for it.
  void Stop();
  // Stop, then rethrows the thread's failure.
  void Join();
  void Release();
  // Consumes the window's bytes taken so far from the input and empties it.
  void ReturnWindow();

  QvJunzip* m_pOwner;
  acModel* m_pModels[4] = {};
  std::mutex m_Mutex;
  std::condition_variable m_Ready;  // a slice handed over, a row decoded, a failure, or no more slices
  std::deque<Job> m_Jobs;
  bool m_bNoMore = false;
  int64_t m_i64RowsDone = 0;  // unit rows of the scan decoded
  std::exception_ptr m_Error;
  std::thread m_Thread;
  QvLogByteWindow m_Window;
  const uint8_t* m_pWindowStart = nullptr;
};

}  // namespace QvPipeLib
