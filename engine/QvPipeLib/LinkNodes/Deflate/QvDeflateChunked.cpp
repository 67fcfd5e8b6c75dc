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
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoderPool.h"

namespace QvPipeLib {

namespace {

constexpr int kMaxCoders = 32;
// A one-piece input up to this size is read whole before it is coded.
constexpr uint64_t kHeldWhole = 16u << 20;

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
  uint64_t inLen = 0;  // input bytes it codes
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

// The read turn of a chunked run, under its mutex: the source, the bytes read, the look-ahead byte,
// whether the input has ended, and the end of the chunk read last (the next chunk's history: the
// decoder of the joined stream has those bytes in its window).
struct ReadTurn {
  QvDeflateSource* source = nullptr;
  uint64_t size = 0;
  uint64_t read = 0;
  uint64_t nextSeq = 0;
  bool allRead = false;
  bool haveCarry = false;
  uint8_t carry = 0;
  size_t keep = 32768;
  std::vector<uint8_t> tail;

  void KeepTail(const uint8_t* p, size_t n) {
    if (n >= keep) {
      tail.assign(p + n - keep, p + n);
      return;
    }
    tail.insert(tail.end(), p, p + n);
    if (tail.size() > keep) tail.erase(tail.begin(), tail.end() - static_cast<long>(keep));
  }
};

// A coder permit held for one chunk's coding; given back at Drop or when it goes out of scope.
class Permit {
 public:
  explicit Permit(QvCoderThreadLimiter& limiter) : limiter_(limiter) {}
  ~Permit() { Drop(); }
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  void Take() {
    limiter_.Acquire();
    held_ = true;
  }
  void Drop() {
    if (held_) limiter_.Release();
    held_ = false;
  }

 private:
  QvCoderThreadLimiter& limiter_;
  bool held_ = false;
};

// One chunk's input for its coder's encoder, read while the coder holds the read turn. The encoder's
// first read takes the chunk straight into the encoder's own buffer and ends the turn; should it ask
// for less than the chunk, the rest is read into a spill buffer in the same turn and handed out from
// there by the later reads, so the turn never lasts while the chunk is compressed. Once the chunk is
// in and the turn has passed on, it takes the coder's permit: no permit is held while waiting for
// input.
class TurnSource : public QvDeflateSource {
 public:
  TurnSource(std::unique_lock<std::mutex>& turn, ReadTurn& rt, size_t want, std::vector<uint8_t>& spill,
             Permit& permit)
      : turn_(turn), rt_(rt), want_(want), spill_(spill), permit_(permit) {}
  size_t Read(uint8_t* b, size_t n) override {
    if (!n) return 0;
    if (!taken_) return Take(b, n);
    n = std::min(n, spilled_ - spillPos_);
    if (n) std::memcpy(b, spill_.data() + spillPos_, n);
    spillPos_ += n;
    return n;
  }
  // Ends the turn if the encoder never read: the chunk is read (so the input stays in order) but was
  // not compressed, which the caller must treat as a failure.
  bool Complete() {
    if (taken_) return true;
    Take(nullptr, 0);
    return false;
  }
  size_t Got() const { return got_; }
  bool Final() const { return final_; }

 private:
  size_t Take(uint8_t* b, size_t n) {
    taken_ = true;
    const size_t direct = std::min(n, want_);
    size_t k = 0;
    if (rt_.haveCarry && direct) {
      b[0] = rt_.carry;
      k = 1;
      rt_.haveCarry = false;
    }
    k += ReadFull(*rt_.source, b + k, direct - k);
    if (k == direct && direct < want_) {
      if (spill_.size() < want_ - direct) spill_.resize(want_ - direct);
      size_t s = 0;
      if (rt_.haveCarry) {
        spill_[0] = rt_.carry;
        s = 1;
        rt_.haveCarry = false;
      }
      spilled_ = s + ReadFull(*rt_.source, spill_.data() + s, want_ - direct - s);
    }
    got_ = k + spilled_;
    rt_.read += got_;
    final_ = got_ < want_;
    if (!final_ && rt_.read >= rt_.size) {
      // The announced size is reached: look one byte ahead for the end of the input.
      if (ReadFull(*rt_.source, &rt_.carry, 1) == 1) {
        rt_.haveCarry = true;
      } else {
        final_ = true;
      }
    }
    rt_.KeepTail(b, k);
    rt_.KeepTail(spill_.data(), spilled_);
    rt_.allRead = final_;
    turn_.unlock();
    permit_.Take();
    return k;
  }

  std::unique_lock<std::mutex>& turn_;
  ReadTurn& rt_;
  const size_t want_;
  std::vector<uint8_t>& spill_;
  Permit& permit_;
  size_t spilled_ = 0;
  size_t spillPos_ = 0;
  size_t got_ = 0;
  bool taken_ = false;
  bool final_ = false;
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
  if (level_ <= 1 && limits_.fastMaxChunk) limits_.maxChunk = std::min(limits_.maxChunk, limits_.fastMaxChunk);
  if (limits_.maxChunk < limits_.minChunk) limits_.maxChunk = limits_.minChunk;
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
    bytesWritten_ = RunWhole(source, sink);
  } else {
    bytesWritten_ = RunChunked(source, sink, chunk);
  }
  if (!acceptSizeChange_ && bytesRead_ != static_cast<uint64_t>(size_))
    throw QvLib::QvSevereError(bytesRead_ < static_cast<uint64_t>(size_) ? kQvErrEndOfData : 7009);
  return bytesWritten_;
}

uint64_t QvDeflateChunked::RunWhole(QvDeflateSource& source, QvDeflateSink& sink) {
  QvDeflateEncoderPool::Lease enc(QvDeflateEncoderPool::Instance(), level_, type_);
  const uint64_t size = static_cast<uint64_t>(size_);
  if (size <= kHeldWhole) {
    // Read whole (one byte more tells whether the input is longer), coded under a permit, and written
    // once the permit is back, so that this coding counts among the cores' coders and never holds a
    // permit while it waits for the pipe.
    struct Counted : QvDeflateSource {
      QvDeflateSource& s;
      uint64_t& n;
      Counted(QvDeflateSource& x, uint64_t& count) : s(x), n(count) {}
      size_t Read(uint8_t* b, size_t k) override {
        k = s.Read(b, k);
        n += k;
        return k;
      }
    } counted(source, bytesRead_);
    std::vector<uint8_t> in(static_cast<size_t>(size) + 1);
    const size_t got = ReadFull(counted, in.data(), in.size());
    if (got <= size) {
      struct Memory : QvDeflateSource {
        const uint8_t* p;
        size_t left;
        size_t Read(uint8_t* b, size_t n) override {
          n = std::min(n, left);
          if (n) std::memcpy(b, p, n);
          p += n;
          left -= n;
          return n;
        }
      } memory;
      memory.p = in.data();
      memory.left = got;
      struct Held : QvDeflateSink {
        QvDeflateSink& s;
        std::vector<uint8_t> bytes;
        explicit Held(QvDeflateSink& x) : s(x) {}
        void Write(const uint8_t* d, size_t n, unsigned) override { bytes.insert(bytes.end(), d, d + n); }
        bool Progress(uint64_t i, uint64_t o) override { return s.Progress(i, o); }
      } held(sink);
      held.bytes.reserve(static_cast<size_t>(got / 2 + 1024));
      {
        Permit permit(QvCoderThreadLimiter::Instance());
        permit.Take();
        enc->Encode(memory, held, true);
      }
      if (!held.bytes.empty()) sink.Write(held.bytes.data(), held.bytes.size(), 0);
      return held.bytes.size();
    }
    // Longer than announced: what was read comes first, then the rest of the input, as it arrives.
    struct Prefixed : QvDeflateSource {
      QvDeflateSource& rest;
      const uint8_t* p;
      size_t left;
      Prefixed(QvDeflateSource& r, const uint8_t* d, size_t n) : rest(r), p(d), left(n) {}
      size_t Read(uint8_t* b, size_t n) override {
        if (!left) return rest.Read(b, n);
        n = std::min(n, left);
        std::memcpy(b, p, n);
        p += n;
        left -= n;
        return n;
      }
    } prefixed(source, in.data(), got);
    return EncodeStreaming(*enc, prefixed, sink);
  }
  return EncodeStreaming(*enc, source, sink);
}

// The whole input on this thread as it arrives, straight to the sink.
uint64_t QvDeflateChunked::EncodeStreaming(QvDeflateEncoder& enc, QvDeflateSource& source, QvDeflateSink& sink) {
  struct Direct : QvDeflateSink {
    QvDeflateSink& s;
    explicit Direct(QvDeflateSink& x) : s(x) {}
    void Write(const uint8_t* d, size_t n, unsigned) override { s.Write(d, n, 0); }
    bool Progress(uint64_t i, uint64_t o) override { return s.Progress(i, o); }
  } direct(sink);
  uint64_t written = 0;
  try {
    written = enc.Encode(source, direct, true);
  } catch (...) {
    bytesRead_ = enc.BytesRead();
    throw;
  }
  bytesRead_ = enc.BytesRead();
  return written;
}

uint64_t QvDeflateChunked::RunChunked(QvDeflateSource& source, QvDeflateSink& sink, uint32_t chunk) {
  const uint64_t size = static_cast<uint64_t>(size_);
  // No more coders than the announced size has chunks; an input that turns out longer is still
  // compressed to its end by the coders there are.
  const int coders = static_cast<int>(
      std::clamp<uint64_t>((size + chunk - 1) / chunk, 2, static_cast<uint64_t>(coders_)));
  const int extra = limits_.extraInFlight >= 0 ? limits_.extraInFlight : coders_ / 4;
  const size_t maxInFlight = static_cast<size_t>(coders + std::max(extra, 1));
  // The last (coders) chunks' worth of a large input goes in quarter chunks (whole 64 KiB, not below
  // the smallest chunk), so that the coders finish close together rather than wait for one last full
  // chunk. At the fastest levels, whose chunks take not much longer to code than to read, so do the
  // first (coders) chunks, so that the last coder, which waits for every read before its own, starts
  // soon; elsewhere the wait is small beside a chunk's coding and the cuts would cost output.
  const uint64_t tailFrom = uint64_t{chunk} * static_cast<uint64_t>(coders);
  const uint64_t headChunks = level_ <= 1 ? static_cast<uint64_t>(coders) : 0;
  const size_t tailChunk = std::min<size_t>(
      chunk, std::max<size_t>(limits_.minChunk, ((chunk / 4) + 0xFFFFu) & ~size_t{0xFFFF}));

  std::mutex readLock;
  ReadTurn rt;
  rt.source = &source;
  rt.size = size;
  rt.keep = type_ == kDeflate64 ? 65536 : 32768;
  rt.tail.reserve(rt.keep);

  // Under lock: the chunks read and not yet spliced, the compressed chunks waiting for their turn,
  // the free output buffers, the next chunk to splice, whether a coder is splicing, the first failure.
  std::mutex lock;
  std::condition_variable room;
  size_t inFlight = 0;
  std::map<uint64_t, std::unique_ptr<ChunkOut>> finished;
  std::vector<std::unique_ptr<ChunkOut>> freeOuts;
  uint64_t nextWrite = 0;
  uint64_t splicedIn = 0;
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

  // A coder: takes the read turn, compresses the next chunk under a permit (its encoder reads the
  // chunk, the turn passes on at once, then the permit is taken), and hands it over in order; the
  // coder that finds the oldest unwritten chunk done while no one splices splices it, and every later
  // one done by then. Every chunk is coded without a final block: the stream's end is only known once
  // the last chunk has been read, after its coding began, so an empty final block closes the stream.
  auto coder = [&]() {
    std::vector<uint8_t> history;
    std::vector<uint8_t> spill;
    try {
      // Each coder borrows its encoder on its own thread, so new ones are made in parallel.
      QvDeflateEncoderPool::Lease lease(QvDeflateEncoderPool::Instance(), level_, type_);
      QvDeflateEncoder* enc = &*lease;
      history.reserve(rt.keep);
      for (;;) {
        std::unique_ptr<ChunkOut> out;
        {
          std::unique_lock<std::mutex> l(lock);
          room.wait(l, [&] { return stop || inFlight < maxInFlight; });
          if (stop) return;
          ++inFlight;
          if (!freeOuts.empty()) {
            out = std::move(freeOuts.back());
            freeOuts.pop_back();
          }
        }
        // Ready before the turn, which should last no longer than the read.
        if (!out) out = std::make_unique<ChunkOut>();
        out->bytes.clear();
        out->points.clear();
        out->final = false;
        if (out->bytes.capacity() < chunk / 2 + 1024) out->bytes.reserve(chunk / 2 + 1024);
        std::unique_lock<std::mutex> turn(readLock);
        if (rt.allRead || stop) {
          turn.unlock();
          std::lock_guard<std::mutex> l(lock);
          --inFlight;
          return;
        }
        const uint64_t seq = rt.nextSeq++;
        size_t want = chunk;
        if (size >= 2 * tailFrom &&
            (seq < headChunks || (size > rt.read ? size - rt.read : 0) <= tailFrom))
          want = tailChunk;
        history.assign(rt.tail.begin(), rt.tail.end());
        // The permit is held only while coding, which waits for nothing.
        Permit permit(limiter);
        TurnSource src(turn, rt, want, spill, permit);
        ChunkSink cs(*out, stop);
        enc->Encode(src, cs, false, history.data(), history.size());
        permit.Drop();
        if (!src.Complete()) throw QvLib::QvSevereError(kQvErrUnexpected);
        out->inLen = src.Got();

        std::unique_lock<std::mutex> l(lock);
        finished[seq] = std::move(out);
        if (writing) continue;
        writing = true;
        while (!stop) {
          auto it = finished.find(nextWrite);
          if (it == finished.end()) break;
          std::unique_ptr<ChunkOut> c = std::move(it->second);
          finished.erase(it);
          l.unlock();
          splicer.Add(*c);
          splicedIn += c->inLen;
          if (!sink.Progress(splicedIn, splicer.Written())) throw QvLib::QvSevereError(kQvErrUnexpected);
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
      for (int i = 0; i < coders; ++i) threads.emplace_back(coder);
    } catch (...) {
      fail(std::current_exception());
    }
    // Leaving the scope joins every coder.
  }
  bytesRead_ = rt.read;
  if (error) std::rethrow_exception(error);
  if (!rt.allRead || nextWrite != rt.nextSeq) throw QvLib::QvSevereError(kQvErrUnexpected);
  // The empty final block: BFINAL 1, fixed codes (01), end of block (seven 0 bits): ten bits.
  ChunkOut last;
  last.bytes = {0x03, 0x00};
  last.points = {{1, 2}};
  last.final = true;
  splicer.Add(last);
  splicer.Finish();
  return splicer.Written();
}

}  // namespace QvPipeLib
