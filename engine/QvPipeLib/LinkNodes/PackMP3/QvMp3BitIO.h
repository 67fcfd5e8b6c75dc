// Bit and byte buffers of the MP3 engine. The frame parser reads headers and side information through
// `abitreader` and the decoder builds them back through `abitwriter` (most significant bit first, no
// stuffing); `abytereader` and `abytewriter` move whole bytes. Readers never fail at the end of their
// data: they answer 0 bits or bytes, set their end flag and count what was asked beyond the end, which is
// how the parser sees a cut frame. Writers grow in steps and hand their buffer over with getptr.
#pragma once

#include <cstdint>

namespace qvmp3 {

// realloc of at least one byte; std::bad_alloc when memory is exhausted.
void* frealloc(void* p, int size);

class abitreader {
 public:
  abitreader(const unsigned char* data, int size);
  unsigned int read(int nbits);
  unsigned char read_bit();
  unsigned char unpad(unsigned char fillbit);
  int getpos() const { return cbyte_; }
  int getbitp() const { return cbit_; }
  void setpos(int pbyte, int pbit);
  void rewind_bits(int nbits);
  bool eof() const { return eof_; }
  int overread() const { return overread_; }

 private:
  bool eof_ = false;
  int overread_ = 0;
  const unsigned char* data_;
  int lbyte_;
  int cbyte_ = 0;
  int cbit_ = 8;
};

class abitwriter {
 public:
  explicit abitwriter(int size);
  ~abitwriter();
  abitwriter(const abitwriter&) = delete;
  abitwriter& operator=(const abitwriter&) = delete;
  void write(unsigned int val, int nbits);
  void write_bit(unsigned char bit);
  void pad(unsigned char fillbit);
  unsigned char* getptr();
  const unsigned char* peekptr() const { return data_; }
  int getpos() const { return cbyte_; }
  int getbitp() const { return cbit_; }
  void set_fillbit(unsigned char b) { fillbit_ = b; }

 private:
  void grow();
  unsigned char* data_;
  int dsize_;
  int adds_ = 65536;
  int cbyte_ = 0;
  int cbit_ = 8;
  unsigned char fillbit_ = 1;
  bool fmem_ = true;
};

class abytereader {
 public:
  abytereader(const unsigned char* data, int size);
  int read(unsigned char* byte);
  int read_n(unsigned char* bytes, int n);
  void seek(int pos);
  int getsize() const { return lbyte_; }
  int getpos() const { return cbyte_; }
  bool eof() const { return eof_; }

 private:
  bool eof_ = false;
  const unsigned char* data_;
  int lbyte_;
  int cbyte_ = 0;
};

class abytewriter {
 public:
  explicit abytewriter(int size);
  ~abytewriter();
  abytewriter(const abytewriter&) = delete;
  abytewriter& operator=(const abytewriter&) = delete;
  void write(unsigned char byte);
  void write_n(const unsigned char* bytes, int n);
  unsigned char* getptr();
  unsigned char* peekptr() { return data_; }
  int getpos() const { return cbyte_; }
  void reset() { cbyte_ = 0; }

 private:
  unsigned char* data_;
  int dsize_;
  int adds_ = 65536;
  int cbyte_ = 0;
  bool fmem_ = true;
};

}  // namespace qvmp3
