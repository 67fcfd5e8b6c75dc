// A target node that collects the pipe's output in memory: the output end of codec tests and tools.
//
// It swaps data buffers out of its input until the end, appends each to Data(), records each buffer's
// size, and runs the UI callback after each buffer (false: QvFatalError 7002), as a file target does.
// StopAfter makes it return early once it has a number of bytes (the producers upstream then stop
// quietly); FailAfter calls a thrower once it has a number of bytes (failure injection).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvMemoryOut : public QvTargetNode {
 public:
  QvMemoryOut();
  QvMemoryOut(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvMemoryOut() override;

  // Clears the data and the buffer sizes (keeps StopAfter and FailAfter).
  void Reset();
  void StopAfter(uint64_t bytes) { m_ui64StopAt = bytes; }
  void FailAfter(uint64_t bytes, std::function<void()> thrower);

  const std::vector<uint8_t>& Data() const { return m_Data; }
  // The data, moved out (Data() is empty after).
  std::vector<uint8_t> TakeData() { return std::exchange(m_Data, {}); }
  const std::vector<uint64_t>& BufferSizes() const { return m_BufferSizes; }

  void operator()() override;

 private:
  std::vector<uint8_t> m_Data;
  std::vector<uint64_t> m_BufferSizes;
  std::function<void()> m_Thrower;
  uint64_t m_ui64FailAt = 0;
  uint64_t m_ui64StopAt = UINT64_MAX;
  QvPipeBuffer* m_pOwn;
};

}  // namespace QvPipeLib
