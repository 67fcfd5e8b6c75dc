// The PPMd decompression node; see QvPPMdDecoder.h. The heap lives only while operator() runs.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

QvPPMdDecoder::QvPPMdDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvPPMdNode(queue1, queue2) {}

QvPPMdDecoder::QvPPMdDecoder() = default;

QvPPMdDecoder::~QvPPMdDecoder() = default;

void QvPPMdDecoder::Reset() { ResetNode(); }

void QvPPMdDecoder::operator()() {
  // What was decoded before a failure is passed on.
  RunModel(L"src/QvPipeLib/LinkNodes/QvPPMdDec", true, [&] {
    unsigned char header[2];
    m_In.ReadBytes(header, 2, 2);
    QvPPMdHeader h(reinterpret_cast<const char*>(header));
    QvSubAlloc alloc(h.Memory());
    QvPPMdMod model(static_cast<int>(h.Order()), h.Method(), static_cast<QvPPMdDecodeIo&>(*this), alloc);
    model.DecodeFile();
  });
}

}  // namespace QvPipeLib
