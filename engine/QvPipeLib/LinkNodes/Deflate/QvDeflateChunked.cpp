// The chunked multi-threaded Deflate coder and its splicer; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "QvPipeLib/LinkNodes/Deflate/QvCoderThreadLimiter.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateBadData.h"

namespace QvPipeLib {

namespace {

constexpr int kMaxCoders = 32;

// Reads exactly n bytes unless the input ends first.
size_t ReadFull(QvDeflateSource& src, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t k = src.Read(buf + got, n - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}

// One compressed chunk: its bytes and where partial bytes are (position, valid bits).
struct ChunkOut {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint32_t, uint8_t>> points;
  bool final = false;
};

class ChunkSink : public QvDeflateSink {
 public:
  ChunkSink(ChunkOut& out, const std::atomic<bool>& stop) : out_(out), stop_(stop) {}
  void Write(const uint8_t* data, size_t n, unsigned marker) override {
    if (marker) {
      size_t pos = out_.bytes.size() + n - ((marker & 7) ? 1 : 0);
      out_.points.emplace_back(static_cast<uint32_t>(pos), static_cast<uint8_t>(marker & 7));
    }
    out_.bytes.insert(out_.bytes.end(), data, data + n);
  }
  bool Progress(uint64_t, uint64_t) override { return !stop_.load(std::memory_order_relaxed); }

 private:
  ChunkOut& out_;
  const std::atomic<bool>& stop_;
};

class SpanSource : public QvDeflateSource {
 public:
  SpanSource(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t Read(uint8_t* b, size_t n) override {
    n = std::min(n, n_ - pos_);
    if (n) std::memcpy(b, p_ + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// Joins chunks into one bit-exact stream.
class Splicer {
 public:
  explicit Splicer(QvDeflateSink& sink) : sink_(sink) {}
  void Add(const ChunkOut& c) {
    const uint8_t* d = c.bytes.data();
    const size_t len = c.bytes.size();
    size_t j = 0;
    size_t pi = 0;
    for (;;) {
      if (pi < c.points.size() && c.points[pi].first <= j) {
        unsigned b = c.points[pi].second;
        unsigned v = 0;
        if (b > 0 && j < len) v = d[j++] & ((1u << b) - 1);
        if (a_ + b < 8) {
          p_ |= v << a_;
          a_ += b;
        } else {
          Emit(static_cast<uint8_t>(p_ | (v << a_)));
          p_ = v >> (8 - a_);
          a_ = a_ + b - 8;
        }
        if (a_ > 0 && (j < len || c.final)) {
          Emit(static_cast<uint8_t>(p_));
          p_ = 0;
          a_ = 0;
        }
        ++pi;
        continue;
      }
      if (j >= len) break;
      if (a_ == 0) {
        // Aligned: copy up to the next point at once.
        size_t end = pi < c.points.size() ? std::min<size_t>(c.points[pi].first, len) : len;
        EmitBytes(d + j, end - j);
        j = end;
        continue;
      }
      size_t end = pi < c.points.size() ? std::min<size_t>(c.points[pi].first, len) : len;
      const unsigned sh = a_, back = 8 - a_;
      unsigned p = p_;
      while (j < end) {
        if (staged_ == sizeof(stage_)) Drain();
        size_t n = std::min(end - j, sizeof(stage_) - staged_);
        uint8_t* s = stage_ + staged_;
        size_t k = 0;
        uint64_t pw = p;
        for (; k + 8 <= n; k += 8) {  // eight bytes a step: the pending bits fill the low end
          uint64_t x;
          std::memcpy(&x, d + j + k, 8);
          uint64_t o = (x << sh) | pw;
          pw = x >> (64 - sh);
          std::memcpy(s + k, &o, 8);
        }
        p = static_cast<unsigned>(pw);
        for (; k < n; ++k) {
          unsigned x = d[j + k];
          s[k] = static_cast<uint8_t>((x << sh) | p);
          p = x >> back;
        }
        staged_ += n;
        j += n;
      }
      p_ = p;
    }
  }
  void Finish() { Drain(); }
  uint64_t Written() const { return written_; }

 private:
  void Emit(uint8_t b) {
    if (staged_ == sizeof(stage_)) Drain();
    stage_[staged_++] = b;
  }
  void EmitBytes(const uint8_t* p, size_t n) {
    if (n >= sizeof(stage_)) {
      Drain();
      sink_.Write(p, n, 0);
      written_ += n;
      return;
    }
    while (n) {
      if (staged_ == sizeof(stage_)) Drain();
      size_t k = std::min(n, sizeof(stage_) - staged_);
      std::memcpy(stage_ + staged_, p, k);
      staged_ += k;
      p += k;
      n -= k;
    }
  }
  void Drain() {
    if (staged_) sink_.Write(stage_, staged_, 0);
    written_ += staged_;
    staged_ = 0;
  }

  QvDeflateSink& sink_;
  unsigned p_ = 0;
  unsigned a_ = 0;
  uint8_t stage_[1 << 16];
  size_t staged_ = 0;
  uint64_t written_ = 0;
};

}  // namespace

QvDeflateChunked::QvDeflateChunked() = default;
QvDeflateChunked::~QvDeflateChunked() = default;

void QvDeflateChunked::Reset(int64_t size, int level, DeflateType type, int coders,
                             const QvDeflateChunkLimits& limits) {
  size_ = std::max<int64_t>(0, size);
  level_ = level;
  type_ = type;
  coders_ = std::clamp(coders, 1, kMaxCoders);
  limits_ = limits;
  if (limits_.minChunk == 0) limits_.minChunk = 0x60000;
  if (limits_.maxChunk == 0) limits_.maxChunk = std::max<uint32_t>(limits_.minChunk, 0xC00000);
  if (limits_.maxChunk < limits_.minChunk) limits_.maxChunk = limits_.minChunk;
  // One encoder serves a single piece; the others are made when a chunked run first needs them, so the
  // many small members' nodes in flight do not each keep a full set.
  if (encoders_.empty()) encoders_.push_back(std::make_unique<QvDeflateEncoder>());
  for (auto& e : encoders_) e->Configure(level_, type_);
  bytesRead_ = bytesWritten_ = 0;
  acceptSizeChange_ = false;
}

uint32_t QvDeflateChunked::ChunkSize() const {
  uint64_t c = (static_cast<uint64_t>(size_) + coders_ - 1) / static_cast<uint64_t>(coders_);
  c = (c + 0xFFFF) & ~uint64_t{0xFFFF};
  c = std::clamp<uint64_t>(c, limits_.minChunk, limits_.maxChunk);
  return static_cast<uint32_t>(c);
}

uint64_t QvDeflateChunked::Run(QvDeflateSource& source, QvDeflateSink& sink) {
  bytesRead_ = bytesWritten_ = 0;
  const uint32_t chunk = ChunkSize();
  if (coders_ == 1 || static_cast<uint64_t>(size_) <= chunk) {
    // One piece on this thread: the whole input, to its end.
    struct Direct : QvDeflateSink {
      QvDeflateSink& s;
      explicit Direct(QvDeflateSink& x) : s(x) {}
      void Write(const uint8_t* d, size_t n, unsigned) override { s.Write(d, n, 0); }
      bool Progress(uint64_t i, uint64_t o) override { return s.Progress(i, o); }
    } direct(sink);
    try {
      bytesWritten_ = encoders_[0]->Encode(source, direct, true);
    } catch (...) {
      bytesRead_ = encoders_[0]->BytesRead();
      throw;
    }
    bytesRead_ = encoders_[0]->BytesRead();
  } else {
    bytesWritten_ = RunChunked(source, sink, chunk);
  }
  if (!acceptSizeChange_ && bytesRead_ != static_cast<uint64_t>(size_))
    throw QvLib::QvSevereError(bytesRead_ < static_cast<uint64_t>(size_) ? kQvErrEndOfData : 7009);
  return bytesWritten_;
}

uint64_t QvDeflateChunked::RunChunked(QvDeflateSource& source, QvDeflateSink& sink, uint32_t chunk) {
  // A chunk's input as its coder holds it: its bytes and the input bytes just before it (the history
  // its matches may use).
  struct ChunkIn {
    std::vector<uint8_t> bytes;
    size_t len = 0;
    std::vector<uint8_t> history;
    bool final = false;
    uint64_t seq = 0;
  };
  const uint64_t size = static_cast<uint64_t>(size_);
  // No more coders than the announced size has chunks; an input that turns out longer is still
  // compressed to its end by the coders there are.
  const int coders = static_cast<int>(
      std::clamp<uint64_t>((size + chunk - 1) / chunk, 2, static_cast<uint64_t>(coders_)));
  while (static_cast<int>(encoders_.size()) < coders) {
    encoders_.push_back(std::make_unique<QvDeflateEncoder>());
    encoders_.back()->Configure(level_, type_);
  }
  const int extra = limits_.extraInFlight >= 0 ? limits_.extraInFlight : coders_ / 4;
  const size_t maxInFlight = static_cast<size_t>(coders + std::max(extra, 1));
  const size_t keep = type_ == kDeflate64 ? 65536 : 32768;
  // The last (coders) chunks' worth of a large input goes in quarter chunks (whole 64 KiB, not below
  // the smallest chunk), so that the coders finish close together rather than wait for one last full
  // chunk.
  const uint64_t tailFrom = uint64_t{chunk} * static_cast<uint64_t>(coders);
  const size_t tailChunk = std::min<size_t>(
      chunk, std::max<size_t>(limits_.minChunk, ((chunk / 4) + 0xFFFFu) & ~size_t{0xFFFF}));

  // The read turn, under readLock: the source, the byte count, the look-ahead byte and the end of the
  // chunk read last (the next chunk's history: the decoder of the joined stream has those bytes in
  // its window).
  std::mutex readLock;
  uint64_t nextSeq = 0;
  bool allRead = false;
  bool haveCarry = false;
  uint8_t carry = 0;
  std::vector<uint8_t> tail;
  tail.reserve(keep);

  // Under lock: the chunks read and not yet spliced, the compressed chunks waiting for their turn,
  // the free output buffers, the next chunk to splice, whether a coder is splicing, the first failure.
  std::mutex lock;
  std::condition_variable room;
  size_t inFlight = 0;
  std::map<uint64_t, std::unique_ptr<ChunkOut>> finished;
  std::vector<std::unique_ptr<ChunkOut>> freeOuts;
  uint64_t nextWrite = 0;
  bool writing = false;
  std::exception_ptr error;
  std::atomic<bool> stop{false};
  QvCoderThreadLimiter& limiter = QvCoderThreadLimiter::Instance();
  Splicer splicer(sink);

  auto fail = [&](std::exception_ptr e) {
    {
      std::lock_guard<std::mutex> l(lock);
      if (!error) error = e;
      stop = true;
    }
    room.notify_all();
  };

  // Reads the next chunk into in, in input order; false once the input has ended.
  auto readNext = [&](ChunkIn& in) {
    std::lock_guard<std::mutex> r(readLock);
    if (allRead || stop) return false;
    if (in.bytes.size() < chunk) in.bytes.resize(chunk);
    size_t want = chunk;
    if (size >= 2 * tailFrom) {
      const uint64_t left = size > bytesRead_ ? size - bytesRead_ : 0;
      if (left <= tailFrom) want = tailChunk;
    }
    size_t got = 0;
    if (haveCarry) {
      in.bytes[0] = carry;
      got = 1;
      haveCarry = false;
    }
    got += ReadFull(source, in.bytes.data() + got, want - got);
    bytesRead_ += got;
    bool final = got < want;
    if (!final && bytesRead_ >= size) {
      // The announced size is reached: look one byte ahead for the end of the input.
      if (ReadFull(source, &carry, 1) == 1) {
        haveCarry = true;
      } else {
        final = true;
      }
    }
    in.len = got;
    in.final = final;
    in.seq = nextSeq++;
    in.history.assign(tail.begin(), tail.end());
    if (got >= keep) {
      tail.assign(in.bytes.begin() + static_cast<long>(got - keep), in.bytes.begin() + static_cast<long>(got));
    } else {
      tail.insert(tail.end(), in.bytes.begin(), in.bytes.begin() + static_cast<long>(got));
      if (tail.size() > keep) tail.erase(tail.begin(), tail.end() - static_cast<long>(keep));
    }
    allRead = final;
    return true;
  };

  // A coder: reads the next chunk in turn, compresses it under a permit, and hands it over in order;
  // the coder that finds the next chunk to splice ready while no one splices splices it, and every
  // one after it that is ready by then.
  auto coder = [&](int index) {
    QvDeflateEncoder* enc = encoders_[static_cast<size_t>(index)].get();
    ChunkIn in;
    try {
      for (;;) {
        {
          std::unique_lock<std::mutex> l(lock);
          room.wait(l, [&] { return stop || inFlight < maxInFlight; });
          if (stop) return;
          ++inFlight;
        }
        if (!readNext(in)) {
          std::lock_guard<std::mutex> l(lock);
          --inFlight;
          return;
        }
        std::unique_ptr<ChunkOut> out;
        {
          std::lock_guard<std::mutex> l(lock);
          if (!freeOuts.empty()) {
            out = std::move(freeOuts.back());
            freeOuts.pop_back();
          }
        }
        if (!out) out = std::make_unique<ChunkOut>();
        out->bytes.clear();
        out->points.clear();
        out->final = in.final;
        if (out->bytes.capacity() < in.len / 2 + 1024) out->bytes.reserve(in.len / 2 + 1024);
        // Permits are held only while compressing, which waits for nothing.
        limiter.Acquire();
        try {
          SpanSource src(in.bytes.data(), in.len);
          ChunkSink cs(*out, stop);
          enc->Encode(src, cs, in.final, in.history.data(), in.history.size());
        } catch (...) {
          limiter.Release();
          throw;
        }
        limiter.Release();

        std::unique_lock<std::mutex> l(lock);
        finished[in.seq] = std::move(out);
        if (writing) continue;
        writing = true;
        while (!stop) {
          auto it = finished.find(nextWrite);
          if (it == finished.end()) break;
          std::unique_ptr<ChunkOut> c = std::move(it->second);
          finished.erase(it);
          l.unlock();
          splicer.Add(*c);
          l.lock();
          freeOuts.push_back(std::move(c));
          ++nextWrite;
          --inFlight;
          room.notify_all();
        }
        writing = false;
      }
    } catch (...) {
      fail(std::current_exception());
    }
  };

  {
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<size_t>(coders));
    try {
      for (int i = 0; i < coders; ++i) threads.emplace_back(coder, i);
    } catch (...) {
      fail(std::current_exception());
    }
    // Leaving the scope joins every coder.
  }
  if (error) std::rethrow_exception(error);
  if (!allRead || nextWrite != nextSeq) throw QvLib::QvSevereError(kQvErrUnexpected);
  splicer.Finish();
  return splicer.Written();
}

}  // namespace QvPipeLib
