// The byte source and sink the WAV reader and the WavPack cores work on, so that they run the same
// over a pipe's cursors and over memory.
//
// Read answers fewer bytes than asked only at the end of the input. Write takes all bytes or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QvPipeLib {

class QvWavReader {
 public:
  virtual ~QvWavReader() = default;
  virtual size_t Read(uint8_t* dest, size_t n) = 0;
};

class QvWavWriter {
 public:
  virtual ~QvWavWriter() = default;
  virtual void Write(const uint8_t* data, size_t n) = 0;
};

// Over a block of memory (tests, tools).
class QvWavMemoryReader : public QvWavReader {
 public:
  QvWavMemoryReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  size_t Read(uint8_t* dest, size_t n) override;

 private:
  const uint8_t* p_;
  size_t left_;
};

class QvWavMemoryWriter : public QvWavWriter {
 public:
  void Write(const uint8_t* data, size_t n) override { bytes.insert(bytes.end(), data, data + n); }
  std::vector<uint8_t> bytes;
};

}  // namespace QvPipeLib
