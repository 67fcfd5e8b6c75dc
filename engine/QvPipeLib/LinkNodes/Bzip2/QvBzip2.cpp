// The bzip2 compression node; see QvBzip2.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"

namespace QvPipeLib {

QvBzip2::QvBzip2(int blockSize, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_Core(blockSize) {}

QvBzip2::QvBzip2(int blockSize) : m_Out(GetDataStream()), m_Core(blockSize) {}

QvBzip2::~QvBzip2() = default;

// The block size is given anew each time, so one node can compress successive members at different
// levels.
void QvBzip2::Reset(int blockSize) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_Core.Reset(blockSize);
}

void QvBzip2::operator()() {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Bzip2/QvBzip2", __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  try {
    // The loop handles buffering and calls back for each step; the lambda only forwards to m_Core,
    // which keeps the compression state between calls.
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      return m_Core.Step(in, n, out, cap, finish);
    });
    m_Out.Finalize();
  } catch (...) {
    // The output is finalized on failure too, by the variant that does not throw, so the original
    // exception reaches the caller.
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
