// The crypto node base (see QvCryptoLink.h).
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

QvCryptoLink::QvCryptoLink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {
  Reset();
}

QvCryptoLink::QvCryptoLink() : m_Out(GetDataStream()) { Reset(); }

QvCryptoLink::~QvCryptoLink() = default;  // each cursor frees the buffer it holds

// The defaults suit a node without a header: no password is accepted until a decrypting class
// overrides this.
bool QvCryptoLink::ValidatePassword(const QvLib::QvString&) { return false; }
bool QvCryptoLink::GetEncryptionHeaderData(unsigned char*, unsigned int) { return false; }
int QvCryptoLink::GetEncryptionHeaderSize() const { return 0; }

// m_In is left alone here; BindInput attaches it again at the start of a run.
void QvCryptoLink::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_i64BytesOut = 0;
}

void QvCryptoLink::SwapStreamBuffers() {
  // The input cursor must hold a buffer, since the result is used unchecked. Its size is cut to
  // the bytes read, so that only those go downstream.
  QvPipeBuffer* in = m_In.SetPipeBuffer(nullptr);
  in->SetSize(static_cast<unsigned long>(in->m_pReadPos - in->m_pStart));
  QvPipeBuffer* previous = m_Out.SetPipeBuffer(in);
  // On the first swap the output cursor may hold no buffer, and the input cursor then gets null.
  if (previous != nullptr) previous->SetSize(static_cast<unsigned long>(previous->m_pWriteEnd - previous->m_pStart));
  m_In.SetPipeBuffer(previous);
}

void QvCryptoLink::BindInput(const wchar_t* unit, int line) {
  if (GetSourceDataStream() == nullptr) {
    _qvlib_assert(unit, line);
    // The output is ended before the throw, as on the nodes' other failure paths.
    m_Out.FinalizeNoThrow();
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(GetSourceDataStream());
}

}  // namespace QvPipeLib
