// A source node that sends bytes held in memory: the input end of codec tests and of tools.
//
// Each run sends the data in pieces (by default as much as a buffer holds; SetPieceSizes cycles through
// given sizes, so that a decoder meets every buffer boundary), then the end marker. FailAfter makes the
// node call a thrower once it has sent a given number of bytes (failure injection for tests); the
// thrower may throw anything, as a real source could.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvMemoryIn : public QvSourceNode {
 public:
  explicit QvMemoryIn(std::span<const uint8_t> data = {});
  QvMemoryIn(std::span<const uint8_t> data, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvMemoryIn() override;

  // Resets the output stream and takes new data (copied); the fault injection stays.
  void Reset(std::span<const uint8_t> data);
  void SetPieceSizes(std::vector<size_t> sizes);
  // Calls thrower before sending more once `bytes` bytes are sent (also at the end when bytes >= size).
  void FailAfter(uint64_t bytes, std::function<void()> thrower);
  uint64_t BytesSent() const { return m_ui64Sent; }

  void operator()() override;

 private:
  std::vector<uint8_t> m_Data;
  std::vector<size_t> m_Pieces;
  std::function<void()> m_Thrower;
  uint64_t m_ui64FailAt = 0;
  uint64_t m_ui64Sent = 0;
  QvPipeBuffer* m_pHeld = nullptr;
};

}  // namespace QvPipeLib
