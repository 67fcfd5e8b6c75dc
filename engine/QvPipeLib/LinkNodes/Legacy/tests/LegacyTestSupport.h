// Helpers of the legacy decoder tests: the bit writer the tests' own encoders build streams with
// (least significant bit first, as all four formats pack their codes).
#pragma once

#include <cstdint>
#include <vector>

namespace legacytest {

class BitWriter {
 public:
  void Put(uint32_t v, int n) {
    for (int i = 0; i < n; i++) PutBit((v >> i) & 1);
  }
  void PutBit(uint32_t b) {
    acc_ |= b << n_;
    if (++n_ == 8) Flush();
  }
  // Pads to the next byte with zero bits.
  void Align() {
    if (n_ != 0) Flush();
  }
  std::vector<uint8_t> Done() {
    Align();
    return out_;
  }

 private:
  void Flush() {
    out_.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    n_ = 0;
  }
  std::vector<uint8_t> out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

}  // namespace legacytest
