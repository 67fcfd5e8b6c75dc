// The data stream: the buffer protocol, its waits and signals, and the byte-level interface.
//
// All ring changes and flag changes happen under the stream lock; the flags are atomics so that the
// signal calls and the readers outside the lock see them at once. A wait loops while its side's front
// slot is empty, raising the conditions its switches select, allocating a new pool buffer when the
// producer may still do so, and otherwise sleeping on the side's condition variable with the thread's
// stop token (an interruption throws QvThreadInterrupted).
#include "QvPipeLib/Pipe/QvDataStream.h"

#include <algorithm>
#include <cstring>

#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

namespace QvPipeLib {

using QvLib::QvFatalError;
using QvLib::QvNoError;

namespace {
// Unit name given to the assertion hook together with a number that tells the failing check.
constexpr const wchar_t* kUnit = L"src/QvPipeLib/Src/QvDStream";
constexpr int kErrShutdown = 7003;
constexpr int kErrEndOfData = 7006;
constexpr int kErrNoBuffer = 7001;
constexpr int kErrCheck = 7030;
}  // namespace

// m_pRegistry must stay declared ahead of the two sides: members are built in declaration order,
// and the ring sizes are read through it.
QvDataStream::QvDataStream()
    : m_pRegistry(&QvPipeRegistry::Instance()),
      m_PoolSide(2 * m_pRegistry->m_i32BuffersPerStream),
      m_DataSide(2 * m_pRegistry->m_i32BuffersPerStream),
      m_iMaxBuffers(std::max(1, std::min(m_pRegistry->m_i32BuffersPerStream, m_pRegistry->m_i32BuffersCommitted))),
      m_iBufferSize(m_pRegistry->m_i32BufferSize) {}

// Values below 1 are raised to 1, so buffers = 0 gives one circulating buffer and two slots in
// each ring.
QvDataStream::QvDataStream(int buffers, int bufferSize)
    : m_pRegistry(&QvPipeRegistry::Instance()),
      m_PoolSide(2 * std::max(1, buffers)),
      m_DataSide(2 * std::max(1, buffers)),
      m_iMaxBuffers(std::max(1, buffers)),
      m_iBufferSize(std::max(1, bufferSize)) {}

QvDataStream::~QvDataStream() = default;  // the rings free their buffers

QvLib::QvErrorInfo QvDataStream::StoredError() {
  std::lock_guard lock(m_Lock);
  return m_StoredError;
}

// Counts only what WaitForFront allocated; buffers from CreateBuffers or handed in by a consumer
// are not in it.
int QvDataStream::BuffersCreated() {
  std::lock_guard lock(m_Lock);
  return m_iCreated;
}

int QvDataStream::PoolCount() {
  std::lock_guard lock(m_Lock);
  return m_PoolSide.m_Queue.Count();
}

// The end marker counts too: two unread buffers followed by WriteClose answer 3.
int QvDataStream::DataCount() {
  std::lock_guard lock(m_Lock);
  return m_DataSide.m_Queue.Count();
}

// Called with the lock held and returns with it held and a buffer at the side's front. The flags
// are tested only while the ring is empty, so a queued buffer wins over a raised flag; callers
// that need the opposite test the flag themselves.
void QvDataStream::WaitForFront(std::unique_lock<std::mutex>& lock, QvDataStreamSide& side, bool shutdown, bool error,
                                bool done, bool mayAllocate) {
  std::stop_token token = QvCurrentStopToken();
  while (!side.m_Queue.HasBuffers()) {
    if (shutdown && m_bShutdown) throw QvFatalError(kErrShutdown);
    if (error && m_bError) m_StoredError.ThrowException();
    if (done && m_bDone) throw QvNoError(0);
    // With a usual bound of 8, an inline run may allocate up to 12 buffers.
    const int bound = m_bInline ? m_iMaxBuffers + kInlineExtraBuffers : m_iMaxBuffers;
    if (mayAllocate && m_iCreated < bound) {
      // The slot in the count is reserved before the lock is dropped for the allocation, so the
      // bound holds meanwhile; a failed allocation gives it back under the lock.
      ++m_iCreated;
      lock.unlock();
      QvPipeBuffer* fresh = nullptr;
      try {
        fresh = new QvPipeBuffer(static_cast<size_t>(m_iBufferSize));
      } catch (...) {
        lock.lock();
        --m_iCreated;
        throw;
      }
      lock.lock();
      side.AddBufferToQueue(fresh);
      // The ring and the flags may have changed while the lock was released, so the loop tests
      // them afresh.
      continue;
    }
    // On one thread nobody would ever hand a buffer back or queue data: fail instead of waiting.
    if (m_bInline) throw QvFatalError(mayAllocate ? kErrNoBuffer : kErrCheck);
    // The wait answers the predicate's last value, so false here means a stop request with nothing
    // to act on. If a buffer or flag arrives together with the stop, it is handled first.
    bool ready = side.m_Wakeup.wait(lock, token, [&] {
      return side.m_Queue.HasBuffers() || (shutdown && m_bShutdown) || (error && m_bError) || (done && m_bDone);
    });
    if (!ready && token.stop_requested()) throw QvThreadInterrupted{};
  }
  if (side.m_Queue.GetFrontBuffer()->IsEmpty()) m_bNoMoreData = true;
}

QvPipeBuffer* QvDataStream::AcquireEmptyBuffer() {
  // WaitForFront would overlook a shutdown while the pool still has buffers; this test stops the
  // producer in that case too.
  if (m_bShutdown) throw QvFatalError(kErrShutdown);
  std::unique_lock lock(m_Lock);
  WaitForFront(lock, m_PoolSide, true, false, true, true);
  QvPipeBuffer* b = m_PoolSide.GetFrontQueueBuffer();
  m_PoolSide.RemoveFrontQueueBuffer();
  return b;
}

void QvDataStream::WriteDataBuffer(QvPipeBuffer* buffer) {
  std::lock_guard lock(m_Lock);
  m_DataSide.AddBufferToQueue(buffer);
}

void QvDataStream::WriteClose(QvPipeBuffer** spare) {
  if (spare != nullptr && *spare != nullptr) {
    std::lock_guard lock(m_Lock);
    (*spare)->Empty();
    m_PoolSide.AddBufferToQueue(*spare);
    *spare = nullptr;
  }
  // The lock taken for the spare is already released here, which is necessary because FlushBytes
  // locks the same non-recursive mutex. Flushing first keeps the remaining bytes ahead of the end
  // marker.
  FlushBytes();
  std::unique_lock lock(m_Lock);
  WaitForFront(lock, m_PoolSide, true, true, true, true);
  // Placed before the marker is moved, so that an exception from here leaves both rings unchanged
  // and the stream not closed.
  QvInterruptionPoint();
  QvPipeBuffer* marker = m_PoolSide.GetFrontQueueBuffer();
  marker->Empty();
  m_DataSide.AddBufferToQueue(marker);
  m_PoolSide.RemoveFrontQueueBuffer();
  m_bClosed = true;
}

// Sets the flag only: it queues no marker and wakes nobody. A sleeping consumer learns of the end
// from the marker WriteClose queues.
void QvDataStream::SetNoMoreData() {
  std::lock_guard lock(m_Lock);
  m_bNoMoreData = true;
}

void QvDataStream::RaiseExisting(std::unique_lock<std::mutex>&) {
  if (m_bError) m_StoredError.ThrowException();
  // Both flags are needed, because WaitForFront sets m_bNoMoreData for an empty front buffer on
  // the pool side as well; m_bEndSeen says that the reader has met the marker.
  if (m_bNoMoreData && m_bEndSeen) throw QvFatalError(kErrEndOfData);
  if (m_bDone) throw QvNoError(0);
}

bool QvDataStream::SwapEmptyBufferForNextDataBuffer(QvPipeBuffer*& empty, QvPipeBuffer*& data) {
  std::unique_lock lock(m_Lock);
  RaiseExisting(lock);
  WaitForFront(lock, m_DataSide, false, true, true, false);
  QvPipeBuffer* front = m_DataSide.GetFrontQueueBuffer();
  // The wait releases the lock and can return with a buffer although an error or Done was raised
  // meanwhile. Testing again lets the signal win over the queued data.
  if (m_bError) m_StoredError.ThrowException();
  if (m_bDone) throw QvNoError(0);
  if (front->IsEmpty()) {
    // The end marker stays at the front; a later swap raises 7006.
    m_bNoMoreData = true;
    m_bEndSeen = true;
    data = nullptr;
    return false;
  }
  m_DataSide.RemoveFrontQueueBuffer();
  if (empty != nullptr) {
    // Emptied before it joins the pool, where the producer expects a buffer without old data.
    empty->Empty();
    m_PoolSide.AddBufferToQueue(empty);
  }
  data = front;
  empty = nullptr;
  return true;
}

void QvDataStream::Done() {
  std::lock_guard lock(m_Lock);
  m_bDone = true;
  // Only a producer sleeps on the pool side, and it is the one that has to stop, so the data side
  // is not woken.
  m_PoolSide.m_Wakeup.notify_all();
}

void QvDataStream::Shutdown() {
  std::lock_guard lock(m_Lock);
  m_bShutdown = true;
  m_PoolSide.m_Wakeup.notify_all();
}

void QvDataStream::SetError(const QvLib::QvErrorInfo& error) {
  std::lock_guard lock(m_Lock);
  // Stored before the flag is raised. A thread that sees HasError without the lock then gets the
  // error through StoredError, which waits for this lock.
  m_StoredError = error;
  m_bError = true;
  m_DataSide.m_Wakeup.notify_all();
}

// The end marker returns to the pool with the other data buffers. m_iCreated keeps its value since
// the buffers stay allocated; clearing it would let the next run exceed the bound.
void QvDataStream::Reset() {
  std::lock_guard lock(m_Lock);
  while (m_DataSide.m_Queue.HasBuffers()) {
    QvPipeBuffer* b = m_DataSide.GetFrontQueueBuffer();
    m_DataSide.RemoveFrontQueueBuffer();
    b->Empty();
    // Goes straight to the ring without a wake-up, as no thread may be waiting during a reset.
    m_PoolSide.m_Queue.AddBuffer(b);
  }
  m_bNoMoreData = false;
  m_bEndSeen = false;
  m_bError = false;
  m_bShutdown = false;
  m_bDone = false;
  m_bClosed = false;
  m_ui64BytesRead.store(0);
  m_StoredError = QvLib::QvErrorInfo();
  m_pCurrentRead = nullptr;
  m_pCurrentWrite = nullptr;
}

// --- Byte-level interface ---

void QvDataStream::MoveFrontToData(std::unique_lock<std::mutex>&) {
  QvPipeBuffer* b = m_PoolSide.GetFrontQueueBuffer();
  m_PoolSide.RemoveFrontQueueBuffer();
  m_DataSide.AddBufferToQueue(b);
  m_pCurrentWrite = nullptr;
}

// Fills the pool's front buffer in place and moves it only when full. With 10-byte buffers,
// writing 25 bytes queues two buffers and leaves 5 bytes at the pool's front until more bytes fill
// it or FlushBytes moves it.
void QvDataStream::WriteBytes(const unsigned char* data, unsigned long n) {
  if (m_bShutdown) throw QvFatalError(kErrShutdown);
  std::unique_lock lock(m_Lock);
  while (n > 0) {
    WaitForFront(lock, m_PoolSide, true, false, true, true);
    m_pCurrentWrite = m_PoolSide.GetFrontQueueBuffer();
    QvPipeBuffer* b = m_pCurrentWrite;
    uint64_t take = std::min<uint64_t>(n, b->Room());
    std::memcpy(b->m_pWriteEnd, data, take);
    b->m_pWriteEnd += take;
    data += take;
    n -= static_cast<unsigned long>(take);
    if (b->Room() == 0) MoveFrontToData(lock);
  }
}

// Collects bits from the highest down: after 1, 0, 1 the accumulator is 0xA0 and the mask 0x10.
// The eighth bit shifts the mask to 0 and sends the byte.
void QvDataStream::WriteBit(int bit) {
  if (bit != 0 && bit != 1) {
    _qvlib_assert(kUnit, 287);
    bit = bit != 0;
  }
  QvDataStreamSide& w = m_PoolSide;
  if (bit) w.m_ui32BitAccumulator |= w.m_ui32BitMask;
  w.m_ui32BitMask >>= 1;
  if (w.m_ui32BitMask == 0) {
    unsigned char byte = static_cast<unsigned char>(w.m_ui32BitAccumulator);
    // The bit state is ready for the next byte before WriteByte runs, since that call can wait or
    // throw.
    w.m_ui32BitAccumulator = 0;
    w.m_ui32BitMask = 0x80;
    WriteByte(byte);
  }
}

// Highest of the count bits first: value 5 with count 3 writes 1, 0, 1. A count of 0 or less
// writes nothing.
void QvDataStream::WriteBits(unsigned int value, int count) {
  if (count > 32) {
    _qvlib_assert(kUnit, 313);
    count = 32;
  }
  for (int i = count - 1; i >= 0; --i) WriteBit(static_cast<int>((value >> i) & 1u));
}

// Writes nothing on a byte boundary. After the bits 1, 0, 1, filling with 1 sends 0xBF.
void QvDataStream::FillBitsToNextByte(int bit) {
  while (m_PoolSide.m_ui32BitMask != 0x80) WriteBit(bit ? 1 : 0);
}

void QvDataStream::FlushBits() {
  if (m_PoolSide.m_ui32BitMask != 0x80) WriteByte(static_cast<unsigned char>(m_PoolSide.m_ui32BitAccumulator));
}

void QvDataStream::FlushBytes() {
  std::unique_lock lock(m_Lock);
  m_pCurrentWrite = nullptr;
  if (m_bShutdown) throw QvFatalError(kErrShutdown);
  QvPipeBuffer* front = m_PoolSide.GetFrontQueueBuffer();
  // The front is null when the pool is empty. An empty front buffer must stay where it is, because
  // on the data side it would end the data.
  if (front != nullptr && !front->IsEmpty()) MoveFrontToData(lock);
}

// Waits until n bytes are copied or the end marker is met. With 6 bytes left and n = 10 it answers
// true with got = 6, and the next call throws 7006; with nothing left it answers false.
bool QvDataStream::ReadBytes(unsigned char* dest, unsigned long room, unsigned long n, unsigned long& got) {
  got = 0;
  if (n > room) return false;
  std::unique_lock lock(m_Lock);
  RaiseExisting(lock);
  while (got < n) {
    WaitForFront(lock, m_DataSide, false, true, false, false);
    QvPipeBuffer* b = m_DataSide.GetFrontQueueBuffer();
    if (b->IsEmpty()) {
      // The marker is left at the front, so a later read finds it again.
      m_bEndSeen = true;
      m_pCurrentRead = nullptr;
      break;
    }
    m_pCurrentRead = b;
    uint64_t take = std::min<uint64_t>(n - got, b->Unread());
    std::memcpy(dest + got, b->m_pReadPos, take);
    b->m_pReadPos += take;
    got += static_cast<unsigned long>(take);
    // A buffer read to its end goes back at once, which lets a producer waiting on the pool
    // continue.
    if (b->Unread() == 0) {
      m_DataSide.RemoveFrontQueueBuffer();
      b->Empty();
      m_PoolSide.AddBufferToQueue(b);
      m_pCurrentRead = nullptr;
    }
  }
  lock.unlock();
  AddBytesRead(got);
  return got > 0 || n == 0;
}

bool QvDataStream::ReadByte(unsigned char& b) {
  unsigned long got = 0;
  return ReadBytes(&b, 1, 1, got) && got == 1;
}

bool QvDataStream::ReadBit(int& bit) {
  QvDataStreamSide& r = m_DataSide;
  // A mask of 0x80 means that no bit of the accumulator is pending, so a new byte is loaded first.
  if (r.m_ui32BitMask == 0x80) {
    unsigned char byte = 0;
    if (!ReadByte(byte)) return false;
    r.m_ui32BitAccumulator = byte;
  }
  bit = (r.m_ui32BitAccumulator & r.m_ui32BitMask) != 0;
  r.m_ui32BitMask >>= 1;
  if (r.m_ui32BitMask == 0) r.m_ui32BitMask = 0x80;
  return true;
}

// Builds the value from the highest bit down: 1, 0, 1 gives 1, 2, 5. If the data ends early, the
// value holds just the got bits read, in its low end.
bool QvDataStream::ReadBits(unsigned int& value, int count, int& got) {
  if (count > 32) {
    _qvlib_assert(kUnit, 528);
    count = 32;
  }
  value = 0;
  got = 0;
  while (got < count) {
    int bit = 0;
    if (!ReadBit(bit)) {
      if (got == 0) return false;
      // Asking for 12 bits with one byte left answers true with got = 8. Clearing the flag makes
      // the next call meet the marker again and answer false instead of throwing 7006.
      m_bEndSeen = false;
      return true;
    }
    value = (value << 1) | static_cast<unsigned int>(bit);
    ++got;
  }
  return true;
}

// Drops the unread bits of the current byte; on a byte boundary it changes nothing.
void QvDataStream::SkipToNextFullByte() { m_DataSide.m_ui32BitMask = 0x80; }

bool QvDataStream::HasFrontQueueBuffer(QvDataStreamSide& side) {
  std::lock_guard lock(m_Lock);
  return side.m_Queue.HasBuffers();
}

// Tests the selected flags once, in the same order as WaitForFront, without waiting.
void QvDataStream::ConditionChecker(bool shutdown, bool error, bool done) {
  std::lock_guard lock(m_Lock);
  if (shutdown && m_bShutdown) throw QvFatalError(kErrShutdown);
  if (error && m_bError) m_StoredError.ThrowException();
  if (done && m_bDone) throw QvNoError(0);
}

// These buffers come on top of the stream's own allocation bound. Each is allocated outside the
// lock; one that finds the ring full is freed by the ring after an assertion.
void QvDataStream::CreateBuffers(int count, int size) {
  for (int i = 0; i < count; ++i) {
    auto* b = new QvPipeBuffer(static_cast<size_t>(std::max(1, size)));
    std::lock_guard lock(m_Lock);
    m_PoolSide.AddBufferToQueue(b);
  }
}

}  // namespace QvPipeLib
