// A streaming decoder of one Deflate (RFC 1951) or Deflate64 stream, independent of the pipe.
//
// Input arrives in pieces that the decoder pulls from a QvInflateInput when it needs more bits; output
// collects in a 1 MiB window that is handed to a QvInflateOutput each time it fills and once more at the
// end of the stream. The window belongs to one run: it is never read before this stream has written the
// byte, so a back-reference reaching before the stream's first output byte is bad data (7010).
//
// Speed comes from a 64-bit bit buffer refilled eight bytes at a time, two-level decode tables whose
// first level resolves nearly every code in one lookup, and match copies done with 8-byte word moves.
// The fast loop runs while the input piece and the window both have a safe margin; a careful slow path
// handles piece boundaries, window wrap and the end of the input byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateTables.h"

namespace QvPipeLib {

class QvInflateInput {
 public:
  virtual ~QvInflateInput() = default;
  // The next piece of compressed input; false at the end of the data.
  virtual bool Next(const uint8_t*& begin, const uint8_t*& end) = 0;
};

class QvInflateOutput {
 public:
  virtual ~QvInflateOutput() = default;
  virtual void Write(const uint8_t* data, size_t size) = 0;
};

class QvInflateCore {
 public:
  static constexpr uint32_t kWindowSize = 0x100000;

  explicit QvInflateCore(DeflateType type = kDeflate);
  ~QvInflateCore();
  QvInflateCore(const QvInflateCore&) = delete;
  QvInflateCore& operator=(const QvInflateCore&) = delete;

  void Reset(DeflateType type);

  // Decodes one stream up to the end of its final block. Throws QvSevereError 7010 on bad data and 7006
  // when the input ends first; before a failure leaves, the bytes decoded so far are handed out.
  void Run(QvInflateInput& input, QvInflateOutput& output);

  // Compressed bytes the stream occupied (a partly used last byte counts) and bytes produced.
  uint64_t BytesIn() const { return bytesIn_; }
  uint64_t BytesOut() const { return bytesOut_; }

 private:
  struct Table {
    std::vector<uint32_t> entries;
    unsigned bits = 0;  // first-level lookup bits, 0 for an empty code
  };
  enum class Kind { kLitLen, kDist, kCodeLen };
  void Build(Table& table, const uint8_t* lengths, unsigned count, unsigned wantBits, Kind kind,
             bool allowIncomplete);
  void BuildFixed();

  friend class QvInflateRun;
  bool deflate64_ = false;
  std::unique_ptr<uint8_t[]> window_;
  Table lit_, dist_, codeLen_;
  Table fixedLit_, fixedDist_;
  bool fixedBuilt_ = false;
  bool fixedFor64_ = false;
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

// Decodes a whole stream held in memory (tests, fuzzing, small members). Returns the output; the
// compressed size used is stored in *used when given.
std::vector<uint8_t> QvInflateBuffer(const uint8_t* data, size_t size, DeflateType type, uint64_t* used = nullptr);

}  // namespace QvPipeLib
