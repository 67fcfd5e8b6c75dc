// The source node that sends the data of one tar member: a number of bytes from the archive's current
// position, read through the archive's buffered reader. The file ending before the member does fails with QvSevereError 7006.
#pragma once
#include <cstdint>
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvArcLib {

class QvTarReader;

class QvTarExtractSourceNode : public QvPipeLib::QvSourceNode {
 public:
  QvTarExtractSourceNode(QvTarReader& file, long long size, QvLib::QvThreadedMsgQueue& queue1,
                         QvLib::QvThreadedMsgQueue& queue2);
  ~QvTarExtractSourceNode() override;
  void operator()() override;

 private:
  QvTarReader* file_;
  long long remaining_;
  QvPipeLib::QvPipeBuffer* held_ = nullptr;
};

}  // namespace QvArcLib
