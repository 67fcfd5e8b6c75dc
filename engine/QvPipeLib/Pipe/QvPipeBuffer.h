// One block of bytes that circulates between the nodes of a pipe.
//
// A buffer owns its block and knows three positions in it: the start, the write end (one past the last
// valid byte) and the read position (the next byte to read); always start <= read <= write end <=
// start + capacity. Producers fill it from the start and set the size; consumers read from the read
// position. An empty buffer (write end == start) queued on a data stream marks the end of the data.
// The block is not cleared when it is allocated: only pages a producer writes are ever touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvPipeLib {

class QvPipeBuffer {
 public:
  // Allocates capacity bytes (std::bad_alloc when memory is exhausted).
  explicit QvPipeBuffer(int capacity) : QvPipeBuffer(static_cast<size_t>(capacity < 0 ? 0 : capacity)) {}
  explicit QvPipeBuffer(size_t capacity);
  ~QvPipeBuffer();
  QvPipeBuffer(const QvPipeBuffer&) = delete;
  QvPipeBuffer& operator=(const QvPipeBuffer&) = delete;

  // Sets the size to n bytes from the start and rewinds the read position; n above the capacity
  // throws std::out_of_range.
  void SetSize(unsigned long n);
  // Size 0, read position at the start.
  void Empty() { m_pWriteEnd = m_pReadPos = m_pStart; }

  unsigned char* Start() const { return m_pStart; }
  uint64_t Capacity() const { return m_ui64Capacity; }
  uint64_t Size() const { return static_cast<uint64_t>(m_pWriteEnd - m_pStart); }
  bool IsEmpty() const { return m_pWriteEnd == m_pStart; }
  // Bytes not yet read (write end - read position) and room left for writing (capacity - size).
  uint64_t Unread() const { return static_cast<uint64_t>(m_pWriteEnd - m_pReadPos); }
  uint64_t Room() const { return m_ui64Capacity - Size(); }

  // The positions, public so that nodes can work on them directly.
  unsigned char* m_pStart;
  unsigned char* m_pWriteEnd;
  unsigned char* m_pReadPos;
  uint64_t m_ui64Capacity;
};

}  // namespace QvPipeLib
