// The Inflate link node; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"

namespace QvPipeLib {

namespace {

// Lends the decoder each queued buffer in place, without copying.
class CursorInput : public QvInflateInput {
 public:
  explicit CursorInput(QvBufStream& in) : in_(in) {}
  bool Next(const uint8_t*& b, const uint8_t*& e) override {
    // The previous piece is released only now, because the decoder reads straight from it until it
    // asks for the next one.
    if (pending_) in_.ReadSkip(pending_);
    pending_ = 0;
    unsigned char* p = nullptr;
    unsigned long n = in_.ReadQueue(p, QvBufStream::kAll, 0);
    if (n == 0) return false;
    pending_ = n;
    b = p;
    e = p + n;
    return true;
  }

 private:
  QvBufStream& in_;
  unsigned long pending_ = 0;
};

class CursorOutput : public QvInflateOutput {
 public:
  explicit CursorOutput(QvBufStream& out) : out_(out) {}
  void Write(const uint8_t* d, size_t n) override {
    while (n) {
      // Capped at 1 GiB so the count fits an unsigned long even where that is 32 bits wide.
      unsigned long k = n > 0x40000000 ? 0x40000000 : static_cast<unsigned long>(n);
      out_.WriteBytes(d, k);
      d += k;
      n -= k;
    }
  }

 private:
  QvBufStream& out_;
};

}  // namespace

QvInflate::QvInflate(DeflateType type, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_Core(type), m_Type(type) {
  Reset(type);
}

QvInflate::QvInflate(DeflateType type) : m_Out(GetDataStream()), m_Core(type), m_Type(type) { Reset(type); }

QvInflate::~QvInflate() = default;

void QvInflate::Reset(DeflateType type) {
  QvLinkNode::Reset();
  m_Out.Reset();
  // Any value other than kDeflate64 falls back to kDeflate.
  m_Type = type == kDeflate64 ? kDeflate64 : kDeflate;
  m_Core.Reset(m_Type);
}

void QvInflate::operator()() {
  m_In.SetDataStream(GetSourceDataStream());
  try {
    CursorInput in(m_In);
    CursorOutput out(m_Out);
    m_Core.Reset(m_Type);
    try {
      m_Core.Run(in, out);
    } catch (...) {
      // Run has set BytesIn before it rethrows, leaving out whole bytes still in the bit buffer:
      // 100 bytes taken with 17 bits left count as 98.
      GetSourceDataStream()->ExchangeBytesRead(m_Core.BytesIn());
      throw;
    }
    GetSourceDataStream()->ExchangeBytesRead(m_Core.BytesIn());
    m_Out.Finalize();
  } catch (...) {
    // Must not throw, or the new exception would replace the one rethrown below.
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
