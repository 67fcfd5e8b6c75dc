// QvBuffer: the engine's owned, growable block of bytes.
//
// It keeps a used length apart from its capacity and grows only when asked for more than the capacity,
// then to exactly the size asked (never more, never smaller); otherwise the block is reused and only
// the used length changes. Numbers are stored in a fixed layout, least significant byte first, and the
// typed getters succeed only when the used length is exactly the stored form's size. Index errors throw
// std::out_of_range; exhausted memory ends in the out-of-memory hook and std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvLib {

// The contents rule of Resize.
enum DataStatus : int32_t {
  kQvDataKeep = 0,      // keep the bytes
  kQvDataZero = 1,      // every byte reads as zero afterwards
  kQvDataDontCare = 2,  // contents undefined
};

class QvBuffer {
 public:
  using AllocFunction = void* (*)(unsigned long);
  using FreeFunction = void (*)(void*);

  QvBuffer();
  // A block of n bytes, used length and capacity n, contents undefined.
  explicit QvBuffer(unsigned long n);
  QvBuffer(const QvBuffer& other);
  QvBuffer& operator=(const QvBuffer& other);
  ~QvBuffer();
  void Swap(QvBuffer& other);

  // Byte i / wide character i (byte 4i); throw std::out_of_range beyond the used length.
  unsigned char* At(unsigned long i);
  const unsigned char* At(unsigned long i) const;
  wchar_t* WchAt(unsigned long i);
  const wchar_t* WchAt(unsigned long i) const;

  unsigned char* Data() { return m_data; }
  const unsigned char* Data() const { return m_data; }
  uint64_t Size() const { return m_used; }
  uint64_t Capacity() const { return m_capacity; }

  void SetTo(char c);
  void WchSetTo(wchar_t c);
  // Zeroes every byte of the block in a way the compiler cannot drop (for keys and passwords).
  void Wipe();

  // Makes the used length n (see DataStatus); false only when an allocation answered null.
  bool Resize(unsigned long n, DataStatus status);
  bool TerminateString(unsigned int n);
  bool TerminateUnicodeString(unsigned int i);
  void VALIDATE_STRING() const;
  void VALIDATE_WSTRING() const;

  bool SetFromInt32(int v);
  bool SetFromDWord(unsigned int v);
  bool SetFromInt64(long long v);
  // Copies n bytes to the start; grows the used length to n when it is shorter, else keeps it.
  bool SetBufferContents(const void* src, unsigned long n);

  bool GetInt32(int& v) const;
  bool GetDWord(unsigned int& v) const;
  bool GetInt64(long long& v) const;
  // The stored value under the same test (true), otherwise the default (false).
  bool GetInt32OrDefaultValue(int& v, int def) const;
  bool GetDWordOrDefaultValue(unsigned int& v, unsigned int def) const;
  bool GetInt64OrDefaultValue(long long& v, long long def) const;

 private:
  bool Reserve(unsigned long n, bool keep);  // makes capacity >= n; used length unchanged
  bool SetLittleEndian(uint64_t v, unsigned n);
  bool GetLittleEndian(uint64_t& v, unsigned n) const;

  AllocFunction m_alloc;
  FreeFunction m_free;
  unsigned char* m_data = nullptr;
  uint64_t m_used = 0;
  uint64_t m_capacity = 0;
};

}  // namespace QvLib
