// The engine's failure codes and their pipe codes. Codes 0 to 25 are the engine's own; 26 says that a
// stream ended before the data it announced (the input of the encoder shorter or longer than its
// declared size, the packed stream read beyond the coder's lookahead).
#pragma once

namespace qvmp3 {

enum : int {
  kOk = 0,
  kOutOfMemory = 1,
  kTooLarge = 2,           // the input is over 2 GiB
  kCrcMismatch = 3,
  kRegionCount = 4,
  kEmpty = 5,              // empty input; packed stream cut inside its header or unmute data
  kBigValues = 6,
  kScalefactorLength = 7,
  kTableSelect = 8,
  kAncillaryPrediction = 9,
  kDamaged = 10,           // a packed stream that no encoder can have written
  kNoFrame = 11,
  kNotLayer3 = 12,
  kTooFewFrames = 13,
  kTrailingData = 14,
  kCrcVaries = 15,
  kIntensityVaries = 16,
  kEmphasisVaries = 17,
  kMixedBlocks = 18,
  kPrivateBit = 19,
  kCopyrightBit = 20,
  kOriginalBit = 21,
  kSidePrivateBits = 22,
  kVersion = 23,
  kHeaderRates = 24,
  kWriteError = 25,
  kTruncated = 26,
};

// The pipe code of an engine code (7030 for codes outside the table).
int PipeCodeOf(int code);

}  // namespace qvmp3
