// Helpers shared by the JPEG recompression tests (see QvJzipTestKit.h).
#include "QvJzipTestKit.h"

#include <cmath>
#include <random>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

namespace QvJzipTest {

using namespace QvCodecTest;

Bytes MakePnm(int w, int h, bool grey, uint32_t seed) {
  std::string head = std::string(grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(head.begin(), head.end());
  std::mt19937 rng(seed);
  // One seed gives one image for a given standard library: the standard fixes mt19937, but not how
  // the distribution draws from it.
  std::uniform_int_distribution<int> noise(-6, 6);
  int channels = grey ? 1 : 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        double v = 128 + 70 * std::sin(x * (0.013 + 0.004 * c) + y * 0.021) + 40 * std::cos(y * 0.05 - x * 0.007 * c);
        if (((x / 37) + (y / 23)) % 5 == 0) v += 35;  // edges
        int px = static_cast<int>(v) + noise(rng);
        // The sum can reach 128 + 70 + 40 + 35 + 6 = 279, which without the clamp would wrap to a
        // dark pixel.
        b.push_back(static_cast<uint8_t>(px < 0 ? 0 : (px > 255 ? 255 : px)));
      }
    }
  }
  return b;
}

Bytes Cjpeg(int w, int h, bool grey, const std::string& options, uint32_t seed) {
  if (!HaveTool("cjpeg")) return {};
  TempDir dir;
  WriteFile(dir / "in.pnm", MakePnm(w, h, grey, seed));
  // The options go to the shell unquoted, so that one string can hold several switches; a path
  // inside them must be quoted by the caller.
  if (Shell("cjpeg " + options + " -outfile " + Quote(dir / "out.jpg") + " " + Quote(dir / "in.pnm") + " 2>/dev/null") != 0)
    return {};
  return ReadFile(dir / "out.jpg");
}

Bytes Pack(const Bytes& jpeg) {
  QvPipeLib::QvJzip enc(false);
  return QvPipeLib::QvRunMemoryPipe({&enc}, jpeg);
}

Bytes Unpack(const Bytes& packed, bool metadataOnly) {
  QvPipeLib::QvJunzip dec(metadataOnly);
  return QvPipeLib::QvRunMemoryPipe({&dec}, packed);
}

namespace {
// Runs f and turns a thrown QvError into its id; other exceptions pass through to the test.
template <class F>
int ErrorOf(F f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}
}  // namespace

int ValidateError(const Bytes& jpeg) {
  return ErrorOf([&] {
    QvPipeLib::QvJzip enc(true);
    Bytes out = QvPipeLib::QvRunMemoryPipe({&enc}, jpeg);
    if (!out.empty()) throw QvLib::QvSevereError(-1);  // a validate run writes nothing
  });
}
int PackError(const Bytes& jpeg) { return ErrorOf([&] { Pack(jpeg); }); }
int UnpackError(const Bytes& packed, bool metadataOnly) { return ErrorOf([&] { Unpack(packed, metadataOnly); }); }

size_t FirstScanStart(const Bytes& j) {
  for (size_t i = 0; i + 3 < j.size(); ++i) {
    // The length is big-endian and counts its own two bytes but not the marker: an SOS at 600 with
    // length 12 puts the scan data at 614.
    if (j[i] == 0xFF && j[i + 1] == 0xDA) return i + 2 + (static_cast<size_t>(j[i + 2]) << 8 | j[i + 3]);
    // Jumps over whole segments, so that an FF DA inside a payload is not taken for the scan; with
    // the loop's own step this moves by 2 plus the length. SOI and restart markers have no length
    // field and are passed byte by byte.
    if (j[i] == 0xFF && j[i + 1] >= 0xC0 && j[i + 1] != 0xD8 && j[i + 1] != 0xFF && !(j[i + 1] >= 0xD0 && j[i + 1] <= 0xD7))
      i += 1 + (static_cast<size_t>(j[i + 2]) << 8 | j[i + 3]);
  }
  return 0;
}

}  // namespace QvJzipTest

#include "QvPipeLib/LinkNodes/Jzip/QvJpeg.h"
#include "QvPipeLib/LinkNodes/Jzip/QvMIO.h"

namespace QvJzipTest {

Bytes MakeOwnJpeg(int precision, const std::vector<std::vector<int16_t>>& blocks, int restart) {
  Bytes h = {0xFF, 0xD8};
  auto seg = [&](uint8_t marker, const Bytes& body) {
    h.push_back(0xFF);
    h.push_back(marker);
    h.push_back(static_cast<uint8_t>((body.size() + 2) >> 8));
    h.push_back(static_cast<uint8_t>(body.size() + 2));
    h.insert(h.end(), body.begin(), body.end());
  };
  Bytes dqt = {0x00};
  dqt.insert(dqt.end(), 64, 1);
  seg(0xDB, dqt);
  // Baseline SOF0 allows only 8-bit samples, so 12-bit files need the extended SOF1.
  seg(precision == 12 ? 0xC1 : 0xC0, {static_cast<uint8_t>(precision), 0, 16, 0, 16, 1, 1, 0x11, 0});
  // DC: the 16 sizes as 4-bit codes. AC: EOB, ZRL and every run/size as 8-bit codes.
  Bytes dht = {0x00, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int s = 0; s < 16; ++s) dht.push_back(static_cast<uint8_t>(s));
  // The 242 codes are EOB, ZRL and 16 runs times 15 sizes.
  Bytes ac = {0x10, 0, 0, 0, 0, 0, 0, 0, 242, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF0};
  for (int r = 0; r < 16; ++r)
    for (int s = 1; s < 16; ++s) ac.push_back(static_cast<uint8_t>(r << 4 | s));
  dht.insert(dht.end(), ac.begin(), ac.end());
  seg(0xC4, dht);
  if (restart > 0) seg(0xDD, {static_cast<uint8_t>(restart >> 8), static_cast<uint8_t>(restart)});
  seg(0xDA, {1, 1, 0x00, 0, 63, 0});

  QvPipeLib::QvMIO in(false);
  Bytes src = h;
  for (const auto& b : blocks)
    for (int16_t v : b) {
      // Coefficients follow the header high byte first: -7 is 0xFFF9 as uint16_t and gives FF F9.
      src.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
      src.push_back(static_cast<uint8_t>(v));
    }
  // Must come before the copy, as Data() has no room until Fill has sized the buffer.
  in.Fill(static_cast<int64_t>(src.size()));
  std::copy(src.begin(), src.end(), in.Data());
  QvPipeLib::QvMIO out(true);
  QvPipeLib::QvJpeg j(&in, &out);
  // The steps share both streams and must run in this order; the first that fails ends the chain
  // and the result is empty.
  if (j.ParseMarker(0) != 0 || j.ParseMetadata(QvPipeLib::QvJpeg::kSos) != 0 || j.EncodeScan() != 0 || j.Flush() != 0)
    return {};
  Bytes file(out.Data(), out.Data() + out.Size());
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

std::vector<Segment> Segments(const Bytes& j) {
  std::vector<Segment> out;
  size_t i = 2;
  while (i + 4 <= j.size() && j[i] == 0xFF) {
    size_t len = static_cast<size_t>(j[i + 2]) << 8 | j[i + 3];
    out.push_back({j[i + 1], i, len + 2});
    // Entropy-coded data with no length field follows SOS, so the walk cannot go on past it.
    if (j[i + 1] == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

}  // namespace QvJzipTest
