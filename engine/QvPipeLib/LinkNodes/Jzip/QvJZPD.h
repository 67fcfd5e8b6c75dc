// The JPEG parser of the decoder node: each slice of a scan is decoded from the packed stream by one
// thread (all components in order, as they share one input sequence) while the parser Huffman-encodes
// the previous slice from the other buffer. The thread reads the node's input cursor only while the
// node's thread waits for it before reading input itself. The models take their bytes straight from the
// cursor's held buffer through one shared window; the thread consumes what they took before it ends.
#pragma once

#include <exception>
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

  // The byte source of the models: refills the window from the input and answers its first byte.
  int RefillWindow();

 private:
  void Join();
  void Release();
  // Consumes the window's bytes taken so far from the input and empties it.
  void ReturnWindow();

  QvJunzip* m_pOwner;
  acModel* m_pModels[4] = {};
  std::exception_ptr m_Error;
  std::thread m_Thread;
  QvLogByteWindow m_Window;
  const uint8_t* m_pWindowStart = nullptr;
};

}  // namespace QvPipeLib
