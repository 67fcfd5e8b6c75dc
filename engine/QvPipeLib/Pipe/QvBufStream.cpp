// The byte cursor. It touches the stream only through the buffer protocol, so it needs no lock.
#include "QvPipeLib/Pipe/QvBufStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

namespace {
// Bytes move between a codec and a data stream by working in place on one held buffer, whose
// positions mark what is unread and what is filled. When it runs out, reading trades it for the
// next data buffer, while writing queues it and takes an empty one, so buffers circulate and the
// cursor owns just the one it holds. ReadQueue and WriteQueue only hand out a pointer; the bytes
// count as consumed or written with the matching Skip call, which has to come before the buffer is
// exchanged.
constexpr int kErrEndOfData = 7006;
}

QvBufStream::QvBufStream(QvDataStream* stream) : m_pBuffer(new QvPipeBuffer(size_t{kOwnBufferSize})), m_pStream(stream) {}

QvBufStream::~QvBufStream() { delete m_pBuffer; }

void QvBufStream::Reset() {
  if (m_pBuffer == nullptr) m_pBuffer = new QvPipeBuffer(size_t{kOwnBufferSize});
  m_pBuffer->Empty();
}

// Unread input and output not yet queued are lost here, since the held buffer is emptied and kept.
// A writer has to flush before it is bound elsewhere.
QvDataStream* QvBufStream::SetDataStream(QvDataStream* stream) {
  Reset();
  QvDataStream* previous = m_pStream;
  m_pStream = stream;
  return previous;
}

// The new buffer is taken as it is, not emptied. Null is allowed: reading then sees no unread
// bytes, and the write calls throw until Reset or AddNextBuffer supplies a buffer.
QvPipeBuffer* QvBufStream::SetPipeBuffer(QvPipeBuffer* buffer) {
  QvPipeBuffer* old = m_pBuffer;
  m_pBuffer = buffer;
  return old;
}

uint64_t QvBufStream::Unread() const { return m_pBuffer == nullptr ? 0 : m_pBuffer->Unread(); }

QvPipeBuffer* QvBufStream::GetNextBuffer() {
  QvPipeBuffer* data = nullptr;
  if (!m_pStream->SwapEmptyBufferForNextDataBuffer(m_pBuffer, data)) throw QvLib::QvSevereError(kErrEndOfData);
  // Pointers into the former buffer, such as one from ReadQueue, are no longer valid from here on,
  // because that buffer has gone back to the stream.
  m_pBuffer = data;
  return data;
}

bool QvBufStream::PeekNextBuffer() {
  try {
    GetNextBuffer();
    return true;
  } catch (const QvLib::QvError& e) {
    if (e.GetID() == kErrEndOfData) return false;
    throw;
  }
}

unsigned long QvBufStream::ReadBytes(unsigned char* dest, unsigned long n, unsigned long min) {
  unsigned long copied = 0;
  try {
    while (copied < n) {
      uint64_t unread = Unread();
      if (unread == 0) {
        // Below min the end of the input is a failure, from min on it just ends the copy. With n =
        // 10 and min = 4, an input of 3 bytes throws and one of 6 bytes answers 6.
        if (copied < min) {
          GetNextBuffer();
        } else if (!PeekNextBuffer()) {
          break;
        }
        continue;
      }
      unsigned long take = static_cast<unsigned long>(std::min<uint64_t>(unread, n - copied));
      std::memcpy(dest + copied, m_pBuffer->m_pReadPos, take);
      m_pBuffer->m_pReadPos += take;
      copied += take;
    }
  } catch (...) {
    // The bytes copied so far have already left the buffer, so they are counted even though the
    // call fails.
    m_pStream->AddBytesRead(copied);
    throw;
  }
  m_pStream->AddBytesRead(copied);
  return copied;
}

unsigned long QvBufStream::ReadQueue(unsigned char*& p, unsigned long want, unsigned long min) {
  if (want == 0) {
    p = m_pBuffer != nullptr ? m_pBuffer->m_pReadPos : nullptr;
    return 0;
  }
  if (Unread() >= want) {
    p = m_pBuffer->m_pReadPos;
    return want;
  }
  if (min == 0) {
    // A loop, so that a new buffer without unread bytes is not taken for the end, which is what an
    // answer of 0 means to the caller.
    while (Unread() == 0) {
      if (!PeekNextBuffer()) {
        p = m_pBuffer != nullptr ? m_pBuffer->m_pReadPos : nullptr;
        return 0;
      }
    }
    p = m_pBuffer->m_pReadPos;
    return static_cast<unsigned long>(std::min<uint64_t>(want, Unread()));
  }
  while (Unread() == 0) GetNextBuffer();
  p = m_pBuffer->m_pReadPos;
  uint64_t unread = Unread();
  // want is tested before min, so a small request is met even when min is larger. With 5 unread
  // bytes and want = 10, min = 4 answers 5 and min = 8 throws.
  if (unread >= want) return want;
  if (unread < min) throw std::underflow_error("");
  return static_cast<unsigned long>(unread);
}

void QvBufStream::ReadSkip(unsigned long n) {
  if (n > Unread()) throw std::underflow_error("");
  if (n == 0) return;
  m_pBuffer->m_pReadPos += n;
  // Counting happens here and not in ReadQueue, so bytes that are looked at several times are
  // counted once.
  m_pStream->AddBytesRead(n);
}

void QvBufStream::QueueHeldAndTakeNew() {
  QvPipeBuffer* fresh = m_pStream->AcquireEmptyBuffer();  // first, so the cursor always holds a buffer
  // The stream takes over the filled buffer here, so its positions must not be touched afterwards.
  m_pStream->WriteDataBuffer(m_pBuffer);
  m_pBuffer = fresh;
  m_pBuffer->Empty();
}

void QvBufStream::WriteBytes(const unsigned char* data, unsigned long n) {
  if (m_pBuffer == nullptr) throw std::overflow_error("");
  while (n > 0) {
    uint64_t room = m_pBuffer->Room();
    // A buffer filled to its last byte is queued only when more data follows; otherwise it waits
    // for a later write or Flush.
    if (room == 0) {
      QueueHeldAndTakeNew();
      continue;
    }
    unsigned long take = static_cast<unsigned long>(std::min<uint64_t>(room, n));
    std::memcpy(m_pBuffer->m_pWriteEnd, data, take);
    m_pBuffer->m_pWriteEnd += take;
    data += take;
    n -= take;
  }
}

unsigned long QvBufStream::WriteQueue(unsigned char*& p, unsigned long want, unsigned long min) {
  if (m_pBuffer == nullptr) throw std::overflow_error("");
  if (want == 0) {
    p = m_pBuffer->m_pWriteEnd;
    return 0;
  }
  for (;;) {
    uint64_t room = m_pBuffer->Room();
    if (room >= want) {
      p = m_pBuffer->m_pWriteEnd;
      return want;
    }
    // Queueing held data can make room, but an empty buffer does not get any larger, so the loop
    // settles there. With want = 2 MiB and min = 1, an empty 1 MiB buffer answers 1048576.
    if (!m_pBuffer->IsEmpty()) {
      QueueHeldAndTakeNew();
      continue;
    }
    if (room < min) throw std::overflow_error("");
    p = m_pBuffer->m_pWriteEnd;
    return static_cast<unsigned long>(room);
  }
}

void QvBufStream::WriteSkip(unsigned long n) {
  if (m_pBuffer == nullptr || n > m_pBuffer->Room()) throw std::overflow_error("");
  m_pBuffer->m_pWriteEnd += n;
}

void QvBufStream::AddNextBuffer() {
  if (m_pBuffer == nullptr) {
    m_pBuffer = m_pStream->AcquireEmptyBuffer();
    m_pBuffer->Empty();
    return;
  }
  if (!m_pBuffer->IsEmpty()) QueueHeldAndTakeNew();
}

void QvBufStream::Flush() {
  if (m_pBuffer == nullptr) throw std::overflow_error("");
  if (!m_pBuffer->IsEmpty()) QueueHeldAndTakeNew();
}

void QvBufStream::Finalize() {
  // The remaining data has to be queued before the end marker, or the reader would see the end
  // first. If this throws, the stream is not closed here.
  Flush();
  m_pStream->WriteClose(nullptr);
  m_pStream->SetNoMoreData();
}

void QvBufStream::FinalizeNoThrow() noexcept {
  try {
    Finalize();
  } catch (...) {
  }
}

}  // namespace QvPipeLib
