// Growable memory stream (see QvMIO.h).
#include "QvPipeLib/LinkNodes/Jzip/QvMIO.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace QvPipeLib {

int QvMIO::Get(void* p, int n) {
  if (m_i64Pos >= m_i64Size) return 0;
  // Cut to what is left, so a read can be short.
  int64_t k = std::min<int64_t>(n, m_i64Size - m_i64Pos);
  std::memcpy(p, m_Data.data() + m_i64Pos, static_cast<size_t>(k));
  m_i64Pos += k;
  return static_cast<int>(k);
}

int QvMIO::Put(const void* p, int n) {
  int64_t end = m_i64Pos + n;
  // Turns negative once the position is past the limit, and then nothing is copied. With limit 10,
  // position 8 and n 5, end is 13 and only 2 bytes are kept.
  int64_t store = std::min(end, m_i64Limit) - m_i64Pos;
  if (store > 0) {
    try {
      if (static_cast<int64_t>(m_Data.size()) < m_i64Pos + store) m_Data.resize(static_cast<size_t>(m_i64Pos + store));
    } catch (const std::bad_alloc&) {
      return -1;
    }
    std::memcpy(m_Data.data() + m_i64Pos, p, static_cast<size_t>(store));
  }
  m_i64Pos = end;
  m_i64Size = std::max(m_i64Size, end);
  return n;
}

int QvMIO::Rew() {
  m_i64Pos = 0;
  // The vector keeps its memory; a reader keeps its size too, so it can be read again.
  if (IsWriter()) m_i64Size = 0;
  return 0;
}

bool QvMIO::Fill(int64_t n) {
  try {
    m_Data.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_i64Size = n;
  m_i64Pos = 0;
  return true;
}

}  // namespace QvPipeLib
