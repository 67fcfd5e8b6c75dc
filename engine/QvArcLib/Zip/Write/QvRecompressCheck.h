// QvRecompressCheck: the pass-through node after an MP3 (method 94) or JPEG (method 96) recompressor
// that proves a member comes back before its entry is completed. Neither packed stream carries a
// checksum of its own, so a recompressor fault would only show at extraction, after a move had removed
// the source.
//
// Every buffer the recompressor passes on is copied into a short queue and goes on unchanged. A pipe of
// its own on a node thread (queue feed, the method's decoder, a sink) decodes the copies as they come,
// into a CRC-32 and a byte count; Matches compares them with what the source gave. A decoder failure,
// or more output than the source had, makes Matches false. The queue is bounded: the recompressor waits
// for the decoder, never the other way round, and a decoder that stopped lets the rest drop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"

namespace QvPipeLib {
class QvNodeTask;
class QvPipe;
}  // namespace QvPipeLib

namespace QvArcLib {

class QvRecompressCheck : public QvPipeLib::QvPassThroughNode {
 public:
  QvRecompressCheck(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvRecompressCheck() override;

  // method: 94 or 96; size: the source's size (the decoder's bound), -1 when unknown.
  void Reset(int method, int64_t size);
  void operator()() override;
  // After the run: the decoded data had this CRC-32 and length, and the decoder did not fail.
  bool Matches(uint32_t crc, int64_t size) const;

  // Tests: the next n checked members have one byte of their packed data changed on its way to the
  // output (and to the check), as a faulty recompressor would.
  static void SpoilForTesting(int n);

 protected:
  void OnBuffer(QvPipeLib::QvPipeBuffer& buffer) override;
  void OnEnd() override;

 private:
  class Feed;
  class Sink;
  friend class Feed;

  void Start();
  // Ends the feed (no more data) and waits for the decoding pipe.
  void Finish();
  // The feed's next chunk; false at the end.
  bool Next(std::vector<uint8_t>& chunk);

  int method_ = 0;
  int64_t size_ = -1;
  bool spoil_ = false;
  std::unique_ptr<Feed> feed_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<QvPipeLib::QvLinkNode> decoder_;
  int decoderKind_ = 0;
  std::unique_ptr<QvPipeLib::QvPipe> pipe_;
  std::shared_ptr<QvPipeLib::QvNodeTask> task_;
  QvLib::QvErrorInfo error_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> chunks_;
  bool closed_ = false;  // no more chunks will come
  bool ended_ = false;   // the decoding pipe has returned
};

}  // namespace QvArcLib
