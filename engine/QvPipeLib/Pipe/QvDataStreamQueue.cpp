// The stream ring. Each check that fails reports through the assertion hook and leaves the ring as it
// is (a full ring drops nothing: the buffer is freed, as no slot can hold it).
#include "QvPipeLib/Pipe/QvDataStreamQueue.h"

#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

namespace {
constexpr const wchar_t* kUnit = L"src/QvPipeLib/Src/QvDStream";
}

QvDataStreamQueue::QvDataStreamQueue(int slots) : m_Slots(static_cast<size_t>(slots < 1 ? 1 : slots), nullptr) {}

QvDataStreamQueue::~QvDataStreamQueue() {
  for (QvPipeBuffer* b : m_Slots) delete b;
}

void QvDataStreamQueue::AddBuffer(QvPipeBuffer* buffer) {
  if (m_iCount == Capacity()) {
    _qvlib_assert(kUnit, 75);
    delete buffer;
    return;
  }
  int i = m_iFront;
  while (m_Slots[static_cast<size_t>(i)] != nullptr) i = NextIndex(i);
  m_Slots[static_cast<size_t>(i)] = buffer;
  ++m_iCount;
}

void QvDataStreamQueue::RemoveFrontBuffer() {
  if (m_Slots[static_cast<size_t>(m_iFront)] == nullptr) {
    _qvlib_assert(kUnit, 95);
    return;
  }
  m_Slots[static_cast<size_t>(m_iFront)] = nullptr;
  m_iFront = NextIndex(m_iFront);
  --m_iCount;
}

int QvDataStreamQueue::NextIndex(int index) const {
  if (index < 0 || index >= Capacity()) {
    _qvlib_assert(kUnit, 115);
    return 0;
  }
  return index + 1 == Capacity() ? 0 : index + 1;
}

}  // namespace QvPipeLib
