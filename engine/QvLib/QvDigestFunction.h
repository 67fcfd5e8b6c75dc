// The one interface through which the engine computes checksums and hashes.
//
// QvDigestFunction is concrete: by itself it is the digest of type 0, "none", whose updates do nothing.
// Each algorithm derives from it and keeps its running value in the QvDigestValue m_value; the CRCs can
// be read at any time, the hashes only after Final. The integer Update forms feed the value's bytes least
// significant first, exactly as if that byte sequence had been given to Update(const void*, n).
// One object is used by one thread at a time.
#pragma once

#include "QvLib/QvDigestValue.h"

namespace QvLib {

class QvDigestFunction {
 public:
  QvDigestFunction();
  virtual ~QvDigestFunction();

  virtual QvDigestType Type() const;
  virtual unsigned int Len() const;
  virtual void Reset();
  virtual void Final();
  // Same type as this class and equal first Len() bytes.
  virtual bool Compare(const QvDigestFunction& other) const;
  virtual bool Compare(const QvDigestValue& other) const;
  // The first Len() bytes at the pointer equal the value.
  virtual bool Compare(const void* bytes) const;
  // Copies type and all 32 value bytes out; true.
  virtual bool Get(QvDigestValue& out);
  // Copies Len() value bytes out; answers Len().
  virtual unsigned int Get(void* out) const;
  // Copies the record in when its type equals this object's type (true), else false and no change.
  virtual bool Set(const QvDigestValue& in);
  // Copies Len() bytes in; answers Len().
  virtual unsigned int Set(const void* in);
  virtual void Update(const void* data, unsigned long n);
  virtual void Update(unsigned char v);
  virtual void Update(unsigned int v);
  virtual void Update(unsigned long long v);

 protected:
  explicit QvDigestFunction(QvDigestType type);
  void FeedLittleEndian(unsigned long long v, int bytes);

  QvDigestValue m_value;
};

}  // namespace QvLib
