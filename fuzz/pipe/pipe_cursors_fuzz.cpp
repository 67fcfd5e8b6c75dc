// Runs fuzz data through real pipes in small buffers whose sizes the data chooses, and checks each
// result against a plain reference: a bit cursor copy (fields of 1 to 25 bits) and the line-end
// converter. Input: byte 0 picks the field width, bytes 1-3 the piece sizes, the rest is the data.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QvLib/QvMsgQueue.h"
#include "QvPipeLib/LinkNodes/Check/QvCrLfConverter.h"
#include "QvPipeLib/Pipe/QvBitStream.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

namespace {

class BitFieldCopy : public QvLinkNode {
 public:
  explicit BitFieldCopy(int width) : m_iWidth(width), m_Out(GetDataStream()) {}
  void operator()() override {
    m_In.SetDataStream(GetSourceDataStream());
    try {
      while (m_In.TryNeedBits(m_iWidth)) m_Out.PutBits(m_In.GetBits(m_iWidth), m_iWidth);
      m_Out.Finalize();
    } catch (...) {
      m_Out.FinalizeNoThrow();
      throw;
    }
  }

 private:
  int m_iWidth;
  QvBitStream m_In, m_Out;
};

bool TextByte(uint8_t c) { return (c >= 0x20 && c <= 0x7F) || c == 9 || c == 10 || c == 12 || c == 13; }

bool Sig(const std::vector<uint8_t>& d, size_t m, const char* s, size_t n) {
  if (m < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(d[i]) != std::tolower(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::vector<uint8_t> ReferenceCrLf(const std::vector<uint8_t>& d, size_t first) {
  size_t m = first < 80 ? first : 80;
  bool convert = !(m >= 7 && (Sig(d, m, "%PDF-", 5) || Sig(d, m, "{\\rtf1", 6)));
  for (size_t i = 0; convert && i < m; ++i) convert = TextByte(d[i]);
  if (!convert) return d;
  std::vector<uint8_t> out;
  uint8_t prev = 0;
  for (uint8_t c : d) {
    if (c == 10 && prev != 13) out.push_back(13);
    if (c != 10 && prev == 13) out.push_back(10);
    out.push_back(c);
    prev = c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static bool once = [] {
    QvPipeRegistry::Instance().m_i32BufferSize = 4096;  // many buffer boundaries per input
    return true;
  }();
  (void)once;
  int width = 1 + data[0] % 25;
  std::vector<size_t> pieces = {1u + data[1] % 64u, 1u + data[2], 1u + data[3] * 16u};
  std::vector<uint8_t> input(data + 4, data + size);

  BitFieldCopy bits(width);
  std::vector<uint8_t> got = QvRunMemoryPipe({&bits}, input, pieces);
  size_t written = input.size() * 8 - (input.size() * 8) % static_cast<size_t>(width);
  std::vector<uint8_t> expect(input.begin(), input.begin() + static_cast<long>((written + 7) / 8));
  if (written % 8 != 0) expect.back() &= static_cast<uint8_t>((1u << (written % 8)) - 1);
  if (got != expect) std::abort();

  QvLib::QvThreadedMsgQueue q1, q2;
  QvCrLfConverter crlf(q1, q2);
  got = QvRunMemoryPipe({&crlf}, input, pieces);
  size_t first = input.size() < pieces[0] ? input.size() : pieces[0];
  if (got != ReferenceCrLf(input, first)) std::abort();
  return 0;
}
