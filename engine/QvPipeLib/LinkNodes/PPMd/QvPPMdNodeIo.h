// Byte-at-a-time access to a node's input and output cursors for the PPMd model.
//
// The model asks for one byte at a time; these work on the held pipe buffer directly and touch the
// data stream only when a buffer is used up (ReadQueue / ReadSkip, which counts the bytes read) or
// full (WriteQueue / WriteSkip, which queues it).
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

class QvPPMdReader {
 public:
  explicit QvPPMdReader(QvBufStream& in) : in_(in) {}
  // The next byte, or -1 at the end of the input.
  int Get() {
    if (p_ == end_ && !Refill()) return -1;
    return *p_++;
  }
  // Counts the bytes taken from the held buffer as read, leaving the rest unread.
  void Release() {
    if (held_ != 0) in_.ReadSkip(held_ - static_cast<unsigned long>(end_ - p_));
    held_ = 0;
    p_ = end_ = nullptr;
  }

 private:
  bool Refill() {
    Release();
    unsigned char* p = nullptr;
    held_ = in_.ReadQueue(p, QvBufStream::kAll, 0);
    p_ = p;
    end_ = p + held_;
    return held_ != 0;
  }
  QvBufStream& in_;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  unsigned long held_ = 0;
};

class QvPPMdWriter {
 public:
  explicit QvPPMdWriter(QvBufStream& out) : out_(out) {}
  void Put(int c) {
    if (p_ == end_) Room();
    *p_++ = static_cast<uint8_t>(c);
  }
  // Commits the bytes written so far to the held buffer.
  void Commit() {
    if (begin_ != nullptr) out_.WriteSkip(static_cast<unsigned long>(p_ - begin_));
    begin_ = p_ = end_ = nullptr;
  }

 private:
  void Room() {
    Commit();
    unsigned char* p = nullptr;
    const unsigned long n = out_.WriteQueue(p, 65536, 1);
    begin_ = p_ = p;
    end_ = p + n;
  }
  QvBufStream& out_;
  uint8_t* begin_ = nullptr;
  uint8_t* p_ = nullptr;
  uint8_t* end_ = nullptr;
};

}  // namespace QvPipeLib
