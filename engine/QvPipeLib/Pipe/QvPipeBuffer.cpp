// The pipe buffer's block management.
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

#include <stdexcept>

namespace QvPipeLib {

// m_pStart must stay declared before the two positions copied from it, because members initialise
// in declaration order.
QvPipeBuffer::QvPipeBuffer(size_t capacity)
    : m_pStart(new unsigned char[capacity == 0 ? 1 : capacity]),  // default-initialised: not touched
      m_pWriteEnd(m_pStart),
      m_pReadPos(m_pStart),
      m_ui64Capacity(capacity) {}

QvPipeBuffer::~QvPipeBuffer() { delete[] m_pStart; }

void QvPipeBuffer::SetSize(unsigned long n) {
  // Checked before either position moves, so a rejected size leaves the buffer unchanged.
  if (n > m_ui64Capacity) throw std::out_of_range("");
  m_pWriteEnd = m_pStart + n;
  m_pReadPos = m_pStart;
}

}  // namespace QvPipeLib
