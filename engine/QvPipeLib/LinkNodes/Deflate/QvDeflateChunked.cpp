// The chunked multi-threaded Deflate coder and its splicer; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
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
  ChunkSink(ChunkOut& out, std::stop_token stop) : out_(out), stop_(std::move(stop)) {}
  void Write(const uint8_t* data, size_t n, unsigned marker) override {
    if (marker) {
      size_t pos = out_.bytes.size() + n - ((marker & 7) ? 1 : 0);
      out_.points.emplace_back(static_cast<uint32_t>(pos), static_cast<uint8_t>(marker & 7));
    }
    out_.bytes.insert(out_.bytes.end(), data, data + n);
  }
  bool Progress(uint64_t, uint64_t) override { return !stop_.stop_requested(); }

 private:
  ChunkOut& out_;
  std::stop_token stop_;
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
  // A chunk's input: its bytes and the input bytes just before it (the history its matches may use).
  struct ChunkIn {
    std::vector<uint8_t> bytes;
    size_t len = 0;
    std::vector<uint8_t> history;
    bool final = false;
  };
  struct Slot {
    std::jthread thread;
    std::exception_ptr error;
    std::unique_ptr<ChunkIn> in;
    bool running = false;
    bool holdsPermit = false;
    uint64_t seq = 0;
  };
  const int coders = coders_;
  while (static_cast<int>(encoders_.size()) < coders) {
    encoders_.push_back(std::make_unique<QvDeflateEncoder>());
    encoders_.back()->Configure(level_, type_);
  }
  const int extra = limits_.extraInFlight >= 0 ? limits_.extraInFlight : coders / 4;
  const size_t maxInFlight = static_cast<size_t>(coders + std::max(extra, 1));
  // Buffers are kept for the whole run and reused, so no chunk pays for fresh pages.
  std::vector<std::unique_ptr<ChunkIn>> freeIns;
  std::vector<std::unique_ptr<ChunkOut>> freeOuts;
  std::unique_ptr<ChunkIn> ready;  // read ahead, waiting for a coder
  std::map<uint64_t, std::unique_ptr<ChunkOut>> outs;  // given out, not yet handed to the writer
  std::map<uint64_t, bool> done;
  // Shared with the coders and the writer under lock: the event queue (a coder's index, or -1 when
  // the writer has spliced a chunk or failed), the writer's queue and what it has spliced.
  std::mutex lock;
  std::condition_variable cv;
  std::condition_variable writerCv;
  std::deque<int> events;
  std::deque<std::unique_ptr<ChunkOut>> toSplice;
  std::vector<std::unique_ptr<ChunkOut>> spliced;
  bool noMoreChunks = false;
  bool stopWriter = false;
  std::exception_ptr writerError;
  uint64_t splicedCount = 0;  // the node's copy, taken with the writer's events
  std::vector<Slot> slots(static_cast<size_t>(coders));
  QvCoderThreadLimiter& limiter = QvCoderThreadLimiter::Instance();
  Splicer splicer(sink);
  uint64_t nextSeq = 0, nextWrite = 0, writerDone = 0;
  bool allRead = false;
  bool haveCarry = false;
  uint8_t carry = 0;
  // The end of the chunk read last: the next chunk's coder may match into it, as the decoder of the
  // joined stream has those bytes in its window.
  std::vector<uint8_t> tail;
  const size_t keep = type_ == kDeflate64 ? 65536 : 32768;
  // The last (coders) chunks' worth of a large input goes in quarter chunks (whole 64 KiB, not below
  // the smallest chunk), so that the coders finish close together rather than wait for one last full
  // chunk.
  const uint64_t tailFrom = uint64_t{chunk} * static_cast<uint64_t>(coders);
  const size_t tailChunk = std::min<size_t>(
      chunk, std::max<size_t>(limits_.minChunk, ((chunk / 4) + 0xFFFFu) & ~size_t{0xFFFF}));

  // Splices the chunks in the order it gets them and writes them to the sink, so that the node's
  // thread only reads and dispatches and a slow sink never holds up the coders.
  auto writerBody = [&] {
    for (;;) {
      std::unique_ptr<ChunkOut> c;
      {
        std::unique_lock<std::mutex> l(lock);
        writerCv.wait(l, [&] { return stopWriter || noMoreChunks || !toSplice.empty(); });
        if (stopWriter || toSplice.empty()) return;
        c = std::move(toSplice.front());
        toSplice.pop_front();
      }
      std::exception_ptr error;
      try {
        splicer.Add(*c);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> l(lock);
        spliced.push_back(std::move(c));
        ++writerDone;
        if (error) writerError = error;
        events.push_back(-1);
      }
      cv.notify_one();
      if (error) return;
    }
  };
  std::jthread writer;

  auto stopAll = [&] {
    if (writer.joinable()) {
      {
        std::lock_guard<std::mutex> l(lock);
        stopWriter = true;
      }
      writerCv.notify_one();
      writer.join();
    }
    for (int i = coders - 1; i >= 0; --i)
      if (slots[static_cast<size_t>(i)].thread.joinable()) slots[static_cast<size_t>(i)].thread.request_stop();
    for (int i = coders - 1; i >= 0; --i) {
      Slot& s = slots[static_cast<size_t>(i)];
      if (s.thread.joinable()) s.thread.join();
      if (s.holdsPermit) limiter.Release();
      s.holdsPermit = false;
      s.running = false;
    }
  };

  // Reads the next chunk into a free buffer.
  auto readChunk = [&] {
    std::unique_ptr<ChunkIn> c;
    if (freeIns.empty()) {
      c = std::make_unique<ChunkIn>();
    } else {
      c = std::move(freeIns.back());
      freeIns.pop_back();
    }
    if (c->bytes.size() < chunk) c->bytes.resize(chunk);
    size_t want = chunk;
    if (static_cast<uint64_t>(size_) >= 2 * tailFrom) {
      const uint64_t left = static_cast<uint64_t>(size_) > bytesRead_ ? static_cast<uint64_t>(size_) - bytesRead_ : 0;
      if (left <= tailFrom) want = tailChunk;
    }
    size_t got = 0;
    if (haveCarry) {
      c->bytes[0] = carry;
      got = 1;
      haveCarry = false;
    }
    got += ReadFull(source, c->bytes.data() + got, want - got);
    bytesRead_ += got;
    bool final = got < want;
    if (!final && bytesRead_ >= static_cast<uint64_t>(size_)) {
      // The announced size is reached: look one byte ahead for the end of the input.
      if (ReadFull(source, &carry, 1) == 1) {
        haveCarry = true;
      } else {
        final = true;
      }
    }
    c->len = got;
    c->final = final;
    c->history = tail;
    if (got >= keep) {
      tail.assign(c->bytes.begin() + static_cast<long>(got - keep), c->bytes.begin() + static_cast<long>(got));
    } else {
      tail.insert(tail.end(), c->bytes.begin(), c->bytes.begin() + static_cast<long>(got));
      if (tail.size() > keep) tail.erase(tail.begin(), tail.end() - static_cast<long>(keep));
    }
    allRead = final;
    ready = std::move(c);
  };

  // Hands read-ahead chunks to idle coders, reading the next one after each hand-off so that a coder
  // that finishes finds its next chunk waiting.
  auto dispatch = [&] {
    for (;;) {
      if (!ready && !allRead) readChunk();
      if (!ready || nextSeq - splicedCount >= maxInFlight) return;
      int idle = -1;
      bool anyRunning = false;
      for (int i = 0; i < coders; ++i) {
        if (slots[static_cast<size_t>(i)].running) {
          anyRunning = true;
        } else if (idle < 0) {
          idle = i;
        }
      }
      if (idle < 0) return;
      if (!limiter.TryAcquire()) {
        if (anyRunning) return;
        limiter.Acquire();
      }
      Slot& s = slots[static_cast<size_t>(idle)];
      s.holdsPermit = true;
      s.in = std::move(ready);
      s.seq = nextSeq++;
      std::unique_ptr<ChunkOut> out;
      if (freeOuts.empty()) {
        out = std::make_unique<ChunkOut>();
      } else {
        out = std::move(freeOuts.back());
        freeOuts.pop_back();
      }
      out->bytes.clear();
      out->points.clear();
      out->final = s.in->final;
      ChunkOut* outp = out.get();
      outs[s.seq] = std::move(out);
      done[s.seq] = false;
      s.running = true;
      s.error = nullptr;
      QvDeflateEncoder* enc = encoders_[static_cast<size_t>(idle)].get();
      s.thread = std::jthread([&, idle, enc, outp](std::stop_token st) {
        Slot& me = slots[static_cast<size_t>(idle)];
        try {
          ChunkIn& in = *me.in;
          if (outp->bytes.capacity() < in.len / 2 + 1024) outp->bytes.reserve(in.len / 2 + 1024);
          SpanSource src(in.bytes.data(), in.len);
          ChunkSink cs(*outp, st);
          enc->Encode(src, cs, in.final, in.history.data(), in.history.size());
        } catch (...) {
          me.error = std::current_exception();
        }
        {
          std::lock_guard<std::mutex> l(lock);
          events.push_back(idle);
        }
        cv.notify_one();
      });
    }
  };

  try {
    writer = std::jthread(writerBody);
    for (;;) {
      dispatch();
      // Every finished chunk that is next in order goes to the writer.
      bool handed = false;
      {
        std::lock_guard<std::mutex> l(lock);
        while (nextWrite < nextSeq && done[nextWrite]) {
          auto it = outs.find(nextWrite);
          toSplice.push_back(std::move(it->second));
          outs.erase(it);
          done.erase(nextWrite);
          ++nextWrite;
          handed = true;
        }
      }
      if (handed) writerCv.notify_one();
      if (allRead && !ready && nextWrite == nextSeq) break;

      // Wait for a coder to finish, then take every finished one.
      std::deque<int> got;
      {
        std::unique_lock<std::mutex> l(lock);
        cv.wait(l, [&] { return !events.empty(); });
        got.swap(events);
      }
      {
        std::lock_guard<std::mutex> l(lock);
        if (writerError) std::rethrow_exception(writerError);
        splicedCount = writerDone;
        for (auto& c : spliced) freeOuts.push_back(std::move(c));
        spliced.clear();
      }
      for (int i : got) {
        if (i < 0) continue;
        Slot& s = slots[static_cast<size_t>(i)];
        s.thread.join();
        s.running = false;
        limiter.Release();
        s.holdsPermit = false;
        freeIns.push_back(std::move(s.in));
        if (s.error) std::rethrow_exception(s.error);
        done[s.seq] = true;
      }
    }
    {
      std::lock_guard<std::mutex> l(lock);
      noMoreChunks = true;
    }
    writerCv.notify_one();
    writer.join();
    if (writerError) std::rethrow_exception(writerError);
    splicer.Finish();
  } catch (...) {
    stopAll();
    throw;
  }
  return splicer.Written();
}

}  // namespace QvPipeLib
