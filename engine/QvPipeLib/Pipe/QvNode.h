// The node bases of a pipe: QvSourceNode, QvLinkNode and QvTargetNode, and how to write one.
//
// A pipe is a source node, any number of link nodes and a target node, joined by data streams: every
// source and link node owns its output stream; the next node reads it (GetSourceDataStream). Each
// source and link node runs operator() on a thread of its own; the target runs on the thread that
// called QvPipe::Execute. Nodes are built and owned by the archive class, reused between runs after
// Reset, and take the archive's two message queues as their last constructor arguments.
//
// Writing a codec (link) node
// ---------------------------
//   class QvMyDecoder : public QvLinkNode {
//    public:
//     QvMyDecoder(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
//         : QvLinkNode(q1, q2), m_Out(GetDataStream()) {}
//     void Reset() { QvLinkNode::Reset(); m_Out.Reset(); /* and the codec's state */ }
//     void operator()() override {
//       m_In.SetDataStream(GetSourceDataStream());      // bind the input cursor for this run
//       try {
//         unsigned char* p;
//         while (unsigned long n = m_In.ReadQueue(p, QvBufStream::kAll, 0)) {   // 0: end of input
//           ... decode p[0..n), emit with m_Out.WriteBytes(...) or m_Out.WriteQueue/WriteSkip ...
//           m_In.ReadSkip(n);                           // consume what was used
//         }
//         m_Out.Finalize();                             // queue the rest and the end marker
//       } catch (...) {
//         m_Out.FinalizeNoThrow();                      // close the output, keep the own failure
//         throw;
//       }
//     }
//    private:
//     QvBufStream m_In, m_Out;                          // or QvBitStream for bit-oriented input/output
//   };
//
// Input: read through a QvBufStream/QvBitStream bound to GetSourceDataStream() (ReadQueue + ReadSkip
// without copying, ReadBytes to copy, NeedBits/GetBits for bits), or swap whole buffers with
// GetSourceDataStream()->SwapEmptyBufferForNextDataBuffer, always handing in a buffer you own. The end
// of the input: ReadQueue(..., 0) answers 0; calls that need bytes throw QvSevereError 7006.
// Output: write through a QvBufStream/QvBitStream on GetDataStream(), or take buffers with
// AcquireEmptyBuffer, fill, SetSize and WriteDataBuffer (never queue an empty buffer: it ends the data).
// End: exactly once, Finalize on the cursor (or WriteClose(&spare) + SetNoMoreData on the stream). If a
// node ends without failure and without closing, the node thread ends the data for it (data still in a
// cursor's held buffer is then lost: always Finalize).
// Failure: throw a QvLib::QvError with the id and level (QvSevereError(7010) for bad data, ...);
// first close the output (FinalizeNoThrow) and join any worker threads the node started. To stop early
// without failure, return normally after Finalize (the producer upstream is told it may stop), or throw
// QvLib::QvNoError(0).
// Shut-down: when the node downstream fails, the next wait for an output buffer throws QvFatalError 7003
// (never reported); when it has finished early, QvNoError. Let both leave operator() (after the
// FinalizeNoThrow of the catch above). When the node upstream fails, the next input read rethrows its
// failure. Nothing else is needed: the node thread maps what leaves operator() to a record (bad_alloc
// 7001, QvError its own, interruption 7005, anything else 7030), reports it, shuts the input down and
// passes the record on to the output.
// Bytes read: TotalBytesRead() is the input stream's byte counter, which ReadBytes, ReadSkip and the bit
// refills add to; a decoder that knows its input's exact length may set it (ExchangeBytesRead).
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvLib {
class QvThreadedMsgQueue;
}

namespace QvPipeLib {

class QvNode {
 public:
  QvNode(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
      : m_pMsgQueue1(&queue1), m_pMsgQueue2(&queue2) {}
  virtual ~QvNode();
  QvNode(const QvNode&) = delete;
  QvNode& operator=(const QvNode&) = delete;

  virtual void operator()() = 0;
  virtual bool HasUpstreamNodes() const = 0;
  virtual bool HasDownstreamNodes() const = 0;
  virtual QvDataStream* GetSourceDataStream() = 0;
  virtual QvDataStream* GetDataStream() = 0;

  // The message queues (null for nodes built without them, as in tests).
  QvLib::QvThreadedMsgQueue* MsgQueue1() const { return m_pMsgQueue1; }
  QvLib::QvThreadedMsgQueue* MsgQueue2() const { return m_pMsgQueue2; }

 protected:
  // A node without message queues: for tests and tools that have no archive object.
  QvNode() = default;
  // Calls cb with the first message queue (a node without queues passes an empty queue of its own).
  bool CallUICallback(QvUICallBack& cb);

  QvLib::QvThreadedMsgQueue* m_pMsgQueue1 = nullptr;
  QvLib::QvThreadedMsgQueue* m_pMsgQueue2 = nullptr;
};

class QvSourceNode : public QvNode {
 public:
  using QvNode::QvNode;
  bool HasUpstreamNodes() const override { return false; }
  bool HasDownstreamNodes() const override { return true; }
  QvDataStream* GetSourceDataStream() override { return nullptr; }
  QvDataStream* GetDataStream() override { return &m_DataStream; }
  void Reset() { m_DataStream.Reset(); }

 protected:
  QvSourceNode() = default;
  QvDataStream m_DataStream;
};

class QvLinkNode : public QvNode {
 public:
  using QvNode::QvNode;
  bool HasUpstreamNodes() const override { return true; }
  bool HasDownstreamNodes() const override { return true; }
  QvDataStream* GetSourceDataStream() override { return m_pSourceDataStream; }
  QvDataStream* GetDataStream() override { return &m_DataStream; }
  virtual void SetSourceDataStream(QvDataStream* stream) { m_pSourceDataStream = stream; }
  // The input stream's byte counter, or -1 without an input.
  virtual int64_t TotalBytesRead();
  void Reset() { m_DataStream.Reset(); }

 protected:
  QvLinkNode() = default;
  QvDataStream m_DataStream;
  QvDataStream* m_pSourceDataStream = nullptr;
};

class QvTargetNode : public QvNode {
 public:
  using QvNode::QvNode;
  bool HasUpstreamNodes() const override { return true; }
  bool HasDownstreamNodes() const override { return false; }
  QvDataStream* GetSourceDataStream() override { return m_pSourceDataStream; }
  QvDataStream* GetDataStream() override { return nullptr; }
  virtual void SetSourceDataStream(QvDataStream* stream) { m_pSourceDataStream = stream; }
  virtual void SetUICallback(QvUICallBack* callback) { m_pUICallBack = callback; }
  // The callback's answer for the first message queue; true when no callback is set.
  virtual bool RunUICallback();
  void Reset() {}

 protected:
  QvTargetNode() = default;
  QvDataStream* m_pSourceDataStream = nullptr;
  QvUICallBack* m_pUICallBack = nullptr;
};

}  // namespace QvPipeLib
