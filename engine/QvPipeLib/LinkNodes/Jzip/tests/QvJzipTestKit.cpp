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
  std::uniform_int_distribution<int> noise(-6, 6);
  int channels = grey ? 1 : 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        double v = 128 + 70 * std::sin(x * (0.013 + 0.004 * c) + y * 0.021) + 40 * std::cos(y * 0.05 - x * 0.007 * c);
        if (((x / 37) + (y / 23)) % 5 == 0) v += 35;  // edges
        int px = static_cast<int>(v) + noise(rng);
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
    if (j[i] == 0xFF && j[i + 1] == 0xDA) return i + 2 + (static_cast<size_t>(j[i + 2]) << 8 | j[i + 3]);
    if (j[i] == 0xFF && j[i + 1] >= 0xC0 && j[i + 1] != 0xD8 && j[i + 1] != 0xFF && !(j[i + 1] >= 0xD0 && j[i + 1] <= 0xD7))
      i += 1 + (static_cast<size_t>(j[i + 2]) << 8 | j[i + 3]);
  }
  return 0;
}

}  // namespace QvJzipTest
