// The bzip2 decompression node; see QvBunzip2.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"

namespace QvPipeLib {

QvBunzip2::QvBunzip2(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

QvBunzip2::QvBunzip2() : m_Out(GetDataStream()) {}

QvBunzip2::~QvBunzip2() = default;

// m_In needs no reset here, because each run binds it to the source again.
void QvBunzip2::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
}

void QvBunzip2::operator()() {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Bzip2/QvBunzip2", __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  try {
    m_Decoder.Run(m_In, m_Out, m_bConcatenated);
    m_Out.Finalize();
    // m_In reads through a buffer and can take more from the source than the decoder used, so the
    // count is replaced with the decoder's own figure.
    source->ExchangeBytesRead(m_Decoder.ConsumedBytes());
  } catch (...) {
    // Must not throw, or the new exception would replace the decoding error being passed on.
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
