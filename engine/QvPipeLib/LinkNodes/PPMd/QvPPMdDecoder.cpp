// The PPMd decompression node; see QvPPMdDecoder.h. The heap lives only while operator() runs.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

QvPPMdDecoder::QvPPMdDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

QvPPMdDecoder::QvPPMdDecoder() : m_Out(GetDataStream()) {}

QvPPMdDecoder::~QvPPMdDecoder() = default;

void QvPPMdDecoder::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
}

void QvPPMdDecoder::operator()() {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/QvPPMdDec", __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  QvPPMdReader reader(m_In);
  QvPPMdWriter writer(m_Out);
  m_pReader = &reader;
  m_pWriter = &writer;
  try {
    unsigned char header[2];
    m_In.ReadBytes(header, 2, 2);
    QvPPMdHeader h(reinterpret_cast<const char*>(header));
    {
      QvSubAlloc alloc(h.Memory());
      QvPPMdMod model(static_cast<int>(h.Order()), h.Method(), static_cast<QvPPMdDecodeIo&>(*this), alloc);
      model.DecodeFile();
    }
    reader.Release();
    writer.Commit();
    m_Out.Finalize();
  } catch (...) {
    m_pReader = nullptr;
    m_pWriter = nullptr;
    writer.Commit();
    m_Out.FinalizeNoThrow();
    throw;
  }
  m_pReader = nullptr;
  m_pWriter = nullptr;
}

}  // namespace QvPipeLib
