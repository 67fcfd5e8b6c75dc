// The pass-through loop.
#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"

namespace QvPipeLib {

void QvPassThroughNode::operator()() {
  QvDataStream* in = GetSourceDataStream();
  QvDataStream* out = GetDataStream();
  QvPipeBuffer* spare = nullptr;
  try {
    spare = out->AcquireEmptyBuffer();
    QvPipeBuffer* data = nullptr;
    while (in->SwapEmptyBufferForNextDataBuffer(spare, data)) {
      QvPipeBuffer* work = data;
      data = nullptr;
      try {
        OnBuffer(*work);
      } catch (...) {
        // The buffer is ours: give it to the output's pool so that it is not lost.
        spare = work;
        throw;
      }
      out->WriteDataBuffer(work);
      spare = out->AcquireEmptyBuffer();
    }
    out->WriteClose(&spare);
    out->SetNoMoreData();
  } catch (...) {
    try {
      out->WriteClose(&spare);
      out->SetNoMoreData();
    } catch (...) {
      // The output is shut down or its consumer is done: the node's own failure is what counts.
    }
    delete spare;  // still ours only when the close could not take it
    throw;
  }
  OnEnd();
}

}  // namespace QvPipeLib
