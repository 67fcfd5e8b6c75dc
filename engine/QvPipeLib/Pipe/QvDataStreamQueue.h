// The two rings of a data stream: a first-in-first-out ring of buffer pointers and one stream side.
//
// The ring has a fixed number of slots (twice the buffers a stream circulates, so it never fills in
// correct use); the queued buffers are the occupied slots from the front up to the first empty one.
// A side is one ring with the condition variable its waiting thread sleeps on and the state of a
// byte-level bit reader or writer. Neither is locked: the data stream's lock guards both.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <vector>

namespace QvPipeLib {

class QvPipeBuffer;

class QvDataStreamQueue {
 public:
  explicit QvDataStreamQueue(int slots);
  ~QvDataStreamQueue();  // frees every buffer still queued
  QvDataStreamQueue(const QvDataStreamQueue&) = delete;
  QvDataStreamQueue& operator=(const QvDataStreamQueue&) = delete;

  void AddBuffer(QvPipeBuffer* buffer);
  QvPipeBuffer* GetFrontBuffer() const { return m_Slots[m_iFront]; }
  bool HasBuffers() const { return m_Slots[m_iFront] != nullptr; }
  void RemoveFrontBuffer();
  int NextIndex(int index) const;
  int Count() const { return m_iCount; }
  int Capacity() const { return static_cast<int>(m_Slots.size()); }

 private:
  std::vector<QvPipeBuffer*> m_Slots;
  int m_iFront = 0;
  int m_iCount = 0;
};

struct QvDataStreamSide {
  explicit QvDataStreamSide(int slots) : m_Queue(slots) {}

  void AddBufferToQueue(QvPipeBuffer* buffer) {
    m_Queue.AddBuffer(buffer);
    m_Wakeup.notify_one();
  }
  void RemoveFrontQueueBuffer() {
    if (m_Queue.HasBuffers()) m_Queue.RemoveFrontBuffer();
  }
  QvPipeBuffer* GetFrontQueueBuffer() const { return m_Queue.GetFrontBuffer(); }

  QvDataStreamQueue m_Queue;
  std::condition_variable_any m_Wakeup;
  uint32_t m_ui32BitAccumulator = 0;
  uint32_t m_ui32BitMask = 0x80;
};

}  // namespace QvPipeLib
