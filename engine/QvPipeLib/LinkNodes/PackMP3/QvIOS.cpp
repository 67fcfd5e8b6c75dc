// The MP3 nodes' engine stream; see QvIOS.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvIOS.h"

#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

// Maps the engine's item-counted reads and writes onto byte transfers of the pipe cursor, with
// position, size and both flags carried from call to call until Clear.
void QvIOS::Clear(int64_t size) {
  m_i64Size = size;
  m_i64Pos = 0;
  m_bEof = false;
  m_bError = false;
}

int QvIOS::read(void* buffer, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  unsigned long want = static_cast<unsigned long>(size) * static_cast<unsigned long>(count);
  unsigned long got = 0;
  try {
    got = m_Stream.ReadBytes(static_cast<unsigned char*>(buffer), want, 0);
  } catch (...) {
    m_bError = true;
    return 0;
  }
  m_i64Pos += static_cast<int64_t>(got);
  if (got < want) m_bEof = true;
  // Only whole items count: size 4, count 3 and 10 bytes arrived give 2, though the position moves
  // by 10.
  return static_cast<int>(got / static_cast<unsigned long>(size));
}

int QvIOS::write(const void* buffer, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  unsigned long n = static_cast<unsigned long>(size) * static_cast<unsigned long>(count);
  try {
    m_Stream.WriteBytes(static_cast<const unsigned char*>(buffer), n);
  } catch (...) {
    m_bError = true;
    // Unlike read, the failure also goes on to the caller; position and size stay as they were.
    throw;
  }
  m_i64Pos += static_cast<int64_t>(n);
  if (m_i64Pos > m_i64Size) m_i64Size = m_i64Pos;
  return count;
}

}  // namespace QvPipeLib
