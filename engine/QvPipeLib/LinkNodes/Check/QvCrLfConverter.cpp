// The line-end conversion: count the bytes to insert in a piece, build the converted piece, write it.
#include "QvPipeLib/LinkNodes/Check/QvCrLfConverter.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "QvLib/QvHooks.h"

namespace QvPipeLib {

namespace {
constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;

bool StartsWithNoCase(const unsigned char* data, unsigned long n, const char* sig, unsigned long len) {
  if (n < len) return false;
  for (unsigned long i = 0; i < len; ++i) {
    // The cast keeps a negative char away from tolower, which is undefined for such values.
    if (std::tolower(data[i]) != std::tolower(static_cast<unsigned char>(sig[i]))) return false;
  }
  return true;
}
}  // namespace

QvCrLfConverter::QvCrLfConverter(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

void QvCrLfConverter::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<unsigned char>().swap(m_Work);
}

// At most the first 80 bytes decide. One byte outside printable ASCII, tab, line feed, form feed
// and carriage return turns conversion off, so an accented UTF-8 letter there is enough.
bool QvCrLfConverter::ShouldConvert(const unsigned char* data, unsigned long n) {
  unsigned long m = std::min<unsigned long>(n, 80);
  if (m >= 7 && (StartsWithNoCase(data, m, "%PDF-", 5) || StartsWithNoCase(data, m, "{\\rtf1", 6))) return false;
  for (unsigned long i = 0; i < m; ++i) {
    unsigned char c = data[i];
    bool text = (c >= 0x20 && c <= 0x7F) || c == 9 || c == kLF || c == 12 || c == kCR;
    if (!text) return false;
  }
  return true;
}

void QvCrLfConverter::operator()() {
  if (GetSourceDataStream() == nullptr) {
    _qvlib_assert(L"src/QvPipeLib/LinkNodes/QvCrLfConv", 69);
    throw std::logic_error("");
  }
  m_In.SetDataStream(GetSourceDataStream());
  bool first = true;
  bool convert = true;
  // Carries the last byte over to the next piece, so a CR that ends one piece and an LF that
  // starts the next stay one line end.
  unsigned char previous = 0;
  for (;;) {
    unsigned char* p = nullptr;
    unsigned long n = m_In.ReadQueue(p, QvBufStream::kAll, 0);
    if (n == 0) {
      m_Out.Finalize();
      return;
    }
    if (first) {
      // Decided once, on the first piece, and kept for the rest of the input.
      convert = ShouldConvert(p, n);
      first = false;
    }
    if (!convert) {
      m_Out.WriteBytes(p, n);
      m_In.ReadSkip(n);
      continue;
    }
    unsigned long inserts = 0;
    // Counting works on a copy, because the second pass must start from the same previous byte.
    // Both passes must use the same conditions, or the writes would not fit m_Work. For a, LF, b,
    // CR, c there are two inserts, so 5 bytes become 7.
    unsigned char prev = previous;
    for (unsigned long i = 0; i < n; ++i) {
      unsigned char c = p[i];
      inserts += (c == kLF && prev != kCR) || (c != kLF && prev == kCR);
      prev = c;
    }
    m_Work.resize(n + inserts);
    unsigned char* w = m_Work.data();
    for (unsigned long i = 0; i < n; ++i) {
      unsigned char c = p[i];
      // A lone LF gets a CR before it; a lone CR gets its LF when the next byte arrives.
      if (c == kLF && previous != kCR) {
        *w++ = kCR;
      } else if (c != kLF && previous == kCR) {
        *w++ = kLF;
      }
      *w++ = c;
      previous = c;
    }
    m_In.ReadSkip(n);
    m_Out.WriteBytes(m_Work.data(), static_cast<unsigned long>(m_Work.size()));
  }
}

}  // namespace QvPipeLib
