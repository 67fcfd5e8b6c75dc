// The Zstandard compression node; see QvZstdEncoder.h.
#include "QvPipeLib/LinkNodes/Zstd/QvZstdEncoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

namespace QvPipeLib {
namespace {

// The node compresses by driving m_Core.Step between its two cursors and then ends the output.
// Both constructors and Reset pass the worker count through the same helper, so a registry setting
// applies however the core is set up. The run itself does not reset the core, because it cannot
// know the next member's size: Reset has to be called before the node runs again.
int Workers(int given) {
  const int32_t configured = QvPipeRegistry::Instance().m_i32ZstdWorkers;
  // Zero means not configured. A negative setting still replaces the given count and the core
  // turns it into 0: configured -1 with given 4 compresses without worker threads.
  return configured != 0 ? configured : given;
}

}  // namespace

QvZstdEncoder::QvZstdEncoder(int64_t size, int level, int workers, QvLib::QvThreadedMsgQueue& queue1,
                             QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_Core(size, level, Workers(workers)) {}

QvZstdEncoder::QvZstdEncoder(int64_t size, int level, int workers)
    : m_Out(GetDataStream()), m_Core(size, level, Workers(workers)) {}

QvZstdEncoder::~QvZstdEncoder() = default;

void QvZstdEncoder::Reset(int64_t size, int level, int workers) {
  QvLinkNode::Reset();
  m_Out.Reset();
  // The core still remembers that its last frame ended; without this a second run would end at
  // once and write nothing.
  m_Core.Reset(size, level, Workers(workers));
}

void QvZstdEncoder::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/Zstd/QvZstdEncoder", m_In, m_Out, [this] {
    QvRunCoreLoop(
        m_In, m_Out,
        [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
          return m_Core.Step(in, n, out, cap, finish);
        },
        true);
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib
