// The JPEG rebuilding node (see QvJunzip.h): each chunk is unpacked into a memory stream that the
// parser copies to the output up to the SOS segment; each scan is decoded on a thread (QvJZPD) and
// Huffman-coded again.
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"

#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJIO.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJZPD.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzipCodes.h"
#include "QvPipeLib/LinkNodes/Jzip/QvMIO.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaMem.h"
#include "QvPipeLib/Pipe/QvDataStream.h"

namespace QvPipeLib {

// Rebuilds the file in stream order: Run reads the header once, then takes a metadata chunk and a
// scan in turn until the parser reports the end. The metadata readers and the scan decoder take
// their bytes from the same cursor, m_In, so each must stop exactly at the end of its own part for
// the next to start in the right place. Failures leave as exceptions that carry an error id.
QvJunzip::QvJunzip(bool metadataOnly, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvJzipNode(true, queue1, queue2), m_bMetadataOnly(metadataOnly) {}

QvJunzip::QvJunzip(bool metadataOnly) : QvJzipNode(true), m_bMetadataOnly(metadataOnly) {}

QvJunzip::~QvJunzip() = default;

void QvJunzip::Reset(bool metadataOnly) {
  ResetNode();
  m_bMetadataOnly = metadataOnly;
}

void QvJunzip::Read(void* data, int n) {
  m_In.ReadBytes(static_cast<unsigned char*>(data), static_cast<unsigned long>(n), static_cast<unsigned long>(n));
}

// Consumes nothing; the caller reports what it used through SkipInput. It gets at least one byte
// or the exception, so it need not handle a count of 0.
unsigned long QvJunzip::PeekInput(unsigned char*& p) {
  unsigned long n = m_In.ReadQueue(p, QvBufStream::kAll, 0);
  if (n == 0) throw QvLib::QvSevereError(7006);
  return n;
}

void QvJunzip::SkipInput(unsigned long n) { m_In.ReadSkip(n); }

void QvJunzip::ReadHeader(int* exponent) {
  unsigned char h[4];
  Read(h, 4);
  if (h[0] != 0x04 || h[2] != 0x01) QvJzipThrowIf(7016);
  // A k of 8 gives exponent 14, slices of 16384 units. 0 stays 0 rather than becoming 6, which
  // lets Run tell that there is no slicing.
  int k = h[3] & 31;
  *exponent = k != 0 ? k + 6 : 0;
}

void QvJunzip::ReadPrefix(_JzipPrefix* p) {
  unsigned char b[8];
  Read(b, 4);
  uint32_t raw = b[0] | b[1] << 8, packed = b[2] | b[3] << 8;
  // The short form never has a raw size above 65534, so this pair can only announce the long form.
  if (raw == 0xFFFF && packed == 0xFFFF) {
    Read(b, 8);
    raw = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
    packed = static_cast<uint32_t>(b[4] | b[5] << 8 | b[6] << 16) | static_cast<uint32_t>(b[7]) << 24;
  }
  p->raw = raw;
  p->packed = packed;
}

void QvJunzip::DecompressMetadata(QvMIO* chunk) {
  _JzipPrefix p;
  ReadPrefix(&p);
  // Both sizes come from the stream, so they are checked before they set the size of a buffer or
  // are cast to int.
  if (p.raw > kJzipMaxChunk || p.packed > kJzipMaxChunk) QvJzipThrowIf(7016);
  if (!chunk->Fill(p.raw)) QvJzipThrowIf(7001);
  if (p.packed == 0) {
    if (p.raw > 0) Read(chunk->Data(), static_cast<int>(p.raw));
    return;
  }
  std::vector<unsigned char> packed(p.packed);
  Read(packed.data(), static_cast<int>(p.packed));
  if (p.raw == 0) QvJzipThrowIf(7010);
  QvJzipThrowIf(XlateLzmaError(
      QvLzmaMemDecompress(packed.data(), static_cast<int>(p.packed), chunk->Data(), static_cast<int>(p.raw))));
}

void QvJunzip::Run() {
  QvMIO chunk(false);
  QvJIO out(&m_Out, true);
  QvJZPD parser(&chunk, &out, this);
  auto check = [this](int code) { QvJzipThrowIf(XlateJpegError(code)); };
  int exponent = 0;
  ReadHeader(&exponent);
  int64_t target = exponent != 0 ? int64_t{1} << (exponent % 32) : 0;
  for (;;) {
    DecompressMetadata(&chunk);
    // The parser must read the chunk just filled from its start; a failure here is reported as a
    // read failure, code 4.
    check(chunk.Rewind() == 0 ? 0 : 4);
    check(parser.ParseMetadata(QvJpeg::kSos));
    // Tested before kEnd, so this mode returns after the first chunk whatever it held. The flush
    // comes before the upstream is told to stop.
    if (m_bMetadataOnly) {
      check(parser.Flush());
      GetSourceDataStream()->Done();
      return;
    }
    if (parser.Flags() & QvJpeg::kEnd) {
      check(parser.ParseTail());
      check(parser.Flush());
      return;
    }
    // The scan's coded data follows its chunk directly, and the next chunk's prefix follows that
    // data. A target of 0 makes the scan one slice.
    parser.SetSliceTarget(target);
    check(parser.DecompressScan());
  }
}

}  // namespace QvPipeLib
