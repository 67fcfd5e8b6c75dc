// The source node that sends the data of one tar member: a number of bytes from the archive file's
// current position. The file ending before the member does fails with QvSevereError 7006.
#pragma once
#include <cstdint>
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvArcLib {

class QvTarExtractSourceNode : public QvPipeLib::QvSourceNode {
 public:
  QvTarExtractSourceNode(QvLib::QvFileIO& file, long long size, QvLib::QvThreadedMsgQueue& queue1,
                         QvLib::QvThreadedMsgQueue& queue2);
  ~QvTarExtractSourceNode() override;
  void operator()() override;

 private:
  QvLib::QvFileIO* file_;
  long long remaining_;
  QvPipeLib::QvPipeBuffer* held_ = nullptr;
};

}  // namespace QvArcLib
