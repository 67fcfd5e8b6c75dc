// The node bases' out-of-line parts.
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

namespace {
// Stands in for the message queue of a node built without one; never read or written.
alignas(64) unsigned char g_NoQueue[256];
}  // namespace

QvNode::~QvNode() = default;

bool QvNode::CallUICallback(QvUICallBack& cb) {
  QvLib::QvThreadedMsgQueue* q = m_pMsgQueue1 != nullptr ? m_pMsgQueue1 : reinterpret_cast<QvLib::QvThreadedMsgQueue*>(g_NoQueue);
  return cb(*q);
}

int64_t QvLinkNode::TotalBytesRead() {
  return m_pSourceDataStream == nullptr ? -1 : static_cast<int64_t>(m_pSourceDataStream->BytesRead());
}

bool QvTargetNode::RunUICallback() { return m_pUICallBack == nullptr ? true : CallUICallback(*m_pUICallBack); }

}  // namespace QvPipeLib
