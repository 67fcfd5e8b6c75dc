// The QvExplode node; see QvExplode.h. The core writes what it decoded before a failure leaves it; the node
// then closes its output and lets the failure go to the node thread.
#include "QvPipeLib/LinkNodes/Legacy/QvExplode.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyPipeIo.h"

namespace QvPipeLib {

QvExplode::QvExplode(ImplodeType type, unsigned long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {
  Reset(type, size);
}

QvExplode::QvExplode(ImplodeType type, unsigned long long size) : m_Out(GetDataStream()) { Reset(type, size); }

QvExplode::~QvExplode() = default;

void QvExplode::Reset(ImplodeType type, unsigned long long size) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_Type = type;
  m_ui64Size = size;
}

void QvExplode::operator()() {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/QvExplode", __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  try {
    QvPipeByteSource src(m_In);
    QvPipeByteSink sink(m_Out);
    m_Core.Run(m_Type, m_ui64Size, src, sink);
    m_Out.Finalize();
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
