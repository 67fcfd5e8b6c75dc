// The MP3 engine test helpers; see QvMp3TestKit.h.
#include "QvMp3TestKit.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"
#include "testsupport/QvTestFiles.h"

namespace qvmp3test {

// Makes WAV and MP3 fixtures on disk by running python3 and lame, and runs the engine or a node
// over bytes in memory. ToneWav feeds Lame, and both return a file that already exists under its
// final name. Encode, Validate and Decode share RunEngine, which collects the outcome in a Result,
// while PackNode and UnpackNode turn a thrown QvError into its ID.
const std::string& FixtureDir() {
  // shared by the test programs of one build (ctest runs each test in a process of its own); every
  // fixture is written under a temporary name and renamed, so parallel tests never see half a file
  static const std::string dir = [] {
    std::string d = std::string(QV_BINARY_DIR) + "/packmp3-fixtures";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

namespace {
// std::rand gives every unseeded process the same sequence, so the process id is what keeps
// parallel tests apart; the random part separates names within one process.
std::string Unique() { return std::to_string(getpid()) + "-" + std::to_string(std::rand()); }
}  // namespace

bool Have(const std::string& tool) { return qvtest::Have(tool); }

Bytes ReadFile(const std::string& path) { return qvtest::ReadAll<Bytes>(path); }

std::string ToneWav(int rate, int channels, double seconds) {
  std::string path = FixtureDir() + "/tone-" + std::to_string(rate) + "-" + std::to_string(channels) + "-" +
                     std::to_string(static_cast<int>(seconds * 1000)) + ".wav";
  // The name holds only the arguments (3.0 s of stereo at 44100 Hz is tone-44100-2-3000.wav), so
  // after a change to the script the old files must be deleted to take effect.
  if (std::filesystem::exists(path)) return path;
  const std::string tmp = path + ".tmp" + Unique();
  // The fixed seed makes the noise repeatable. One quarter second in five is scaled down to 0.02:
  // in a 3 s file those starting at 1.0 s and 2.25 s, which gives sharp changes of level. The
  // rename comes last, so a script that fails midway leaves nothing under the final name.
  std::string script =
      "import wave,math,random,struct\n"
      "r=" + std::to_string(rate) + ";c=" + std::to_string(channels) + ";n=int(r*" + std::to_string(seconds) + ")\n"
      "random.seed(7)\n"
      "w=wave.open('" + tmp + "','wb');w.setnchannels(c);w.setsampwidth(2);w.setframerate(r)\n"
      "b=bytearray()\n"
      "for i in range(n):\n"
      "  t=i/r;env=0.5+0.5*math.sin(t*1.3)\n"
      "  for k in range(c):\n"
      "    v=env*(0.3*math.sin(2*math.pi*(220+k*3)*t)+0.2*math.sin(2*math.pi*(660+40*math.sin(t))*t)"
      "+0.1*math.sin(2*math.pi*3520*t))+random.uniform(-0.05,0.05)\n"
      "    if (i//(r//4))%5==4: v*=0.02\n"
      "    b+=struct.pack('<h',max(-32767,min(32767,int(v*20000))))\n"
      "w.writeframes(bytes(b));w.close()\n"
      "import os;os.rename('" + tmp + "','" + path + "')\n";
  std::string py = FixtureDir() + "/mkwav-" + Unique() + ".py";
  qvtest::WriteAll(py, script);
  qvtest::Run("python3 " + py);
  std::filesystem::remove(py);
  return path;
}

std::string SpeechWav() {
  const char* p = "/usr/share/forensics-samples/original-files/audio1/debian.wav";
  return std::filesystem::exists(p) ? p : std::string();
}

Bytes Lame(const std::string& options, const std::string& wav) {
  // The key covers the options and the path of the WAV, not its content: a WAV with other samples
  // needs another name, or the old MP3 comes back.
  std::string out = FixtureDir() + "/lame-" + std::to_string(std::hash<std::string>{}(options + "|" + wav)) + ".mp3";
  if (!std::filesystem::exists(out)) {
    std::string tmp = out + ".tmp" + Unique();
    if (qvtest::Run("lame --quiet " + options + " '" + wav + "' '" + tmp + "'") != 0) return {};
    std::filesystem::rename(tmp, out);
  }
  return ReadFile(out);
}

std::vector<size_t> FrameOffsets(const Bytes& mp3) {
  static const int kRates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kHz[3] = {44100, 48000, 32000};
  std::vector<size_t> out;
  size_t i = 0;
  while (i + 4 <= mp3.size() && !(mp3[i] == 0xFF && (mp3[i + 1] & 0xFE) == 0xFA)) i++;
  // From the first match on, the walk hops by computed frame length and ends at the first position
  // without a header, so frames behind a gap are not listed. The last frame listed may be cut
  // short, as just its four header bytes must be present.
  while (i + 4 <= mp3.size() && mp3[i] == 0xFF && (mp3[i + 1] & 0xFE) == 0xFA) {
    int br = mp3[i + 2] >> 4, sr = (mp3[i + 2] >> 2) & 3;
    // Index 0 is free format, whose length the header does not give; 15 and sample rate 3 are
    // reserved and would read past the tables.
    if (br == 0 || br == 15 || sr == 3) break;
    out.push_back(i);
    // At 128 kbit/s and 44100 Hz this is 18432000 / 44100 = 417 bytes, rounded down, or 418 with
    // the padding bit set.
    i += 144 * kRates[br] * 1000 / kHz[sr] + ((mp3[i + 2] >> 1) & 1);
  }
  return out;
}

const Bytes& BaseMp3() {
  static const Bytes mp3 = Lame("-b 128", ToneWav(44100, 2, 3.0));
  return mp3;
}

namespace {
template <class Fn>
Result RunEngine(const Bytes& in, long long declared, Fn&& fn) {
  qvmp3::memstream src(in.data(), in.size(), declared);
  qvmp3::memstream dst;
  qvmp3::packmp3 engine(&src, &dst);
  Result r;
  r.ok = fn(engine);
  // Read after success too: a warning leaves ok true and shows only in the code and level.
  r.code = engine.last_error().code;
  r.level = engine.last_error().level;
  r.out = dst.data();
  return r;
}
}  // namespace

Result Encode(const Bytes& mp3, long long size) {
  return RunEngine(mp3, size, [](qvmp3::packmp3& e) { return e.encode(); });
}
Result Validate(const Bytes& mp3, long long size) {
  return RunEngine(mp3, size, [](qvmp3::packmp3& e) { return e.validate(); });
}
Result Decode(const Bytes& packed, long long bound) {
  return RunEngine(packed, -1, [bound](qvmp3::packmp3& e) {
    e.set_bound(bound);
    return e.decode();
  });
}

int PackNode(const Bytes& mp3, bool validate, Bytes* out, long long size) {
  // The node takes a real byte count, so -2 is replaced here; other values pass unchanged, which
  // lets a test declare a wrong size.
  QvPipeLib::QvPackMP3 node(validate, size == -2 ? static_cast<long long>(mp3.size()) : size);
  try {
    *out = QvPipeLib::QvRunMemoryPipe({&node}, mp3);
  } catch (const QvLib::QvError& e) {
    // The assignment was not reached, so *out still holds what the caller had in it.
    return e.GetID();
  }
  return 0;
}

int UnpackNode(const Bytes& packed, Bytes* out, long long bound) {
  QvPipeLib::QvUnpackMP3 node(bound);
  try {
    *out = QvPipeLib::QvRunMemoryPipe({&node}, packed);
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

}  // namespace qvmp3test
