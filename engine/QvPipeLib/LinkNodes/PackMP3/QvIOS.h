// The engine stream of the MP3 nodes over a pipe buffer cursor. Reading asks the cursor for what is
// wanted and sets eof when less arrived; a failure of the cursor (the upstream node's, or the pipe shut
// down) sets the error flag and counts as no bytes, so the engine sees missing data and the pipe reports
// the failure where it happened. Writing passes bytes on and keeps the largest position written.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"

namespace QvPipeLib {

class QvBufStream;

class QvIOS : public qvmp3::iostream {
 public:
  explicit QvIOS(QvBufStream& stream) : m_Stream(stream) {}
  // Position, flags and size back to their start (size: the input's declared byte count, or 0).
  void Clear(int64_t size);

  int read(void* buffer, int size, int count) override;
  int write(const void* buffer, int size, int count) override;
  int rewind() override { return 0; }
  bool chkeof() override { return m_bEof; }
  bool chkerr() override { return m_bError; }
  void clrerr() override { m_bEof = false; }
  long long getsize() override { return m_i64Size; }

 private:
  int64_t m_i64Size = 0;
  int64_t m_i64Pos = 0;
  QvBufStream& m_Stream;
  bool m_bEof = false;
  bool m_bError = false;
};

}  // namespace QvPipeLib
