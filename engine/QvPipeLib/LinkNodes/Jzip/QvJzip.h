// The link node that packs a JPEG file for Zip method 96, and the packed stream's layout.
//
// Packed stream (little-endian): a 4-byte header 04 10 01 k (k: slices of 2^(k+6) units; the encoder
// writes 8, 0 means one slice per scan), then for every scan one metadata chunk and the scan's coded
// data, then one last chunk. A chunk is a prefix {u16 raw, u16 packed} (raw <= 65534) or
// {0xFFFF, 0xFFFF, u32 raw, u32 packed}, then the raw bytes (packed 0) or that many bytes of bare LZMA
// data. The first chunk holds the file up to and including the first SOS segment, each later one the
// bytes from the end of a scan's data through the next SOS segment, the last one everything after the
// last scan. A scan's data is, for each slice and each component, one log-coder segment.
//
// With validate set the node parses and Huffman-decodes the whole file and writes nothing: it ends
// normally exactly when the file can be packed, and fails with 7015 or 7016 when it cannot.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Jzip/QvJzipNode.h"

namespace QvPipeLib {

class QvMIO;

struct _JzipPrefix {
  uint32_t raw;
  uint32_t packed;
};

constexpr uint32_t kJzipMaxChunk = 16777216;

class QvJzip : public QvJzipNode {
 public:
  QvJzip(bool validate, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvJzip(bool validate);
  ~QvJzip() override;

  void Reset(bool validate);

  void WriteHeader(int exponent);
  void WritePrefix(const _JzipPrefix* prefix);
  void CompressMetadata(QvMIO* chunk);
  void Write(const void* data, int n);

 private:
  void Run() override;

  bool m_bValidate;
};

}  // namespace QvPipeLib
