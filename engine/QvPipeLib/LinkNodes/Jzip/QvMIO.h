// A growable memory stream for the JPEG parser: the encoder collects a metadata chunk in one (writer),
// the decoder parses a chunk from one (reader). A writer keeps counting past its limit without storing,
// so that an oversized chunk is measured and refused instead of held.
#pragma once

#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/Jzip/QvBIO.h"

namespace QvPipeLib {

class QvMIO : public QvBIO {
 public:
  explicit QvMIO(bool writer, int64_t limit = INT64_MAX) : QvBIO(writer), m_i64Limit(limit) {}

  int Get(void* p, int n) override;
  int Put(const void* p, int n) override;
  // Position 0; a writer also forgets what it held (the next chunk starts empty).
  int Rew() override;

  // The bytes held and their count (which may pass the limit for a writer; then only the first limit
  // bytes are held). Fill makes a reader hold n bytes to be written at Data(); false when memory fails.
  const uint8_t* Data() const { return m_Data.data(); }
  uint8_t* Data() { return m_Data.data(); }
  int64_t Size() const { return m_i64Size; }
  bool Fill(int64_t n);

 private:
  std::vector<uint8_t> m_Data;
  int64_t m_i64Size = 0;
  int64_t m_i64Pos = 0;
  int64_t m_i64Limit;
};

// A stream that holds nothing: reads answer n bytes without data, writes are counted and dropped.
class QvNIO : public QvBIO {
 public:
  explicit QvNIO(bool writer) : QvBIO(writer) {}
  int Get(void*, int n) override { return n; }
  int Put(const void*, int n) override { return n; }
  int Rew() override { return 0; }
};

}  // namespace QvPipeLib
