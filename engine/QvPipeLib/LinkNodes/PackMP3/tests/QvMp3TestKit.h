// Helpers of the MP3 engine tests: WAV and MP3 fixtures made at test time (python3 and lame), the engine
// run over memory in each direction, and the two nodes run through a memory pipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvmp3test {

using Bytes = std::vector<uint8_t>;

// A folder of fixtures made once per test program, removed at exit.
const std::string& FixtureDir();
// A WAV of seconds at rate Hz (channels 1 or 2) of tones and noise, made by python3; its path.
std::string ToneWav(int rate, int channels, double seconds);
// The speech WAV of the forensics samples (empty when not installed).
std::string SpeechWav();
// lame with the given options over a WAV; empty when lame fails or is missing.
Bytes Lame(const std::string& options, const std::string& wav);
// Whether a program is on PATH.
bool Have(const std::string& tool);
Bytes ReadFile(const std::string& path);

struct Result {
  bool ok = false;
  int code = 0;   // engine code of the last failure
  int level = 0;  // its level (1 warning)
  Bytes out;
};
// The engine over memory: size is the declared input size (-2: the exact size).
Result Encode(const Bytes& mp3, long long size = -2);
Result Validate(const Bytes& mp3, long long size = -2);
Result Decode(const Bytes& packed, long long bound = 0);

// Offsets of the MPEG-1 Layer III frames of a file, from its first frame header on (a simple walk).
std::vector<size_t> FrameOffsets(const Bytes& mp3);
// A base fixture: 3 s of stereo tones at 128 kbit/s.
const Bytes& BaseMp3();

// The nodes through a memory pipe: the pipe code of the failure (0 on success) and the output.
int PackNode(const Bytes& mp3, bool validate, Bytes* out, long long size = -2);
int UnpackNode(const Bytes& packed, Bytes* out, long long bound = 0);

}  // namespace qvmp3test
