// A pipe of one link node between a memory source and a memory target that stay alive after the run,
// so that a test can read what the node counted of its input (TotalBytesRead) (header only).
#pragma once

#include <cstdint>
#include <vector>

#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

namespace QvCodecTest {

class QvGoOn : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

struct OneNodePipe {
  QvPipeLib::QvMemoryIn source;
  QvPipeLib::QvMemoryOut target;

  // Runs input through node in pieces; answers the output. Failures leave as the pipe throws them.
  std::vector<uint8_t> Run(QvPipeLib::QvLinkNode& node, const std::vector<uint8_t>& input,
                           std::vector<size_t> pieces = {}) {
    source.Reset(input);
    source.SetPieceSizes(std::move(pieces));
    target.Reset();
    QvPipeLib::QvPipe pipe(source);
    pipe.AddNode(node);
    pipe.SetTargetNode(target);
    QvGoOn goOn;
    pipe.Execute(goOn);
    return target.Data();
  }
};

}  // namespace QvCodecTest
