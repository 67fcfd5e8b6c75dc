// A link node that adds the size of every buffer passing through it to a shared progress counter.
//
// One locked add per buffer (up to 8 MiB), so the counter's lock is taken rarely; the counter is exact
// after each buffer has been passed on.
#pragma once

#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"

namespace QvPipeLib {

class QvProgressTracker : public QvPassThroughNode {
 public:
  QvProgressTracker(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& queue1,
                    QvLib::QvThreadedMsgQueue& queue2)
      : QvPassThroughNode(queue1, queue2), m_pProgress(&progress) {}

 protected:
  void OnBuffer(QvPipeBuffer& buffer) override {
    m_pProgress->AddToCurrentBytes(static_cast<long long>(buffer.Size()));
  }

 private:
  QvLib::QvThreadedProgress* m_pProgress;
};

}  // namespace QvPipeLib
