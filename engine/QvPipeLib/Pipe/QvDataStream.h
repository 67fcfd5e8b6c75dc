// The bounded channel between two nodes of a pipe.
//
// Every source and link node owns one data stream, its output; the next node downstream reads it. A
// stream has one producer thread and one consumer thread. Buffers circulate: the producer takes an
// empty buffer from the pool side (AcquireEmptyBuffer), fills it and queues it on the data side
// (WriteDataBuffer); the consumer swaps a buffer it owns for the next data buffer
// (SwapEmptyBufferForNextDataBuffer), which returns the handed-in buffer to the pool. An empty buffer on
// the data side marks the end of the data (WriteClose queues it). So a producer blocks when its
// consumer falls behind, and data is never copied by a stream.
//
// Memory: a stream allocates a buffer only when its producer finds the pool empty, and at most
// QvPipeRegistry::m_i32BuffersCommitted of them (each of m_i32BufferSize bytes); buffers a consumer hands
// in (possibly of other sizes) join the pool. Buffers live until the stream is destroyed and are
// reused run after run (Reset).
//
// Out-of-band signals keep a pipe from hanging when a node fails or ends early:
//   Shutdown()  (the consumer failed)  the producer's next or current wait for an empty buffer throws
//               QvFatalError 7003;
//   Done()      (the consumer needs no more data)  the producer's next wait throws QvNoError 0, so it
//               ends quietly (a free buffer is still taken without looking at the flag);
//   SetError(e) (the producer failed)  the consumer's next or current wait rethrows e.
// The waits are interruption points of node threads (QvThreadInterruption.h).
//
// Ownership: a buffer belongs to the ring that holds it, or to the one node that took it out until it
// queues or hands it back. The destructor frees only the buffers in the rings.
//
// The byte-level interface at the end (WriteBytes ... CreateBuffers) works on the front buffers in
// place; no node uses it (nodes use QvBufStream and QvBitStream), and it must not be mixed with the
// buffer protocol on the same side of one stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvDataStreamQueue.h"

namespace QvPipeLib {

class QvPipeBuffer;
class QvPipeRegistry;

class QvDataStream {
 public:
  // Circulates the registry's buffers (allocated when first needed).
  QvDataStream();
  // Up to `buffers` buffers of bufferSize bytes (tests and special nodes).
  QvDataStream(int buffers, int bufferSize);
  ~QvDataStream();
  QvDataStream(const QvDataStream&) = delete;
  QvDataStream& operator=(const QvDataStream&) = delete;

  // --- Producer ---
  // An empty buffer of the pool (now the caller's). Throws 7003 at once when shut down; waits while the
  // pool is empty and no more buffers may be allocated (7003 on shutdown, QvNoError on done).
  QvPipeBuffer* AcquireEmptyBuffer();
  // Queues a filled buffer (never an empty one: that would end the data) and wakes the consumer.
  void WriteDataBuffer(QvPipeBuffer* buffer);
  // Ends the data: puts *spare (when spare and *spare are not null) back into the pool and nulls it,
  // flushes the byte-level writer, then queues an empty pool buffer as the end marker (waiting for one:
  // 7003 on shutdown, the stored error, QvNoError on done).
  void WriteClose(QvPipeBuffer** spare);
  void SetNoMoreData();

  // --- Consumer ---
  // Hands `empty` (a buffer the caller owns; may be null) to the pool and takes the next data buffer:
  // true with data set and empty nulled; false at the end of the data (data null, empty still the
  // caller's). A call after the end was reported throws QvFatalError 7006; a stored error is rethrown;
  // QvNoError when the consumer already called Done.
  bool SwapEmptyBufferForNextDataBuffer(QvPipeBuffer*& empty, QvPipeBuffer*& data);

  // --- Signals (any node thread) ---
  void Done();
  void Shutdown();
  void SetError(const QvLib::QvErrorInfo& error);
  // Between runs, with no thread using the stream: data buffers back to the pool, flags cleared, byte
  // counter 0.
  void Reset();

  // A pipe run on one thread (QvPipe::ExecuteInline) has no consumer running while its producer
  // writes: the producer then never waits for a buffer but allocates up to kInlineExtraBuffers more
  // than the stream's usual bound, and past those fails with QvFatalError 7001 instead of waiting for
  // ever. Set and cleared between runs, with no thread using the stream.
  static constexpr int kInlineExtraBuffers = 4;
  void SetInline(bool on) { m_bInline = on; }
  bool IsInline() const { return m_bInline; }

  bool IsShutdown() const { return m_bShutdown.load(); }
  bool IsDone() const { return m_bDone.load(); }
  bool HasError() const { return m_bError.load(); }
  bool NoMoreData() const { return m_bNoMoreData.load(); }
  bool EndSeen() const { return m_bEndSeen.load(); }
  // The producer has queued the end marker (WriteClose) in this run.
  bool IsClosed() const { return m_bClosed.load(); }
  QvLib::QvErrorInfo StoredError();

  // --- Byte counter: bytes consumed from this stream ---
  // Changed only by the consumer's thread (the reading cursor), so adding is a plain atomic store:
  // exact whenever it is read, from any thread, and free of read-modify-write cost per read.
  uint64_t BytesRead() const { return m_ui64BytesRead.load(std::memory_order_relaxed); }
  void AddBytesRead(uint64_t n) {
    m_ui64BytesRead.store(m_ui64BytesRead.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  }
  // For a decoder that knows the exact length of its input; answers the previous value.
  uint64_t ExchangeBytesRead(uint64_t n) { return m_ui64BytesRead.exchange(n); }

  // Buffers this stream has allocated so far, and those now in its pool (tests, diagnostics).
  int BuffersCreated();
  int PoolCount();
  int DataCount();

  // --- Byte-level interface ---
  void WriteBytes(const unsigned char* data, unsigned long n);
  void WriteByte(unsigned char b) { WriteBytes(&b, 1); }
  void WriteBit(int bit);
  void WriteBits(unsigned int value, int count);
  void FillBitsToNextByte(int bit);
  void FlushBits();
  void FlushBytes();
  bool ReadBytes(unsigned char* dest, unsigned long room, unsigned long n, unsigned long& got);
  bool ReadByte(unsigned char& b);
  bool ReadBit(int& bit);
  bool ReadBits(unsigned int& value, int count, int& got);
  void SkipToNextFullByte();
  bool HasFrontQueueBuffer(QvDataStreamSide& side);
  void ConditionChecker(bool shutdown, bool error, bool done);
  void CreateBuffers(int count, int size);

 private:
  void WaitForFront(std::unique_lock<std::mutex>& lock, QvDataStreamSide& side, bool shutdown, bool error, bool done,
                    bool mayAllocate);
  void RaiseExisting(std::unique_lock<std::mutex>& lock);
  void MoveFrontToData(std::unique_lock<std::mutex>& lock);

  std::mutex m_Lock;
  QvPipeRegistry* m_pRegistry;
  QvDataStreamSide m_PoolSide;
  QvDataStreamSide m_DataSide;
  QvPipeBuffer* m_pCurrentRead = nullptr;
  QvPipeBuffer* m_pCurrentWrite = nullptr;
  std::atomic<bool> m_bNoMoreData{false};
  std::atomic<bool> m_bEndSeen{false};
  std::atomic<bool> m_bError{false};
  std::atomic<bool> m_bShutdown{false};
  std::atomic<bool> m_bDone{false};
  std::atomic<bool> m_bClosed{false};
  bool m_bInline = false;
  std::atomic<uint64_t> m_ui64BytesRead{0};
  QvLib::QvErrorInfo m_StoredError;
  int m_iMaxBuffers;
  int m_iBufferSize;
  int m_iCreated = 0;
};

}  // namespace QvPipeLib
