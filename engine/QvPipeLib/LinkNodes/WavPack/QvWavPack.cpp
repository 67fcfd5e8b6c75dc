// The WavPack compression node; see QvWavPack.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWavPack.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavCursorIo.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPackCore.h"

namespace QvPipeLib {

// Runs the WavPack compressor as a pipe node, wrapping its two cursors as reader and writer for
// Pack; the size given to a constructor or Reset must be that of the next file, since Pack refuses
// one that isn't the RIFF size plus 8.
QvWavPack::QvWavPack(int64_t size, bool validate, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_i64Size(size), m_bValidate(validate) {}

QvWavPack::QvWavPack(int64_t size, bool validate) : m_Out(GetDataStream()), m_i64Size(size), m_bValidate(validate) {}

QvWavPack::~QvWavPack() = default;

void QvWavPack::Reset(int64_t size, bool validate) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_i64Size = size;
  m_bValidate = validate;
}

void QvWavPack::operator()() {
  QvDataStream* source = GetSourceDataStream();
  QvRunLinkNodeBody(source, L"src/QvPipeLib/LinkNodes/WavPack/QvWavPack", m_In, m_Out, [&] {
    QvWavCursorReader reader(m_In);
    QvWavCursorWriter writer(m_Out);
    QvWavPackCore::Pack(reader, writer, m_i64Size, m_bValidate);
    // With validate set, Pack returns after the chunk headers and leaves the samples unread, so
    // the source is told here that this node is finished with it.
    if (m_bValidate) source->Done();
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib
