// The MP3 engine's own byte stream and failure record. The engine reads its input and writes its output
// only through `qvmp3::iostream` (the pipe node implements it over its buffer cursors; tests and fuzz
// targets use the memory stream below); every failure inside the engine is thrown as an `errorinfo`.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace qvmp3 {

// Engine codes; the nodes map them to pipe codes (see QvMp3ErrorCodes.h).
struct errorinfo {
  int code = 0;
  int level = 0;  // 2 error, 1 warning, 0 none
};

class iostream {
 public:
  virtual ~iostream() = default;
  // Items moved (bytes / size).
  virtual int read(void* buffer, int size, int count) = 0;
  virtual int write(const void* buffer, int size, int count) = 0;
  virtual int rewind() = 0;
  virtual bool chkeof() = 0;
  virtual bool chkerr() = 0;
  virtual void clrerr() = 0;
  // The byte count the input is known to hold (negative: not known).
  virtual long long getsize() { return -1; }
};

// A stream over memory: reads a given buffer, or collects what is written (or drops it when discard is
// set, as the validate run does).
class memstream : public iostream {
 public:
  memstream() = default;
  memstream(const uint8_t* data, size_t size, long long declared = -2)
      : in_(data), insize_(size), declared_(declared == -2 ? static_cast<long long>(size) : declared) {}
  void set_discard(bool d) { discard_ = d; }

  int read(void* buffer, int size, int count) override {
    if (size <= 0 || count <= 0) return 0;
    size_t want = static_cast<size_t>(size) * static_cast<size_t>(count);
    size_t left = insize_ - pos_;
    size_t n = want < left ? want : left;
    if (n > 0) std::memcpy(buffer, in_ + pos_, n);
    pos_ += n;
    if (n < want) eof_ = true;
    return static_cast<int>(n / static_cast<size_t>(size));
  }
  int write(const void* buffer, int size, int count) override {
    if (size <= 0 || count <= 0) return 0;
    size_t n = static_cast<size_t>(size) * static_cast<size_t>(count);
    written_ += n;
    if (!discard_) {
      const uint8_t* p = static_cast<const uint8_t*>(buffer);
      out_.insert(out_.end(), p, p + n);
    }
    return count;
  }
  int rewind() override { return 0; }
  bool chkeof() override { return eof_; }
  bool chkerr() override { return false; }
  void clrerr() override { eof_ = false; }
  long long getsize() override { return declared_; }

  const std::vector<uint8_t>& data() const { return out_; }
  size_t written() const { return written_; }

 private:
  const uint8_t* in_ = nullptr;
  size_t insize_ = 0, pos_ = 0;
  long long declared_ = -1;
  bool eof_ = false, discard_ = false;
  std::vector<uint8_t> out_;
  size_t written_ = 0;
};

}  // namespace qvmp3
