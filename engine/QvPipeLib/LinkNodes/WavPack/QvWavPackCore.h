// Lossless WAV compression with libwavpack, keeping every non-audio byte as wrapper data.
//
// Pack reads the RIFF header and the chunks up to "data" (QvWaveHeaderList), adds them to the WavPack
// stream as the leading wrapper, packs the samples (1 to 4 bytes, integer or float, converted to 32-bit
// values), and adds every byte after the samples as the trailing wrapper, so that QvWavUnpackCore gives
// back the identical file. A file that is not accepted fails with 7016 (the Zip format then chooses
// another method); with validate set, Pack only reads the headers.
//
// Where the data chunk promises more samples than the file holds, the frames present are packed and
// the bytes of a last, partial frame travel in the trailing wrapper, so no byte is lost.
//
// Codes: not an accepted WAV file 7016; no block align, or the audio ending before its first frame
// 7015; the library refusing wrapper, samples or flush 7011.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/WavPack/QvWavIo.h"

namespace QvPipeLib {

class QvWavPackCore {
 public:
  // fileSize: the WAV file's exact size. Answers normally when done (or, with validate, when the
  // file is accepted); failures throw.
  static void Pack(QvWavReader& in, QvWavWriter& out, int64_t fileSize, bool validate);
};

// Decompression: the leading wrapper, the samples, the trailing wrapper.
// Codes: the stream cannot be opened 7010; no wrapper 7015; block check failures 7010; a block cut
// short 7006.
class QvWavUnpackCore {
 public:
  static void Unpack(QvWavReader& in, QvWavWriter& out, int64_t compressedLength);
};

}  // namespace QvPipeLib
