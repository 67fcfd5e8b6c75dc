// The PPMd compression node; see QvPPMdEncoder.h. The heap lives only while operator() runs.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdEncoder.h"

#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

namespace {
const wchar_t kUnit[] = L"src/QvPipeLib/LinkNodes/QvPPMdEnc";
}

QvPPMdEncoder::QvPPMdEncoder(int level, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvPPMdNode(queue1, queue2) {
  Reset(level);
}

QvPPMdEncoder::QvPPMdEncoder(int level) { Reset(level); }

QvPPMdEncoder::~QvPPMdEncoder() = default;

void QvPPMdEncoder::Reset(int level) {
  // The lookup clamps the level itself, and the unclamped level is passed on so that the other
  // overload reports it. Level 15 gets the parameters of level 12: 256 MiB and order 9.
  const QvPPMdLevel l = QvPPMdLevelParams(level);
  Reset(level, l.memMiB, l.order, MRM_RESTART);
}

void QvPPMdEncoder::Reset(int level, unsigned int memMiB, unsigned int order, MR_METHOD method) {
  if (level < kPPMdMinLevel || level > kPPMdMaxLevel) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    level = level < kPPMdMinLevel ? kPPMdMinLevel : kPPMdMaxLevel;
  }
  ResetNode();
  // Only the level is checked here. Heap size, order and method are kept as given until the node
  // runs, so MemoryMiB and Order can answer values outside the ranges.
  m_iLevel = level;
  m_uMem = memMiB;
  m_uOrder = order;
  m_Method = method;
}

void QvPPMdEncoder::operator()() {
  if (m_uMem < kPPMdMinMemMiB || m_uMem > kPPMdMaxMemMiB || m_uOrder < kPPMdMinOrder ||
      m_uOrder > kPPMdMaxOrder || m_Method > MRM_FREEZE)
    QvLib::QvAssertFailed(kUnit, __LINE__);  // the header below clamps them
  RunModel(kUnit, false, [&] {
    char header[2];
    // Heap and model take their parameters from h, not from the members, because h holds the
    // clamped values that the decoder will read. The header must go out before the model writes
    // its first byte.
    QvPPMdHeader h(static_cast<int>(m_uMem), static_cast<int>(m_uOrder), m_Method, header);
    m_Out.WriteBytes(reinterpret_cast<unsigned char*>(header), 2);
    QvSubAlloc alloc(h.Memory());
    QvPPMdMod model(static_cast<int>(h.Order()), h.Method(), static_cast<QvPPMdEncodeIo&>(*this), alloc);
    model.EncodeFile();
  });
}

}  // namespace QvPipeLib
