// QvCopySourceNode: the source node of a copy pipe. It reads an unchanged member's stored bytes from
// the old archive, starting where the copy item left the input, and passes them on without looking at
// them. The node starts corked: it waits until the item in the process stage uncorks it with the byte
// count, so the shared input is only ever touched by the member being written. A terminate request
// (before or while copying) ends it with an empty stream. Reading stops early at the end of the file
// or on a read error; the item compares BytesPassedOn with the count it asked for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}
namespace QvPipeLib {
class QvPipeBuffer;
}

namespace QvArcLib {

class QvCopySourceNode : public QvPipeLib::QvSourceNode {
 public:
  QvCopySourceNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvCopySourceNode() override;

  void Reset(QvLib::QvFileIO* input);
  void UnCork(int64_t bytes);
  void SetToTerminate() { terminate_.fetch_add(1); }
  // Waits until uncorked; false when termination was requested.
  bool WaitForZipFileAccess();
  int64_t BytesPassedOn() const { return total_; }
  void operator()() override;

 private:
  QvLib::QvFileIO* input_ = nullptr;
  QvPipeLib::QvPipeBuffer* held_ = nullptr;
  int64_t total_ = 0;
  int64_t toCopy_ = 0;
  bool uncorked_ = false;
  std::atomic<int> terminate_{0};
  std::mutex mutex_;
  std::condition_variable cond_;
};

}  // namespace QvArcLib
