// The grain pipe: inflates one compressed VMDK grain into a caller's buffer.
//
// A source node reads the grain's raw Deflate bytes from the extent file, the pipe's Inflate node
// decodes them and a target node copies the output into the grain buffer, failing when the output
// would not fit. The source and Inflate run on threads of their own and are joined before operator()
// returns. The nodes are made once and reused for every grain of the image; every failure inside the
// pipe reaches the caller as error 16.
#pragma once

#include <cstdint>
#include <memory>

#include "QvLib/QvMsgQueue.h"
#include "QvPipeLib/Pipe/QvNode.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"
#include "QvPipeLib/SourceNodes/QvFileSourceNode.h"

namespace QvPipeLib {
class QvInflate;
class QvPipeBuffer;
}

namespace VDiskLib {

class QvVmdkSourceNode : public QvPipeLib::QvFileSourceNode {
 public:
  QvVmdkSourceNode(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
      : QvFileSourceNode(file, q1, q2) {}
  // The next count bytes of the file, from its current position.
  void Reset(QvLib::QvFileIO& file, uint64_t count);
  void operator()() override;

 private:
  uint64_t count_ = 0;
};

class QvVmdkTargetNode : public QvPipeLib::QvTargetNode {
 public:
  QvVmdkTargetNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvVmdkTargetNode() override;
  void Reset(uint8_t* buffer, uint64_t capacity);
  void operator()() override;
  uint64_t Written() const { return written_; }

 private:
  QvPipeLib::QvPipeBuffer* spare_;
  uint8_t* buffer_ = nullptr;
  uint64_t capacity_ = 0;
  uint64_t written_ = 0;
};

class QvVmdkUICallBack : public QvPipeLib::QvUICallBack {
 public:
  QvVmdkUICallBack(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2) : q1_(q1), q2_(q2) {}
  // Drops what the nodes posted; never aborts.
  bool operator()(QvLib::QvThreadedMsgQueue& queue) override;

 private:
  QvLib::QvThreadedMsgQueue& q1_;
  QvLib::QvThreadedMsgQueue& q2_;
};

class QvVmdkDecompress {
 public:
  QvVmdkDecompress();
  ~QvVmdkDecompress();
  // Inflates the next count bytes of file into buffer: the bytes produced; error 16 on any failure,
  // output that would not fit included.
  uint64_t operator()(QvLib::QvFileIO& file, uint64_t count, uint8_t* buffer, uint64_t capacity);
  // The Deflate bytes the last run decoded, up to the end of its stream.
  uint64_t StreamBytes() const;

 private:
  QvLib::QvThreadedMsgQueue messages_;
  QvLib::QvThreadedMsgQueue errors_;
  QvLib::QvFileIO* unbound_;
  std::unique_ptr<QvVmdkSourceNode> source_;
  QvVmdkTargetNode target_;
  QvVmdkUICallBack callback_;
  std::unique_ptr<QvPipeLib::QvInflate> inflate_;
};

}  // namespace VDiskLib
