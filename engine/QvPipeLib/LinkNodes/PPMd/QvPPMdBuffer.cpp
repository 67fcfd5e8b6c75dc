// Span-to-vector adapters over the PPMd model.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdBuffer.h"

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

namespace {

// Answers -1 once the input is used up, which tells the model to finish. Output is appended to the
// caller's vector, which must outlive this object.
class SpanEncodeIo final : public QvPPMdEncodeIo {
 public:
  SpanEncodeIo(std::span<const uint8_t> in, std::vector<uint8_t>& out) : in_(in), out_(out) {}
  int GetCharToEncode() override { return pos_ < in_.size() ? in_[pos_++] : -1; }
  void PutEncodedChar(int c) override { out_.push_back(static_cast<uint8_t>(c)); }

 private:
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  std::vector<uint8_t>& out_;
};

// Reading past the input throws instead of answering -1, since coded data has its own end marker.
// The output limit is checked before each byte is stored, so out never grows beyond maxOut.
class SpanDecodeIo final : public QvPPMdDecodeIo {
 public:
  SpanDecodeIo(std::span<const uint8_t> in, size_t pos, size_t maxOut) : in_(in), pos_(pos), maxOut_(maxOut) {}
  int GetCharToDecode() override {
    if (pos_ >= in_.size()) throw QvLib::QvSevereError(kPPMdErrEndOfData);
    return in_[pos_++];
  }
  void PutDecodedChar(int c) override {
    QvPPMdBadDataIf(out.size() >= maxOut_);
    out.push_back(static_cast<uint8_t>(c));
  }
  size_t Pos() const { return pos_; }
  std::vector<uint8_t> out;

 private:
  std::span<const uint8_t> in_;
  size_t pos_;
  size_t maxOut_;
};

}  // namespace

std::vector<uint8_t> QvPPMdCompressBuffer(std::span<const uint8_t> in, unsigned memMiB, unsigned order,
                                          MR_METHOD method) {
  std::vector<uint8_t> out(2);
  // The header constructor writes its two bytes at once, so the pointer into out is no longer
  // needed when reserve moves the storage.
  QvPPMdHeader header(static_cast<int>(memMiB), static_cast<int>(order), method, reinterpret_cast<char*>(out.data()));
  out.reserve(in.size() / 3 + 64);
  QvSubAlloc alloc(header.Memory());
  SpanEncodeIo io(in, out);
  // Order, method and heap size come from the header object, which clamps them, so the coded data
  // matches what the header says.
  QvPPMdMod model(static_cast<int>(header.Order()), header.Method(), io, alloc);
  model.EncodeFile();
  return out;
}

std::vector<uint8_t> QvPPMdDecompressBuffer(std::span<const uint8_t> in, size_t maxOut, size_t* consumed) {
  if (in.size() < 2) throw QvLib::QvSevereError(kPPMdErrEndOfData);
  QvPPMdHeader header(reinterpret_cast<const char*>(in.data()));
  QvSubAlloc alloc(header.Memory());
  SpanDecodeIo io(in, 2, maxOut);
  QvPPMdMod model(static_cast<int>(header.Order()), header.Method(), io, alloc);
  model.DecodeFile();
  // Includes the two header bytes; left untouched when decoding throws.
  if (consumed != nullptr) *consumed = io.Pos();
  // A member of a local object is not moved implicitly, so without std::move the output would be
  // copied.
  return std::move(io.out);
}

}  // namespace QvPipeLib
