// QvCryptoLink: the common base of the link nodes that encrypt or decrypt one archive member.
//
// It adds to the link node the three operations through which the Zip format talks to any cipher
// without knowing which it holds (a password check, the encryption header an encrypting node wants in
// front of the member's data, and that header's size), an output cursor bound to the node's own
// stream, an input cursor that the call operator binds to the stream upstream, and a count of bytes
// produced. SwapStreamBuffers hands a buffer that was transformed in place straight to the output.
//
// Use (the owner's thread, before the pipe runs): decrypting, set what the member's encryption header
// holds, call ValidatePassword and run the node only when it answered true; encrypting, ask
// GetEncryptionHeaderSize, write GetEncryptionHeaderData in front of the member's data, then run it.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvString;
}

namespace QvPipeLib {

class QvCryptoLink : public QvLinkNode {
 public:
  QvCryptoLink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvCryptoLink() override;

  virtual bool ValidatePassword(const QvLib::QvString& password);
  // Writes the header into buffer (size bytes of room); true when it was written.
  virtual bool GetEncryptionHeaderData(unsigned char* buffer, unsigned int size);
  virtual int GetEncryptionHeaderSize() const;

  void Reset();

 protected:
  // A node without message queues (tests, tools).
  QvCryptoLink();

  // Makes the input cursor's buffer (its bytes up to the read position) the output cursor's current
  // buffer, and the output cursor's previous buffer the input cursor's; no byte is copied. The caller
  // then flushes the output cursor.
  void SwapStreamBuffers();
  // Binds the input cursor to the stream upstream; a missing one is reported (unit, line) and throws
  // QvFatalError 7030.
  void BindInput(const wchar_t* unit, int line);
  // Transforms every upstream buffer in place (transform(p, n)), hands it downstream without a copy and
  // counts its bytes; then finalizes the output, which a failure also does before it leaves.
  template <class Transform>
  void TransformBuffersInPlace(Transform transform) {
    try {
      for (;;) {
        unsigned char* p;
        unsigned long n = m_In.ReadQueue(p, 0x7FFFFFFF, 0);
        if (n == 0) break;
        transform(p, n);
        m_In.ReadSkip(n);
        SwapStreamBuffers();
        m_Out.Flush();
        m_i64BytesOut += static_cast<int64_t>(n);
      }
      m_Out.Finalize();
    } catch (...) {
      m_Out.FinalizeNoThrow();
      throw;
    }
  }

  QvBufStream m_Out;
  QvBufStream m_In;
  int64_t m_i64BytesOut = 0;
};

}  // namespace QvPipeLib
