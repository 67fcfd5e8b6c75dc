// QvValidatePipe: a dry run of a recompression over a whole file, for outputs that cannot be cut back
// after a member was written: file source, the recompressor in validate mode, and a target that drops
// what it gets. A file the recompressor cannot handle fails the run with 7015 or 7016, and the add
// item then chooses its fallback method before anything is written.
// Methods 94 (MP3), 96 (JPEG) and 97 (WavPack).
#pragma once

#include <cstdint>
#include <memory>

#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvPipeLib {
class QvFileIn;
class QvLinkNode;
class QvPipe;
class QvPipeBuffer;
}  // namespace QvPipeLib

namespace QvArcLib {

class QvZipFile;

class QvValidateTargetNode : public QvPipeLib::QvTargetNode {
 public:
  QvValidateTargetNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2) : QvTargetNode(q1, q2) {}
  ~QvValidateTargetNode() override;
  void operator()() override;

 private:
  QvPipeLib::QvPipeBuffer* own_ = nullptr;
};

class QvValidatePipe {
 public:
  explicit QvValidatePipe(QvZipFile& archive);
  ~QvValidatePipe();
  QvValidatePipe(const QvValidatePipe&) = delete;
  QvValidatePipe& operator=(const QvValidatePipe&) = delete;

  void Build(int method, QvLib::QvFileIO& source, int64_t size);
  // Runs the pipe to its end on the calling thread; raises the failure.
  void Run();

 private:
  QvZipFile& archive_;
  std::unique_ptr<QvPipeLib::QvFileIn> source_;
  std::unique_ptr<QvPipeLib::QvLinkNode> recompressor_;
  int kind_ = 256;
  int method_ = 256;
  std::unique_ptr<QvValidateTargetNode> target_;
  std::unique_ptr<QvPipeLib::QvPipe> pipe_;
  UIEmptyCallBack empty_;
};

}  // namespace QvArcLib
