// Helpers shared by the codec tests: temporary folders, running the peer tools, sample data, and a
// driver that feeds a stepped codec core in chosen piece sizes, so that every core is tested across
// input and output boundaries the way the pipe cuts its buffers.
#pragma once

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace QvCodecTest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a shell command; returns its exit status (-1 when it could not run).
int Shell(const std::string& command);
// Whether a program is on the PATH.
bool HaveTool(const std::string& name);
// Quotes a string for the shell.
std::string Quote(const std::string& s);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);

// Sample data: text-like (compressible), random (incompressible), and machine code (an ELF binary of
// the system, repeated to the size) for the branch filters.
Bytes TextData(size_t size, uint32_t seed = 1);
Bytes RandomData(size_t size, uint32_t seed = 1);
Bytes CodeData(size_t size);

// What one step of a core did.
struct Step {
  size_t consumed;
  size_t produced;
  bool ended;
};

// Feeds `input` to a core in pieces of at most inPiece bytes with output room of outPiece bytes per
// call; finish is set once the last input piece is offered. Stops when the core says it ended or
// when, at the end of the input, a step makes no progress (*stalled set). *left gets the input bytes
// the core did not take.
template <class StepFn>
Bytes Drive(const Bytes& input, size_t inPiece, size_t outPiece, StepFn step, size_t* left = nullptr,
            bool* stalled = nullptr) {
  Bytes out;
  Bytes room(outPiece);
  size_t pos = 0;
  if (stalled != nullptr) *stalled = false;
  for (;;) {
    size_t avail = input.size() - pos < inPiece ? input.size() - pos : inPiece;
    bool finish = pos + avail == input.size();
    Step s = step(input.data() + pos, avail, room.data(), room.size(), finish);
    pos += s.consumed;
    out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(s.produced));
    if (s.ended) break;
    if (finish && s.consumed == 0 && s.produced == 0) {
      if (stalled != nullptr) *stalled = true;
      break;
    }
  }
  if (left != nullptr) *left = input.size() - pos;
  return out;
}

// Whether one step's result says the core ended: its ended flag, or for the liblzma cores a return of
// LZMA_STREAM_END.
template <class R>
bool Ended(const R& r) {
  if constexpr (requires { r.ended; }) {
    return r.ended;
  } else {
    return r.ret == LZMA_STREAM_END;
  }
}

// Drive over a core's own Step.
template <class Core>
Bytes DriveCore(Core& core, const Bytes& input, size_t inPiece, size_t outPiece, size_t* left = nullptr,
                bool* stalled = nullptr) {
  return Drive(
      input, inPiece, outPiece,
      [&](const uint8_t* i, size_t n, uint8_t* o, size_t c, bool f) {
        auto r = core.Step(i, n, o, c, f);
        return Step{r.consumed, r.produced, Ended(r)};
      },
      left, stalled);
}

// DriveCore for a decoder, which ends within its input: throws when it stalls there.
template <class Core>
Bytes DecodeWith(Core& core, const Bytes& input, size_t inPiece, size_t outPiece, size_t* left = nullptr) {
  bool stalled = false;
  Bytes out = DriveCore(core, input, inPiece, outPiece, left, &stalled);
  if (stalled) throw std::runtime_error("decoder stalled");
  return out;
}

// The thrown pipe failure's id of a callable, 0 when it returns normally, -1 for anything else.
template <class Fn>
int FailureOf(Fn fn);

}  // namespace QvCodecTest

#include "QvLib/QvError.h"

template <class Fn>
int QvCodecTest::FailureOf(Fn fn) {
  try {
    fn();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  } catch (...) {
    return -1;
  }
  return 0;
}
