// The loop that runs a stepped codec core inside a link node: shared by the LZMA, xz, bzip2 and
// Zstandard nodes (header only).
//
// Input comes from the node's input cursor without copying (ReadQueue/ReadSkip), output goes straight
// into the free room of the output cursor's buffer (WriteQueue/WriteSkip); a full output buffer is
// handed downstream. Once the input has ended the core is stepped with finish set until it says it has
// ended. A core that neither ends nor progresses at the end of the input is a fault of the stream
// (7006), never a hang. With flushPerInput the output is handed on after each input buffer, so the
// next node works while this one still reads.
#pragma once

#include <cstddef>

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvCoreStep.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

// step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish) -> QvCoreStep.
template <class StepFn>
void QvRunCoreLoop(QvBufStream& in, QvBufStream& out, StepFn step, bool flushPerInput = false) {
  unsigned char* ip = nullptr;
  unsigned long avail = 0;
  bool inputEnded = false;
  for (;;) {
    if (avail == 0 && !inputEnded) {
      if (flushPerInput) out.Flush();
      avail = in.ReadQueue(ip, QvBufStream::kAll, 0);
      if (avail == 0) inputEnded = true;
    }
    QvPipeBuffer* held = out.GetPipeBuffer();
    unsigned long want = QvBufStream::kAll;
    if (held != nullptr && held->Room() > 0 && held->Room() < want) want = static_cast<unsigned long>(held->Room());
    unsigned char* op = nullptr;
    unsigned long room = out.WriteQueue(op, want, 1);
    QvCoreStep s = step(ip, avail, op, room, inputEnded);
    if (s.consumed > 0) {
      in.ReadSkip(static_cast<unsigned long>(s.consumed));
      ip += s.consumed;
      avail -= static_cast<unsigned long>(s.consumed);
    }
    if (s.produced > 0) out.WriteSkip(static_cast<unsigned long>(s.produced));
    if (s.ended) return;
    if (inputEnded && s.consumed == 0 && s.produced == 0) throw QvLib::QvSevereError(7006);
  }
}

}  // namespace QvPipeLib
