// The node bases' out-of-line parts.
#include "QvPipeLib/Pipe/QvNode.h"

#include "QvLib/QvMsgQueue.h"

namespace QvPipeLib {

namespace {
// The queue a node built without queues hands to its callbacks; nobody drains it, so it is kept empty.
QvLib::QvThreadedMsgQueue& NoQueue() {
  static QvLib::QvThreadedMsgQueue* queue = new QvLib::QvThreadedMsgQueue;  // outlives every node thread
  queue->MakeEmpty();
  return *queue;
}
}  // namespace

QvNode::~QvNode() = default;

bool QvNode::CallUICallback(QvUICallBack& cb) {
  return cb(m_pMsgQueue1 != nullptr ? *m_pMsgQueue1 : NoQueue());
}

int64_t QvLinkNode::TotalBytesRead() {
  return m_pSourceDataStream == nullptr ? -1 : static_cast<int64_t>(m_pSourceDataStream->BytesRead());
}

bool QvTargetNode::RunUICallback() { return m_pUICallBack == nullptr ? true : CallUICallback(*m_pUICallBack); }

}  // namespace QvPipeLib
