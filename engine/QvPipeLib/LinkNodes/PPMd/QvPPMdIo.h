// The byte I/O the PPMd model calls on the node it serves, and the failures it raises.
//
// The model pulls input bytes and pushes output bytes one at a time; the encoder and decoder nodes (or
// the in-memory helpers used by tests and tools) implement these. QvPPMdBadDataIf is the one place the
// PPMd code rejects input: it throws the pipe's bad-data failure, 7010.
#pragma once

#include "QvLib/QvError.h"

namespace QvPipeLib {

// Restoration method of the model when its memory is exhausted.
enum MR_METHOD : int { MRM_RESTART = 0, MRM_CUT_OFF = 1, MRM_FREEZE = 2, MRM_FROZEN = 3 };

constexpr int kPPMdErrBadData = 7010;
constexpr int kPPMdErrEndOfData = 7006;
constexpr int kPPMdErrCompressor = 7011;

inline void QvPPMdBadDataIf(bool cond) {
  if (cond) throw QvLib::QvSevereError(kPPMdErrBadData);
}

class QvPPMdEncodeIo {
 public:
  virtual ~QvPPMdEncodeIo() = default;
  virtual int GetCharToEncode() = 0;  // 0..255, or -1 at the end of the input
  virtual void PutEncodedChar(int c) = 0;
};

class QvPPMdDecodeIo {
 public:
  virtual ~QvPPMdDecodeIo() = default;
  virtual int GetCharToDecode() = 0;  // 0..255; throws 7006 when the input has ended
  virtual void PutDecodedChar(int c) = 0;
};

}  // namespace QvPipeLib
