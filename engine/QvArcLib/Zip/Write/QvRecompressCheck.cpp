// QvRecompressCheck: the copy queue, the decoding pipe and the comparison; see the header.
#include "QvArcLib/Zip/Write/QvRecompressCheck.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "QvArcLib/Zip/Sequence/QvPipeFailure.h"
#include "QvLib/QvCrc32.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

namespace {
// The thread running this node and a pool thread share one bounded queue. OnBuffer copies passing
// data into chunks_, the feed takes it out through Next and gives it to the decoder, and the sink
// keeps the CRC-32 and the byte count. lock_ guards the queue and its two flags, and changed_
// wakes both sides. Reset comes before a run, the first buffer starts the decoding pipe, and
// Finish joins it. Matches reads the results without the lock, so it belongs after the run.
constexpr size_t kMaxChunks = 4;
// Shared by the nodes of the process, hence atomic: Reset takes one from it for a member to be
// spoiled.
std::atomic<int> spoilCount{0};

class QvNoCallback : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};
}  // namespace

// Hands the queued copies to the decoder.
class QvRecompressCheck::Feed : public QvPipeLib::QvSourceNode {
 public:
  explicit Feed(QvRecompressCheck& owner) : owner_(owner) {}
  ~Feed() override { delete held_; }
  void operator()() override {
    QvPipeLib::QvDataStream* out = GetDataStream();
    std::vector<uint8_t> chunk;
    while (owner_.Next(chunk)) {
      size_t at = 0;
      while (at < chunk.size()) {
        // Kept in a member, so that a buffer acquired but not yet handed on still has an owner
        // when an exception leaves the loop.
        if (held_ == nullptr) held_ = out->AcquireEmptyBuffer();
        // A chunk larger than a pipe buffer goes out in pieces: 100 bytes with a capacity of 64
        // become 64 and 36.
        const size_t n = std::min<size_t>(chunk.size() - at, static_cast<size_t>(held_->Capacity()));
        std::memcpy(held_->Start(), chunk.data() + at, n);
        held_->SetSize(static_cast<unsigned long>(n));
        out->WriteDataBuffer(held_);
        held_ = nullptr;
        at += n;
      }
    }
    out->WriteClose(&held_);
    out->SetNoMoreData();
  }

 private:
  QvRecompressCheck& owner_;
  QvPipeLib::QvPipeBuffer* held_ = nullptr;
};

// Sums up what the decoder rebuilt; more than the source had ends the decoding.
class QvRecompressCheck::Sink : public QvPipeLib::QvTargetNode {
 public:
  ~Sink() override { delete own_; }
  void Reset(int64_t limit) {
    limit_ = limit;
    crc_ = 0;
    count_ = 0;
  }
  void operator()() override {
    QvPipeLib::QvDataStream* in = GetSourceDataStream();
    for (;;) {
      QvPipeLib::QvPipeBuffer* data = nullptr;
      if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
      own_ = data;
      const auto n = static_cast<int64_t>(data->Unread());
      // Tested before the bytes are counted: with a limit of 1000, 900 counted and 200 more
      // arriving, 1100 ends the decoding. Too few bytes pass here and are found by the size
      // comparison in Matches. A limit of -1 turns the test off.
      if (limit_ >= 0 && count_ + n > limit_) throw QvLib::QvSevereError(7010);
      crc_ = QvLib::QvCrc32Update(crc_, data->m_pReadPos, static_cast<size_t>(n));
      count_ += n;
    }
  }
  uint32_t Crc() const { return crc_; }
  int64_t Count() const { return count_; }

 private:
  QvPipeLib::QvPipeBuffer* own_ = nullptr;
  int64_t limit_ = -1;
  uint32_t crc_ = 0;
  int64_t count_ = 0;
};

QvRecompressCheck::QvRecompressCheck(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvPassThroughNode(q1, q2), feed_(std::make_unique<Feed>(*this)), sink_(std::make_unique<Sink>()) {}

QvRecompressCheck::~QvRecompressCheck() { Finish(); }

void QvRecompressCheck::SpoilForTesting(int n) { spoilCount.store(n); }

void QvRecompressCheck::Reset(int method, int64_t size) {
  // An earlier decoding task may still use the feed, the sink and the decoder, so it is joined
  // before their state changes.
  Finish();
  QvPassThroughNode::Reset();
  method_ = method;
  size_ = size;
  spoil_ = false;
  for (int n = spoilCount.load(); n > 0;) {
    // A failed exchange reloads n, so nodes that reset at the same time cannot claim more than the
    // count: with 2 left and three resets, two are spoiled.
    if (spoilCount.compare_exchange_weak(n, n - 1)) {
      spoil_ = true;
      break;
    }
  }
}

void QvRecompressCheck::Start() {
  // The decoders run without message queues: a failure here is the check's answer, not a message.
  const bool reuse = decoder_ && decoderKind_ == method_;
  if (method_ == 94) {
    if (reuse) static_cast<QvPipeLib::QvUnpackMP3*>(decoder_.get())->Reset(size_ < 0 ? 0 : size_);
    else decoder_ = std::make_unique<QvPipeLib::QvUnpackMP3>(size_ < 0 ? 0 : size_);
  } else {
    if (reuse) static_cast<QvPipeLib::QvJunzip*>(decoder_.get())->Reset(false);
    else decoder_ = std::make_unique<QvPipeLib::QvJunzip>(false);
  }
  decoderKind_ = method_;
  feed_->Reset();
  sink_->Reset(size_);
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(*feed_);
  pipe_->AddNode(*decoder_);
  pipe_->SetTargetNode(*sink_);
  error_ = QvLib::QvErrorInfo();
  {
    // Cleared before the task starts: a closed_ left over from the last run would end the feed at
    // once, and an old ended_ would make OnBuffer drop its data.
    std::lock_guard<std::mutex> l(lock_);
    chunks_.clear();
    closed_ = ended_ = false;
  }
  task_ = QvPipeLib::QvNodeThreadPool::Instance().Start([this] {
    QvNoCallback callback;
    // The failure lands in error_ instead of leaving the task, so the lines below still run and
    // release an OnBuffer that waits on a full queue.
    ZipRunRecordingFailure([&] { pipe_->Execute(callback); }, error_);
    std::lock_guard<std::mutex> l(lock_);
    ended_ = true;
    chunks_.clear();
    changed_.notify_all();
  });
}

bool QvRecompressCheck::Next(std::vector<uint8_t>& chunk) {
  std::unique_lock<std::mutex> l(lock_);
  changed_.wait(l, [this] { return !chunks_.empty() || closed_; });
  // Closing does not discard what is queued: the end is reported once the queue has been drained.
  if (chunks_.empty()) return false;
  chunk = std::move(chunks_.front());
  chunks_.pop_front();
  changed_.notify_all();
  return true;
}

void QvRecompressCheck::OnBuffer(QvPipeLib::QvPipeBuffer& buffer) {
  if (!task_) Start();
  const size_t n = static_cast<size_t>(buffer.Unread());
  if (n == 0) return;
  if (spoil_) {
    // Past the JPEG stream's header and first chunk prefix where the data allows it.
    buffer.m_pReadPos[n > 16 ? n / 2 : n - 1] ^= 0x5A;
    spoil_ = false;
  }
  std::vector<uint8_t> copy(buffer.m_pReadPos, buffer.m_pReadPos + n);
  std::unique_lock<std::mutex> l(lock_);
  changed_.wait(l, [this] { return chunks_.size() < kMaxChunks || ended_; });
  if (ended_) return;  // the decoder has stopped: nothing more to check
  chunks_.push_back(std::move(copy));
  changed_.notify_all();
}

void QvRecompressCheck::operator()() {
  try {
    QvPassThroughNode::operator()();
  } catch (...) {
    // After an exception the decoding task may still be waiting in Next and uses this object, so
    // it is closed and joined before the exception goes on.
    Finish();
    throw;
  }
}

void QvRecompressCheck::OnEnd() {
  if (!task_) Start();  // an empty packed stream is checked too
  Finish();
}

void QvRecompressCheck::Finish() {
  // Without a task there is nothing to join, so the repeated calls from Reset, OnEnd, the error
  // path and the destructor do no harm.
  if (!task_) return;
  {
    std::lock_guard<std::mutex> l(lock_);
    closed_ = true;
    changed_.notify_all();
  }
  task_->Wait();
  task_.reset();
}

bool QvRecompressCheck::Matches(uint32_t crc, int64_t size) const {
  return error_.id == 0 && error_.level == QvLib::kQvLevelNone && sink_->Crc() == crc && sink_->Count() == size;
}

}  // namespace QvArcLib
