// The memory pipe harness.
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

namespace QvPipeLib {

namespace {
// Joins a memory source, the given links and a memory target into one pipe, executes it with a
// callback that never aborts, and moves the collected bytes out.
class QvGoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};
}  // namespace

std::vector<uint8_t> QvRunMemoryPipe(const std::vector<QvLinkNode*>& links, std::span<const uint8_t> input,
                                     std::vector<size_t> pieceSizes) {
  QvMemoryIn source(input);
  source.SetPieceSizes(std::move(pieceSizes));
  QvMemoryOut target;
  QvPipe pipe(source);
  for (QvLinkNode* link : links) pipe.AddNode(*link);
  pipe.SetTargetNode(target);
  QvGoOn goOn;
  // Declared after source and so destroyed before it, also when Execute throws. Without links
  // there is nothing to unset.
  struct Detach {  // the source dies here: leave no link pointing at its stream
    QvLinkNode* first;
    ~Detach() {
      if (first != nullptr) first->SetSourceDataStream(nullptr);
    }
  } detach{links.empty() ? nullptr : links.front()};
  pipe.Execute(goOn);
  return target.TakeData();
}

}  // namespace QvPipeLib
