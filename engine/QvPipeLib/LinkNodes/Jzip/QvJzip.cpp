// The JPEG packing node (see QvJzip.h): the parser collects the bytes outside the scans in a memory
// stream, which becomes one LZMA chunk before each scan and one after the last; each scan is coded
// again by the coefficient models on coder threads (QvJZPE).
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"

#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJIO.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJZPE.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzipCodes.h"
#include "QvPipeLib/LinkNodes/Jzip/QvMIO.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaMem.h"

namespace QvPipeLib {

namespace {
// Packs the file in one walk: the parser gathers the bytes outside the scans in a chunk, and
// endChunk writes that chunk before CompressScan codes the scan, the order in which QvJunzip reads
// them back. Validation takes the same walk through the parser's checks, but with another stream
// in the chunk's place and no node handed to the scan coder.
constexpr int kStrayBeforeSoi = 128;
constexpr int kSliceExponent = 14;  // 16384 units
// What must have been seen before a scan can be coded. All but kSos stay set from scan to scan,
// since Run has only that flag cleared. Restart intervals are optional, so kDri is not asked for.
constexpr unsigned kNeeded = QvJpeg::kSoi | QvJpeg::kSof | QvJpeg::kDht | QvJpeg::kDqt | QvJpeg::kSos;
}  // namespace

QvJzip::QvJzip(bool validate, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvJzipNode(false, queue1, queue2), m_bValidate(validate) {}

QvJzip::QvJzip(bool validate) : QvJzipNode(false), m_bValidate(validate) {}

QvJzip::~QvJzip() = default;

void QvJzip::Reset(bool validate) {
  ResetNode();
  m_bValidate = validate;
}

void QvJzip::Write(const void* data, int n) {
  if (n > 0) m_Out.WriteBytes(static_cast<const unsigned char*>(data), static_cast<unsigned long>(n));
}

void QvJzip::WriteHeader(int exponent) {
  // Exponent 14 is stored as 8. Anything below 7 is stored as 0, which the reader takes as no
  // slicing.
  unsigned char h[4] = {0x04, 0x10, 0x01, static_cast<unsigned char>(exponent >= 7 ? exponent - 6 : 0)};
  Write(h, 4);
}

void QvJzip::WritePrefix(const _JzipPrefix* p) {
  unsigned char b[12];
  int n;
  auto put = [&](int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // 65535 is kept free to mark the long form. The packed size fits 16 bits too, because
  // CompressMetadata keeps it only when it is below raw.
  if (p->raw <= 65534) {
    put(0, p->raw, 2);
    put(2, p->packed, 2);
    n = 4;
  } else {
    put(0, 0xFFFFFFFF, 4);
    put(4, p->raw, 4);
    put(8, p->packed, 4);
    n = 12;
  }
  Write(b, n);
}

void QvJzip::CompressMetadata(QvMIO* chunk) {
  _JzipPrefix prefix{static_cast<uint32_t>(chunk->Size()), 0};
  std::vector<unsigned char> packed(prefix.raw);
  if (prefix.raw > 0) {
    int len = 0;
    int r = QvLzmaMemCompress(chunk->Data(), static_cast<int>(prefix.raw), packed.data(), static_cast<int>(prefix.raw), &len);
    // The buffer is only as long as the input. Result 5 is therefore not a failure here: packed
    // stays 0 and the chunk is stored raw.
    if (r != 0 && r != 5) QvJzipThrowIf(XlateLzmaError(r));
    if (r == 0 && static_cast<uint32_t>(len) < prefix.raw) prefix.packed = static_cast<uint32_t>(len);
  }
  WritePrefix(&prefix);
  if (prefix.packed > 0)
    Write(packed.data(), static_cast<int>(prefix.packed));
  else
    Write(chunk->Data(), static_cast<int>(prefix.raw));
}

void QvJzip::Run() {
  QvJIO in(&m_In, false);
  QvMIO chunk(true, kJzipMaxChunk + 1);
  QvNIO none(true);
  QvBIO* meta = m_bValidate ? static_cast<QvBIO*>(&none) : &chunk;
  QvJZPE parser(&in, meta, m_bValidate ? nullptr : this);
  auto check = [this](int code) { QvJzipThrowIf(XlateJpegError(code)); };
  auto endChunk = [&] {
    check(parser.Flush());
    // Checked when validating too, because QvJunzip refuses a larger chunk. Exactly 16777216 bytes
    // still pass.
    if (meta->GetCurPos() > kJzipMaxChunk) QvJzipThrowIf(7016);
    if (!m_bValidate) CompressMetadata(&chunk);
  };

  if (!m_bValidate) WriteHeader(kSliceExponent);
  check(parser.ParseMarker(kStrayBeforeSoi));
  if ((parser.Flags() & QvJpeg::kSoi) == 0) QvJzipThrowIf(7015);
  for (;;) {
    check(parser.ParseMetadata(QvJpeg::kSos));
    // Must come before the kNeeded test: at the end of the file kSos is clear, and that test would
    // refuse the file.
    if (parser.Flags() & QvJpeg::kEnd) break;
    if ((parser.Flags() & kNeeded) != kNeeded) QvJzipThrowIf(7015);
    endChunk();
    parser.SetSliceTarget(int64_t{1} << kSliceExponent);
    check(parser.CompressScan());
    // Starts the next chunk at position 0, so that it does not carry the bytes already written
    // out.
    check(meta->Rewind() == 0 ? 0 : 5);
  }
  check(parser.ParseTail());
  // Written even when it is empty, because the reader expects a chunk after each scan and finds
  // the end of the file through it.
  endChunk();
}

}  // namespace QvPipeLib
