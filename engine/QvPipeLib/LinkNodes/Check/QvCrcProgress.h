// The Zip format's check node: CRC-32 (and on request SHA-1) of the bytes passing through, a text or
// binary decision, progress, and a UI callback after every buffer, all on the node's own thread.
//
// Buffers pass unchanged. A byte counts as text when it is 7 to 127; the data is text (internal file
// attribute 1) when the other bytes are at most a quarter of the text bytes. Progress is added once per
// buffer (the buffer's size), so the shared counter's lock is taken rarely; UndoProgress takes back what
// the node counted in the run. A callback answering false ends the run with QvFatalError 7002.
#pragma once

#include <cstdint>

#include "QvLib/QvDigestSha1.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvPipeLib {

class QvCrcProgress : public QvPassThroughNode {
 public:
  QvCrcProgress(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& queue1,
                QvLib::QvThreadedMsgQueue& queue2);

  virtual void SetUICallback(QvUICallBack* callback) { m_pUICallBack = callback; }
  // The callback's answer for the first message queue; true without a callback.
  virtual bool RunUICallback();
  // Resets the output stream, the CRC, both counts and the SHA-1 state (the SHA-1 wish, its last value
  // and the callback stay).
  virtual void ResetCrc();

  uint32_t GetCrc() const { return m_ui32Crc; }
  void SetSha1Hash(bool wanted) { m_bSha1 = wanted; }
  bool Sha1Hash() const { return m_bSha1; }
  QvLib::QvDigestValue GetSha1Hash() const { return m_Sha1Value; }
  void UndoProgress() { m_pProgress->AddToCurrentBytes(-m_i64TotalBytes); }
  // 1 (text) or 0 (binary).
  int InternalFileAttribute() const { return m_i64TotalBytes - m_i64TextBytes <= m_i64TextBytes / 4 ? 1 : 0; }
  int64_t TextBytes() const { return m_i64TextBytes; }
  int64_t TotalBytes() const { return m_i64TotalBytes; }

  // Bytes of value 7 to 127 in data[0..n).
  static uint64_t CountTextBytes(const unsigned char* data, uint64_t n);

 protected:
  void OnBuffer(QvPipeBuffer& buffer) override;
  void OnEnd() override;

 private:
  int64_t m_i64TextBytes = 0;
  int64_t m_i64TotalBytes = 0;
  uint32_t m_ui32Crc = 0;
  bool m_bSha1 = false;
  QvLib::QvDigestValue m_Sha1Value;
  QvLib::QvDigestSha1 m_Sha1;
  QvUICallBack* m_pUICallBack = nullptr;
  QvLib::QvThreadedProgress* m_pProgress;
};

}  // namespace QvPipeLib
