// WavPack compression and decompression; see QvWavPackCore.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWavPackCore.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWaveHeaderList.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWaveRiffHeader.h"

namespace QvPipeLib {
namespace {

// Turns a WAV file into a WavPack stream and back through libwavpack, bridging the library's
// callbacks to the reader and writer interfaces. Pack checks the headers, hands them to the
// library as wrapper bytes, packs the samples in batches and adds whatever follows as more
// wrapper. Unpack writes the leading wrapper, the decoded samples and the trailing wrapper, in
// that order. An exception from the reader or writer is parked in the callback's struct, and the
// calling code looks there first when a library call has returned.
constexpr uint32_t kFrames = 65536;
// Samples a batch holds at most, so that a file of many channels cannot make the buffers huge.
constexpr size_t kMaxBatchSamples = size_t{1} << 21;

// Lowers the batch so that frames times channels stays within kMaxBatchSamples, but never below
// one frame. With 600 channels 2097152 / 600 gives 3495 frames; with 2 channels 1048576 would fit,
// so the 65536 asked for stand.
uint32_t BatchFrames(uint32_t frames, int channels) {
  const size_t fit = kMaxBatchSamples / static_cast<size_t>(channels < 1 ? 1 : channels);
  return static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(frames, fit)));
}

void FailIf(bool cond, int id) {
  if (cond) throw QvLib::QvSevereError(id);
}

// Closes the library context on the error paths too, since Pack and Unpack leave by exception.
struct ContextCloser {
  void operator()(WavpackContext* c) const { WavpackCloseFile(c); }
};
using Context = std::unique_ptr<WavpackContext, ContextCloser>;

// The block-output function: hands every block to the writer. A failure of the writer is kept and
// rethrown once the library call returns, never thrown through it.
struct BlockSink {
  QvWavWriter* out;
  std::exception_ptr failure;
  static int Write(void* id, void* data, int32_t count) {
    auto* self = static_cast<BlockSink*>(id);
    // After a failure further blocks are refused, so the first exception is the one that is kept.
    if (self->failure) return 0;
    try {
      self->out->Write(static_cast<const uint8_t*>(data), static_cast<size_t>(count));
      return 1;
    } catch (...) {
      self->failure = std::current_exception();
      return 0;
    }
  }
  // The writer's own exception goes first; 7011 is left for a refusal by the library itself.
  void Check(bool ok) {
    if (failure) std::rethrow_exception(failure);
    FailIf(!ok, 7011);
  }
};

// Turns one little-endian sample into a signed 32-bit value. One-byte WAV samples are unsigned, so
// 128 is taken off and byte 0 becomes -128. Float samples are 4 bytes wide and pass as their bit
// pattern.
int32_t Sample(const uint8_t* p, int width) {
  switch (width) {
    case 1:
      return static_cast<int32_t>(p[0]) - 128;
    case 2:
      return static_cast<int16_t>(p[0] | p[1] << 8);
    case 3:
      // The bytes go to the top of the word, so that the shift back by 8 spreads the sign: FF FF
      // FF gives -1 and 00 00 80 gives -8388608.
      return static_cast<int32_t>(static_cast<uint32_t>(p[0] << 8 | p[1] << 16 | p[2] << 24)) >> 8;
    default:
      return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
  }
}

}  // namespace

void QvWavPackCore::Pack(QvWavReader& in, QvWavWriter& out, int64_t fileSize, bool validate) {
  uint64_t count = 0;
  QvWaveRiffHeader riff;
  QvWaveHeaderList list;
  // The conditions read the input as they go, so their order is the file's order. The largest size
  // is 2^32 + 7, because the 32-bit RIFF size ends at 2^32 - 1 and leaves out the first 8 bytes of
  // the file.
  bool accepted = fileSize >= 0 && static_cast<uint64_t>(fileSize) <= (uint64_t{1} << 32) + 7 &&
                  riff.ReadFromStream(in, count) && riff.CheckForValidIDs() &&
                  static_cast<uint64_t>(fileSize) == uint64_t{riff.RiffSize()} + 8 &&
                  list.ReadFromStream(in, static_cast<uint64_t>(fileSize), count);
  FailIf(!accepted, 7016);
  if (validate) return;

  // Declared before the context and so destroyed after it, because the library holds its address
  // for the block callback.
  BlockSink sink{&out, nullptr};
  Context wpc(WavpackOpenFileOutput(&BlockSink::Write, &sink, nullptr));
  if (!wpc) throw std::bad_alloc();
  WavpackConfig config;
  std::memset(&config, 0, sizeof config);
  config.flags = 0x10000800;  // high quality, merged blocks

  std::vector<uint8_t> buffer(size_t{1} << 20);
  size_t n = riff.WriteToBuffer(buffer.data(), buffer.size());
  sink.Check(n != 0 && WavpackAddWrapper(wpc.get(), buffer.data(), static_cast<uint32_t>(n)));
  uint16_t blockAlign = 0;
  uint32_t dataSize = 0;
  FailIf(list.Headers().empty(), 7015);
  // Going through the chunks in file order makes the wrapper equal to the file's bytes up to the
  // first sample. The format chunk must have filled config before it is passed to the library
  // below.
  for (const auto& h : list.Headers()) {
    h->FillWavePackConfig(config, blockAlign);
    n = h->WriteToBuffer(buffer.data(), buffer.size());
    sink.Check(n != 0 && WavpackAddWrapper(wpc.get(), buffer.data(), static_cast<uint32_t>(n)));
    if (h->Id() == QvFourCC('d', 'a', 't', 'a')) dataSize = h->Size();
  }
  FailIf(blockAlign == 0, 7015);
  // The division drops an incomplete last frame: 10 bytes with a block align of 4 give 2 frames,
  // and the other 2 bytes are picked up by the loop that reads to the end.
  const int64_t totalFrames = dataSize / blockAlign;
  sink.Check(WavpackSetConfiguration64(wpc.get(), &config, totalFrames, nullptr));

  sink.Check(WavpackPackInit(wpc.get()));
  const int width = config.bytes_per_sample;
  const int channels = config.num_channels;
  FailIf(width < 1 || width > 4, 7015);
  const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  const uint32_t batch = BatchFrames(kFrames, channels);
  std::vector<uint8_t> raw(frameBytes * batch);
  std::vector<int32_t> samples(static_cast<size_t>(channels) * batch);
  std::vector<uint8_t> partial;  // the bytes of a last, incomplete frame
  int64_t remaining = totalFrames;
  while (remaining > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(remaining, batch)) * frameBytes;
    const size_t got = in.Read(raw.data(), want);
    FailIf(got == 0, 7015);
    const size_t frames = got / frameBytes;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) samples[i] = Sample(&raw[i * width], width);
    if (frames > 0) sink.Check(WavpackPackSamples(wpc.get(), samples.data(), static_cast<uint32_t>(frames)));
    // The input has ended early. The whole frames are already packed, and the bytes behind them
    // are kept: 4003 bytes of 4-byte frames give 1000 frames and 3 kept bytes.
    if (got < want) {
      partial.assign(raw.begin() + static_cast<std::ptrdiff_t>(frames * frameBytes),
                     raw.begin() + static_cast<std::ptrdiff_t>(got));
      break;
    }
    // Falls below zero after a smaller last batch, which the signed type and the test for > 0
    // allow.
    remaining -= batch;
  }
  // The samples must be flushed before trailing bytes are added, so that the library stores these
  // behind the audio. The flush at the end then writes them out.
  sink.Check(WavpackFlushSamples(wpc.get()));

  if (!partial.empty()) sink.Check(WavpackAddWrapper(wpc.get(), partial.data(), static_cast<uint32_t>(partial.size())));
  // Takes all that is left without parsing it, such as a pad byte or later chunks.
  for (;;) {
    const size_t got = in.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    sink.Check(WavpackAddWrapper(wpc.get(), buffer.data(), static_cast<uint32_t>(got)));
  }
  sink.Check(WavpackFlushSamples(wpc.get()));
}

// --- Decompression ---

namespace {

// The stream reader the library pulls the compressed data through. One byte can be pushed back.
struct StreamSource {
  QvWavReader* in;
  int64_t length;
  // Goes down again when a byte is pushed back, so GetPos answers the position as the library sees
  // it.
  int64_t delivered = 0;
  // -1 means empty, which keeps a pushed-back byte of 0 distinct.
  int pushed = -1;
  bool cut = false;  // a read that found some bytes but not all: the stream ends inside a block
  std::exception_ptr failure;

  static StreamSource* Self(void* id) { return static_cast<StreamSource*>(id); }
  static int32_t ReadBytes(void* id, void* data, int32_t count) {
    StreamSource* s = Self(id);
    if (count <= 0 || s->failure) return 0;
    auto* p = static_cast<uint8_t*>(data);
    size_t n = 0;
    if (s->pushed >= 0) {
      p[n++] = static_cast<uint8_t>(s->pushed);
      s->pushed = -1;
    }
    try {
      if (n < static_cast<size_t>(count)) n += s->in->Read(p + n, static_cast<size_t>(count) - n);
    } catch (...) {
      s->failure = std::current_exception();
    }
    // Finding nothing at all is an ordinary end between blocks and leaves cut unset.
    if (n > 0 && n < static_cast<size_t>(count)) s->cut = true;
    s->delivered += static_cast<int64_t>(n);
    return static_cast<int32_t>(n);
  }
  // The source is read forward only, so writing, seeking and truncating all answer failure.
  static int32_t WriteBytes(void*, void*, int32_t) { return 0; }
  static int64_t GetPos(void* id) { return Self(id)->delivered; }
  static int SetPosAbs(void*, int64_t) { return -1; }
  static int SetPosRel(void*, int64_t, int) { return -1; }
  static int PushBackByte(void* id, int c) {
    StreamSource* s = Self(id);
    if (s->pushed >= 0) return -1;
    s->pushed = c & 0xFF;
    --s->delivered;
    return c;
  }
  static int64_t GetLength(void* id) { return Self(id)->length; }
  static int CanSeek(void*) { return 0; }
  static int Truncate(void*) { return -1; }
  static int Close(void*) { return 0; }
};

// Writes the wrapper bytes gathered so far and frees them, so that the second call doesn't repeat
// the first. The trailing bytes are gathered only while the library reads past the samples, hence
// the call after the decoding loop.
void WriteWrapper(WavpackContext* wpc, QvWavWriter& out, bool required) {
  const uint32_t n = WavpackGetWrapperBytes(wpc);
  FailIf(required && n == 0, 7015);
  if (n > 0) out.Write(WavpackGetWrapperData(wpc), n);
  WavpackFreeWrapper(wpc);
}

}  // namespace

void QvWavUnpackCore::Unpack(QvWavReader& in, QvWavWriter& out, int64_t compressedLength) {
  StreamSource source;
  source.in = &in;
  source.length = compressedLength < 0 ? -1 : compressedLength;
  WavpackStreamReader64 reader = {&StreamSource::ReadBytes, &StreamSource::WriteBytes, &StreamSource::GetPos,
                                  &StreamSource::SetPosAbs, &StreamSource::SetPosRel,  &StreamSource::PushBackByte,
                                  &StreamSource::GetLength, &StreamSource::CanSeek,    &StreamSource::Truncate,
                                  &StreamSource::Close};
  char error[2048] = {};
  Context wpc(WavpackOpenFileInputEx64(&reader, &source, nullptr, error, OPEN_WRAPPER, 0));
  // A failed read can itself make the open fail, so its exception is looked at before 7010 is
  // thrown.
  if (source.failure) std::rethrow_exception(source.failure);
  FailIf(!wpc, 7010);
  WriteWrapper(wpc.get(), out, true);
  const int channels = WavpackGetNumChannels(wpc.get());
  const int width = WavpackGetBytesPerSample(wpc.get());
  FailIf(width < 1 || width > 4 || channels < 1, 7015);
  const uint32_t batch = BatchFrames(131072, channels);
  std::vector<int32_t> samples(static_cast<size_t>(channels) * batch);
  std::vector<uint8_t> bytes(samples.size() * static_cast<size_t>(width));
  for (;;) {
    const uint32_t frames = WavpackUnpackSamples(wpc.get(), samples.data(), batch);
    if (source.failure) std::rethrow_exception(source.failure);
    if (frames == 0) break;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    uint8_t* p = bytes.data();
    for (size_t i = 0; i < count; ++i) {
      // The reverse of Sample: for one-byte samples -128 becomes 0 and -1 becomes 127. Unsigned
      // arithmetic wraps, so the low bytes of negative values come out right.
      const uint32_t v = static_cast<uint32_t>(samples[i]) + (width == 1 ? 128u : 0u);
      for (int b = 0; b < width; ++b) *p++ = static_cast<uint8_t>(v >> (8 * b));
    }
    out.Write(bytes.data(), count * static_cast<size_t>(width));
  }
  // These checks run after the samples have been written, so output may already exist when they
  // throw. A stream that has block errors and is also cut short reports 7010.
  FailIf(WavpackGetNumErrors(wpc.get()) > 0, 7010);
  FailIf(source.cut, 7006);
  WriteWrapper(wpc.get(), out, false);
}

}  // namespace QvPipeLib
