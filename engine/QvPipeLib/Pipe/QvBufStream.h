// A byte cursor over one data stream: how codec nodes read their input and write their output.
//
// The cursor always holds one buffer of its own (at first a 1 MiB one it allocates). Bound to the
// node's input stream it reads: each exhausted buffer is swapped for the next data buffer (the
// exhausted one goes back to the input's pool), so a node reads its whole input through one cursor
// without copying: ReadQueue points at the unread bytes of the held buffer, ReadSkip consumes them;
// ReadBytes copies across buffers. Bound to the node's own output stream it writes: WriteQueue points
// at the free room of the held buffer, WriteSkip commits it; WriteBytes copies. A full buffer is queued
// and replaced by an empty one from the output's pool (blocking while the consumer is behind).
// Finalize queues the rest and the end marker.
//
// Input side in one line: `while ((n = in.ReadQueue(p, kAll, 0)) != 0) { use p[0..n); in.ReadSkip(n); }`.
// The end of the input is 7006 (QvSevereError) for calls that need bytes (GetNextBuffer, ReadBytes
// below its min, ReadQueue with min > 0), and a zero count for the others. Bytes consumed through
// ReadBytes and ReadSkip are added to the input stream's byte counter (QvLinkNode::TotalBytesRead).
//
// Programming errors (skipping more than is there, writing without a buffer) throw std::underflow_error
// or std::overflow_error with an empty message; the node thread reports them as 7030.
#pragma once

#include <cstdint>

namespace QvPipeLib {

class QvDataStream;
class QvPipeBuffer;

class QvBufStream {
 public:
  static constexpr unsigned long kOwnBufferSize = 1048576;
  static constexpr unsigned long kAll = 2147483647;  // "as much as there is" for ReadQueue/WriteQueue

  explicit QvBufStream(QvDataStream* stream = nullptr);
  virtual ~QvBufStream();
  QvBufStream(const QvBufStream&) = delete;
  QvBufStream& operator=(const QvBufStream&) = delete;

  // Empties the held buffer (allocating the 1 MiB one when none is held).
  virtual void Reset();
  // Reset, then binds to stream; answers the previous stream.
  virtual QvDataStream* SetDataStream(QvDataStream* stream);
  // Replaces the held buffer pointer; answers the old one, which the caller now owns.
  virtual QvPipeBuffer* SetPipeBuffer(QvPipeBuffer* buffer);
  QvPipeBuffer* GetPipeBuffer() const { return m_pBuffer; }
  QvDataStream* GetDataStream() const { return m_pStream; }

  // --- Reading ---
  // Swaps the held buffer for the next data buffer and answers it; 7006 at the end.
  QvPipeBuffer* GetNextBuffer();
  // The same, answering false at the end (swallows any 7006, rethrows everything else).
  bool PeekNextBuffer();
  // Copies up to n bytes (across buffers) and answers the count; fewer than min bytes is 7006.
  unsigned long ReadBytes(unsigned char* dest, unsigned long n, unsigned long min);
  // Points p at the held buffer's unread bytes (never joining two buffers) and answers how many may be
  // read there (at most want). min 0: 0 at the end. min > 0: 7006 at the end, std::underflow_error when
  // the buffer reached has fewer than min unread bytes (and fewer than want).
  unsigned long ReadQueue(unsigned char*& p, unsigned long want, unsigned long min);
  // Consumes n unread bytes of the held buffer (more: std::underflow_error).
  void ReadSkip(unsigned long n);
  // Unread bytes in the held buffer.
  uint64_t Unread() const;

  // --- Writing ---
  void WriteBytes(const unsigned char* data, unsigned long n);
  // Points p at the held buffer's free room and answers its usable size (want when it fits, queueing a
  // buffer that holds data to make room); an empty buffer with room < min: std::overflow_error.
  unsigned long WriteQueue(unsigned char*& p, unsigned long want, unsigned long min);
  // Commits n bytes written at the WriteQueue pointer (more than the room: std::overflow_error).
  void WriteSkip(unsigned long n);
  // Queues the held buffer when it holds data and takes an empty one (an empty held buffer is kept:
  // queueing it would end the data).
  void AddNextBuffer();
  // Queues the held buffer when it holds data, taking a new one.
  virtual void Flush();
  // Flush, then ends the stream (WriteClose, SetNoMoreData). The cursor keeps its last, empty buffer.
  virtual void Finalize();
  // Finalize for the failure path: swallows what Finalize throws, so the node's own failure leaves it.
  void FinalizeNoThrow() noexcept;

 protected:
  void QueueHeldAndTakeNew();

  QvPipeBuffer* m_pBuffer = nullptr;
  QvDataStream* m_pStream = nullptr;
};

}  // namespace QvPipeLib
