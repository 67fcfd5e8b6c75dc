// Input, output and failure helpers shared by the legacy Zip decoders and the Unix compress decoder.
//
// Each decoder is a self-contained core that pulls its input in chunks from a QvByteSource and pushes
// its output to a QvByteSink; the pipe nodes and the in-memory helpers (tests, fuzzing, tools) supply
// both. QvLsbBitReader takes bits least significant first from the chunks, a byte at a time;
// QvLegacyWindow is the history and output buffer of the LZ77-style decoders.
// QvLegacyBadDataIf is the one place these decoders reject input (7010); the end of the input where
// data is still needed is 7006.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QvLib/QvError.h"

namespace QvPipeLib {

constexpr int kLegacyErrEndOfData = 7006;
constexpr int kLegacyErrBadData = 7010;

inline void QvLegacyBadDataIf(bool cond) {
  if (cond) throw QvLib::QvSevereError(kLegacyErrBadData);
}

[[noreturn]] inline void QvLegacyEndOfData() { throw QvLib::QvSevereError(kLegacyErrEndOfData); }

class QvByteSource {
 public:
  virtual ~QvByteSource() = default;
  // The next chunk of input; the previous chunk counts as consumed. An empty span: the input has ended.
  virtual std::span<const uint8_t> Next() = 0;
  // The decoder is finished with unused bytes at the end of the current chunk left unread.
  virtual void Stop(size_t unused) { (void)unused; }
};

class QvByteSink {
 public:
  virtual ~QvByteSink() = default;
  virtual void Put(const uint8_t* data, size_t n) = 0;
};

// The sliding window of explode and unreduce (size a power of two), which is also their output buffer:
// bytes are put at the current position and handed to the sink a full window at a time and at Flush. A
// match copies from `distance` bytes back; before the first window is handed on, a distance reaching
// past the stream's first byte reads zeros.
class QvLegacyWindow {
 public:
  QvLegacyWindow(uint8_t* bytes, uint32_t size, QvByteSink& sink) : w_(bytes), size_(size), sink_(sink) {}
  void Put(uint8_t b) {
    w_[pos_++] = b;
    if (pos_ == size_) Flush();
  }
  void Copy(uint32_t distance, uint64_t count) {
    for (; count != 0; count--) {
      const bool beforeStart = nothingWritten_ && distance > pos_;
      Put(beforeStart ? 0 : w_[(pos_ - distance) & (size_ - 1)]);
    }
  }
  void Flush() {
    if (pos_ != 0) sink_.Put(w_, pos_);
    pos_ = 0;
    nothingWritten_ = false;
  }

 private:
  uint8_t* w_;
  uint32_t size_;
  QvByteSink& sink_;
  uint32_t pos_ = 0;
  bool nothingWritten_ = true;
};

// A source over one span.
class QvSpanSource final : public QvByteSource {
 public:
  explicit QvSpanSource(std::span<const uint8_t> data) : data_(data) {}
  std::span<const uint8_t> Next() override {
    std::span<const uint8_t> d = data_;
    data_ = {};
    return d;
  }

 private:
  std::span<const uint8_t> data_;
};

// A sink that appends to a vector and fails with 7010 past a limit (decoders whose output size is not
// known in advance, fed untrusted input in tests and fuzzing).
class QvVectorSink final : public QvByteSink {
 public:
  explicit QvVectorSink(size_t limit = SIZE_MAX) : limit_(limit) {}
  void Put(const uint8_t* data, size_t n) override {
    QvLegacyBadDataIf(n > limit_ - out.size());
    out.insert(out.end(), data, data + n);
  }
  std::vector<uint8_t> out;

 private:
  size_t limit_;
};

// Least-significant-bit-first reader over a QvByteSource.
class QvLsbBitReader {
 public:
  explicit QvLsbBitReader(QvByteSource& src) : src_(src) {}

  // Makes at least n bits (n <= 32) available; false when the input ends first.
  bool Fill(int n) {
    while (count_ < n) {
      if (p_ == end_ && !Refill()) return false;
      buf_ |= static_cast<uint64_t>(*p_++) << count_;
      count_ += 8;
    }
    return true;
  }
  // n bits (n <= 25); false at the end of the input (the partial bits are dropped).
  bool TryGet(int n, uint32_t& v) {
    if (!Fill(n)) return false;
    v = static_cast<uint32_t>(buf_ & ((1ull << n) - 1));
    buf_ >>= n;
    count_ -= n;
    return true;
  }
  // n bits; 7006 at the end of the input.
  uint32_t Get(int n) {
    uint32_t v;
    if (!TryGet(n, v)) QvLegacyEndOfData();
    return v;
  }
  // One bit, zero past the end of the input (code lookups may look beyond the data).
  uint32_t GetPadded() {
    if (count_ == 0 && !Fill(1)) return 0;
    uint32_t v = static_cast<uint32_t>(buf_ & 1);
    buf_ >>= 1;
    count_--;
    return v;
  }
  void AlignToByte() {
    const int drop = count_ & 7;
    buf_ >>= drop;
    count_ -= drop;
  }
  // Hands the unread bytes of the current chunk back to the source.
  void Stop() { src_.Stop(static_cast<size_t>(end_ - p_)); }

 private:
  bool Refill() {
    std::span<const uint8_t> c = src_.Next();
    if (c.empty()) return false;
    p_ = c.data();
    end_ = p_ + c.size();
    return true;
  }

  QvByteSource& src_;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t buf_ = 0;
  int count_ = 0;
};

// Output staging buffer in front of a sink.
class QvOutBuffer {
 public:
  explicit QvOutBuffer(QvByteSink& sink) : sink_(sink) {}
  void Put(uint8_t b) {
    buf_[n_++] = b;
    if (n_ == sizeof(buf_)) Flush();
  }
  void Flush() {
    if (n_ != 0) sink_.Put(buf_, n_);
    n_ = 0;
  }

 private:
  QvByteSink& sink_;
  size_t n_ = 0;
  uint8_t buf_[65536];
};

}  // namespace QvPipeLib
