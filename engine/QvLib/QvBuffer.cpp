// The growable byte block (see QvBuffer.h).
#include "QvLib/QvBuffer.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string.h>
#include <utility>

#include "QvLib/QvHooks.h"
#include "QvLib/QvMalloc.h"

namespace QvLib {

namespace {
// Manages one heap block with separate used and allocated sizes. Resizing and number storing go
// through Reserve, which replaces the block only when it is too small, and then set the used
// length that the getters and index checks rely on. Shrinking only lowers that length, so old
// bytes stay in the block until overwritten, wiped or freed.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvBuffer";
}

QvBuffer::QvBuffer() : m_alloc(QvMalloc), m_free(QvFree) {}

QvBuffer::QvBuffer(unsigned long n) : m_alloc(QvMalloc), m_free(QvFree) {
  m_data = static_cast<unsigned char*>(m_alloc(n));
  if (m_data == nullptr) throw std::bad_alloc();
  m_used = m_capacity = n;
}

QvBuffer::QvBuffer(const QvBuffer& other) : m_alloc(QvMalloc), m_free(QvFree) {
  if (other.m_data != nullptr) {
    m_data = static_cast<unsigned char*>(m_alloc(other.m_capacity));
    if (m_data == nullptr) throw std::bad_alloc();
    // The whole capacity is copied, including bytes past the used length, so the copy can grow as
    // far without reallocating.
    std::memcpy(m_data, other.m_data, other.m_capacity);
  }
  m_used = other.m_used;
  m_capacity = other.m_data != nullptr ? other.m_capacity : 0;
}

QvBuffer& QvBuffer::operator=(const QvBuffer& other) {
  if (this == &other) return *this;
  unsigned char* block = nullptr;
  // The new block is allocated and filled before the old one is freed, so a failed allocation
  // throws with this buffer unchanged.
  if (other.m_data != nullptr) {
    block = static_cast<unsigned char*>(m_alloc(other.m_capacity));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, other.m_data, other.m_capacity);
  }
  m_used = other.m_used;
  m_capacity = other.m_data != nullptr ? other.m_capacity : 0;
  if (m_data != nullptr) m_free(m_data);
  m_data = block;
  return *this;
}

QvBuffer::~QvBuffer() {
  if (m_data != nullptr) m_free(m_data);
}

void QvBuffer::Swap(QvBuffer& other) {
  // The function pointers are not swapped; every constructor sets the same pair, so either object
  // can free either block.
  std::swap(m_data, other.m_data);
  std::swap(m_used, other.m_used);
  std::swap(m_capacity, other.m_capacity);
}

unsigned char* QvBuffer::At(unsigned long i) {
  if (i >= m_used) throw std::out_of_range("QvBuffer::At()");
  return m_data + i;
}

const unsigned char* QvBuffer::At(unsigned long i) const {
  if (i >= m_used) throw std::out_of_range("QvBuffer::At()");
  return m_data + i;
}

wchar_t* QvBuffer::WchAt(unsigned long i) {
  // The division drops a partial last character: with 4-byte characters, 10 used bytes allow
  // indexes 0 and 1.
  if (i >= m_used / sizeof(wchar_t)) throw std::out_of_range("QvBuffer::WchAt()");
  return reinterpret_cast<wchar_t*>(m_data) + i;
}

const wchar_t* QvBuffer::WchAt(unsigned long i) const {
  if (i >= m_used / sizeof(wchar_t)) throw std::out_of_range("QvBuffer::WchAt()");
  return reinterpret_cast<const wchar_t*>(m_data) + i;
}

void QvBuffer::SetTo(char c) {
  if (m_data != nullptr) std::memset(m_data, static_cast<unsigned char>(c), m_used);
}

void QvBuffer::WchSetTo(wchar_t c) {
  if (m_data == nullptr) return;
  auto* w = reinterpret_cast<wchar_t*>(m_data);
  for (uint64_t i = 0; i < m_used / sizeof(wchar_t); ++i) w[i] = c;
}

void QvBuffer::Wipe() {
  // Covers the capacity, not just the used length, so bytes left behind by a shrink are cleared
  // too.
  if (m_data != nullptr) explicit_bzero(m_data, m_capacity);
}

bool QvBuffer::Reserve(unsigned long n, bool keep) {
  if (m_capacity >= n) return true;
  auto* block = static_cast<unsigned char*>(m_alloc(n));
  // On failure the old block and both lengths are still intact.
  if (block == nullptr) return false;
  if (keep && m_data != nullptr) std::memcpy(block, m_data, m_used < n ? m_used : n);
  if (m_data != nullptr) m_free(m_data);
  m_data = block;
  m_capacity = n;
  return true;
}

bool QvBuffer::Resize(unsigned long n, DataStatus status) {
  // An unknown status is reported, then handled as "don't care", so the resize still goes ahead.
  if (status != kQvDataKeep && status != kQvDataZero && status != kQvDataDontCare) {
    _qvlib_assert(kUnit, 206);
    status = kQvDataDontCare;
  }
  if (!Reserve(n, status == kQvDataKeep)) return false;
  m_used = n;
  // Zeroes all n bytes, not just the added ones. The test for 0 matters because the block may
  // still be null then.
  if (status == kQvDataZero && n != 0) std::memset(m_data, 0, n);
  return true;
}

bool QvBuffer::TerminateString(unsigned int n) {
  // The terminator must fall inside the used length, so this never grows the buffer. Index 3 in 10
  // used bytes leaves 4 used.
  if (n >= m_used) return false;
  m_data[n] = 0;
  m_used = uint64_t(n) + 1;
  return true;
}

bool QvBuffer::TerminateUnicodeString(unsigned int i) {
  if (i >= m_used / sizeof(wchar_t)) return false;
  reinterpret_cast<wchar_t*>(m_data)[i] = 0;
  m_used = (uint64_t(i) + 1) * sizeof(wchar_t);
  return true;
}

// Looks for the terminator only within the used length; a miss is reported and the buffer is left
// alone.
void QvBuffer::VALIDATE_STRING() const {
  if (m_data == nullptr || std::memchr(m_data, 0, m_used) == nullptr) _qvlib_assert(kUnit, 806);
}

void QvBuffer::VALIDATE_WSTRING() const {
  const auto* w = reinterpret_cast<const wchar_t*>(m_data);
  uint64_t n = m_data != nullptr ? m_used / sizeof(wchar_t) : 0;
  for (uint64_t i = 0; i < n; ++i)
    if (w[i] == 0) return;
  _qvlib_assert(kUnit, 800);
}

bool QvBuffer::SetLittleEndian(uint64_t v, unsigned n) {
  if (!Reserve(n, false)) return false;
  // Set exactly, even when more was in use, because the getters accept only an exact length.
  m_used = n;
  for (unsigned i = 0; i < n; ++i) m_data[i] = static_cast<unsigned char>(v >> (8 * i));
  return true;
}

bool QvBuffer::GetLittleEndian(uint64_t& v, unsigned n) const {
  // An 8-byte value is therefore not readable as a 4-byte one, and v stays untouched on failure.
  if (m_used != n || m_data == nullptr) return false;
  v = 0;
  for (unsigned i = 0; i < n; ++i) v |= uint64_t(m_data[i]) << (8 * i);
  return true;
}

bool QvBuffer::SetFromInt32(int v) { return SetLittleEndian(static_cast<uint32_t>(v), 4); }
bool QvBuffer::SetFromDWord(unsigned int v) { return SetLittleEndian(v, 4); }
bool QvBuffer::SetFromInt64(long long v) { return SetLittleEndian(static_cast<uint64_t>(v), 8); }

bool QvBuffer::SetBufferContents(const void* src, unsigned long n) {
  // Growing does not keep the old contents. When n is shorter, the tail stays: 2 bytes copied over
  // 8 leave bytes 2 to 7 as they were.
  if (m_used < n) {
    if (!Reserve(n, false)) return false;
    m_used = n;
  }
  // A null source copies nothing, though the used length may already have grown.
  if (n != 0 && src != nullptr) std::memmove(m_data, src, n);
  return true;
}

bool QvBuffer::GetInt32(int& v) const {
  uint64_t x;
  if (!GetLittleEndian(x, 4)) return false;
  // Narrowing to 32 bits first restores the sign: four FF bytes read back as -1.
  v = static_cast<int>(static_cast<uint32_t>(x));
  return true;
}

bool QvBuffer::GetDWord(unsigned int& v) const {
  uint64_t x;
  if (!GetLittleEndian(x, 4)) return false;
  v = static_cast<unsigned int>(x);
  return true;
}

bool QvBuffer::GetInt64(long long& v) const {
  uint64_t x;
  if (!GetLittleEndian(x, 8)) return false;
  v = static_cast<long long>(x);
  return true;
}

// v is set either way; the result tells whether it came from the buffer.
bool QvBuffer::GetInt32OrDefaultValue(int& v, int def) const {
  if (GetInt32(v)) return true;
  v = def;
  return false;
}

bool QvBuffer::GetDWordOrDefaultValue(unsigned int& v, unsigned int def) const {
  if (GetDWord(v)) return true;
  v = def;
  return false;
}

bool QvBuffer::GetInt64OrDefaultValue(long long& v, long long def) const {
  if (GetInt64(v)) return true;
  v = def;
  return false;
}

}  // namespace QvLib
