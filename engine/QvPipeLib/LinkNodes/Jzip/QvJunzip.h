// The link node that rebuilds a JPEG file from its packed stream (Zip method 96; see QvJzip.h for the
// layout). With the metadata-only flag it writes only the file's bytes up to and including the first
// SOS segment and then tells the upstream it needs no more.
//
// Failures: a bad header or a chunk size over 16 MiB 7016, a cut stream 7006 (never a short file
// reported as success), damaged LZMA data 7010, tables or markers the parser refuses 7015 or 7016.
// Damage inside coded scan data cannot be seen; it yields a different file.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Jzip/QvJzipNode.h"

namespace QvPipeLib {

class QvMIO;
struct _JzipPrefix;

class QvJunzip : public QvJzipNode {
 public:
  QvJunzip(bool metadataOnly, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvJunzip(bool metadataOnly);
  ~QvJunzip() override;

  void Reset(bool metadataOnly);

  // The header's slice exponent (k + 6, 0 for no slicing).
  void ReadHeader(int* exponent);
  void ReadPrefix(_JzipPrefix* prefix);
  void DecompressMetadata(QvMIO* chunk);
  void Read(void* data, int n);
  // For the decoding thread: points p at the unread input bytes of the held buffer and answers their
  // count (7006 at the end of the input); SkipInput consumes n of them.
  unsigned long PeekInput(unsigned char*& p);
  void SkipInput(unsigned long n);

 private:
  void Run() override;

  bool m_bMetadataOnly;
};

}  // namespace QvPipeLib
