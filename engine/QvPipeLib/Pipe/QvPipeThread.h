// The work of one node thread: run the node, map what it throws to a failure record, and signal its
// streams so that the rest of the pipe ends too.
//
// Mapping: std::bad_alloc 7001/40, a QvLib::QvError its own id and level, QvThreadInterrupted 7005/30,
// anything else 7030/40; QvNoError (id 0) is a normal end. A failure is reported to the error callback
// (except 7003, a shut-down stream), shuts the node's input down (the producer upstream stops) and
// sets the record on its output (the consumer downstream rethrows it; not for 7005). A normal end
// calls Done on the input, so a producer still writing stops quietly, and ends the output when the
// node left it open (so its consumer cannot wait for ever).
#pragma once

#include "QvLib/QvError.h"

namespace QvPipeLib {

class QvNode;
class QvErrorCallBack;

class QvPipeThread {
 public:
  QvPipeThread(QvNode* node, QvErrorCallBack* errorCallback) : m_pNode(node), m_pErrorCallBack(errorCallback) {}
  void operator()();
  // The record of the last run ((0, 0) after a normal end).
  const QvLib::QvErrorInfo& Result() const { return m_Result; }

 private:
  QvNode* m_pNode;
  QvErrorCallBack* m_pErrorCallBack;
  QvLib::QvErrorInfo m_Result;
};

}  // namespace QvPipeLib
