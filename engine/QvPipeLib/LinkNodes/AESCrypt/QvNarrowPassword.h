// The narrow form of a password: its UTF-8 bytes without a terminator, in a buffer of our own that is
// overwritten with zero bytes as soon as the keys are made (Wipe) and again when it is destroyed. The
// bytes never pass through a string body's cached rendition, so no other copy stays behind.
#pragma once

#include "QvLib/QvBuffer.h"

namespace QvLib {
class QvString;
}

namespace QvPipeLib {

class QvNarrowPassword {
 public:
  explicit QvNarrowPassword(const QvLib::QvString& password);
  ~QvNarrowPassword() { Wipe(); }
  QvNarrowPassword(const QvNarrowPassword&) = delete;
  QvNarrowPassword& operator=(const QvNarrowPassword&) = delete;

  bool HasValue() const { return m_hasValue; }
  const unsigned char* Data() const { return m_bytes.Data(); }
  unsigned int Size() const { return static_cast<unsigned int>(m_bytes.Size()); }
  void Wipe() { m_bytes.Wipe(); }

 private:
  QvLib::QvBuffer m_bytes;
  bool m_hasValue = false;
};

}  // namespace QvPipeLib
