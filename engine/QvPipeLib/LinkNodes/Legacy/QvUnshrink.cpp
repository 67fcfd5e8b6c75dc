// The QvUnshrink node; see QvUnshrink.h. The core writes what it decoded before a failure leaves it; the node
// then closes its output and lets the failure go to the node thread.
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrink.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyPipeIo.h"

namespace QvPipeLib {

QvUnshrink::QvUnshrink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {
  Reset();
}

QvUnshrink::QvUnshrink() : m_Out(GetDataStream()) { Reset(); }

QvUnshrink::~QvUnshrink() = default;

void QvUnshrink::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
}

void QvUnshrink::operator()() {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/QvUnshrink", __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  try {
    QvPipeByteSource src(m_In);
    QvPipeByteSink sink(m_Out);
    m_Core.Run(src, sink);
    m_Out.Finalize();
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
