// The node thread's failure mapping and stream signals.
#include "QvPipeLib/Pipe/QvPipeThread.h"

#include <new>

#include "QvPipeLib/Pipe/QvNode.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

namespace QvPipeLib {

using QvLib::QvErrorInfo;
using QvLib::kQvLevelFatal;
using QvLib::kQvLevelSevere;

void QvPipeThread::operator()() {
  QvErrorInfo record;
  try {
    (*m_pNode)();
  } catch (const std::bad_alloc&) {
    record = QvErrorInfo(7001, kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    record = QvErrorInfo(e);
  } catch (const QvThreadInterrupted&) {
    record = QvErrorInfo(7005, kQvLevelSevere);
  } catch (...) {
    record = QvErrorInfo(7030, kQvLevelFatal);
  }
  m_Result = record;
  if (record.id != 0) {
    if (record.id != 7003 && m_pErrorCallBack != nullptr) (*m_pErrorCallBack)(record);
    if (m_pNode->HasUpstreamNodes() && m_pNode->GetSourceDataStream() != nullptr) m_pNode->GetSourceDataStream()->Shutdown();
    if (m_pNode->HasDownstreamNodes() && record.id != 7005) m_pNode->GetDataStream()->SetError(record);
  } else {
    if (m_pNode->HasUpstreamNodes() && m_pNode->GetSourceDataStream() != nullptr) m_pNode->GetSourceDataStream()->Done();
    // A node that ended without failure but left its output open would leave its consumer waiting
    // for ever: end the data for it.
    QvDataStream* out = m_pNode->HasDownstreamNodes() ? m_pNode->GetDataStream() : nullptr;
    if (out != nullptr && !out->IsClosed() && !out->IsDone()) {
      try {
        out->WriteClose(nullptr);
        out->SetNoMoreData();
      } catch (...) {
        // Shut down or done meanwhile: the consumer is no longer waiting.
      }
    }
  }
}

}  // namespace QvPipeLib
