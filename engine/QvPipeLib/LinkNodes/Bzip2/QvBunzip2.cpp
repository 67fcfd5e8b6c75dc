// The bzip2 decompression node; see QvBunzip2.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"

namespace QvPipeLib {

QvBunzip2::QvBunzip2(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

QvBunzip2::QvBunzip2() : m_Out(GetDataStream()) {}

QvBunzip2::~QvBunzip2() = default;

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
    m_Core.Reset();
    m_Core.SetConcatenated(m_bConcatenated);
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      QvBzip2Step s = m_Core.Step(in, n, out, cap, finish);
      return QvCoreStep{s.consumed, s.produced, s.ended};
    });
    m_Out.Finalize();
    source->ExchangeBytesRead(m_Core.ConsumedBytes());
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
