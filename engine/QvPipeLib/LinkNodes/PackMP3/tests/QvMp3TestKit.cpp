// The MP3 engine test helpers; see QvMp3TestKit.h.
#include "QvMp3TestKit.h"

#include <cstdlib>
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

const std::string& FixtureDir() {
  static qvtest::TempDir dir("qvmp3-");
  return dir.path();
}

bool Have(const std::string& tool) { return qvtest::Have(tool); }

Bytes ReadFile(const std::string& path) { return qvtest::ReadAll<Bytes>(path); }

std::string ToneWav(int rate, int channels, double seconds) {
  std::string path = FixtureDir() + "/tone-" + std::to_string(rate) + "-" + std::to_string(channels) + "-" +
                     std::to_string(static_cast<int>(seconds * 1000)) + ".wav";
  if (std::filesystem::exists(path)) return path;
  std::string script =
      "import wave,math,random,struct\n"
      "r=" + std::to_string(rate) + ";c=" + std::to_string(channels) + ";n=int(r*" + std::to_string(seconds) + ")\n"
      "random.seed(7)\n"
      "w=wave.open('" + path + "','wb');w.setnchannels(c);w.setsampwidth(2);w.setframerate(r)\n"
      "b=bytearray()\n"
      "for i in range(n):\n"
      "  t=i/r;env=0.5+0.5*math.sin(t*1.3)\n"
      "  for k in range(c):\n"
      "    v=env*(0.3*math.sin(2*math.pi*(220+k*3)*t)+0.2*math.sin(2*math.pi*(660+40*math.sin(t))*t)"
      "+0.1*math.sin(2*math.pi*3520*t))+random.uniform(-0.05,0.05)\n"
      "    if (i//(r//4))%5==4: v*=0.02\n"
      "    b+=struct.pack('<h',max(-32767,min(32767,int(v*20000))))\n"
      "w.writeframes(bytes(b));w.close()\n";
  std::string py = FixtureDir() + "/mkwav.py";
  qvtest::WriteAll(py, script);
  qvtest::Run("python3 " + py);
  return path;
}

std::string SpeechWav() {
  const char* p = "/usr/share/forensics-samples/original-files/audio1/debian.wav";
  return std::filesystem::exists(p) ? p : std::string();
}

Bytes Lame(const std::string& options, const std::string& wav) {
  static int counter = 0;
  std::string out = FixtureDir() + "/lame-" + std::to_string(++counter) + ".mp3";
  if (qvtest::Run("lame --quiet " + options + " '" + wav + "' '" + out + "'") != 0) return {};
  return ReadFile(out);
}

namespace {
template <class Fn>
Result RunEngine(const Bytes& in, long long declared, Fn&& fn) {
  qvmp3::memstream src(in.data(), in.size(), declared);
  qvmp3::memstream dst;
  qvmp3::packmp3 engine(&src, &dst);
  Result r;
  r.ok = fn(engine);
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
  QvPipeLib::QvPackMP3 node(validate, size == -2 ? static_cast<long long>(mp3.size()) : size);
  try {
    *out = QvPipeLib::QvRunMemoryPipe({&node}, mp3);
  } catch (const QvLib::QvError& e) {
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
