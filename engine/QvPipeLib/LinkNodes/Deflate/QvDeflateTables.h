// Constant tables of the Deflate format (RFC 1951) and of its 64 KiB variant Deflate64, shared by the
// decoder and the encoder: length and distance bases with their extra-bit counts, and the order in
// which a dynamic block sends its code-length code lengths. Deflate64 differs only in length symbol 285
// (base 3 with 16 extra bits instead of 258 with none) and in using distance codes 30 and 31, which the
// decoder accepts in both variants.
#pragma once

#include <cstdint>

namespace QvPipeLib {

enum DeflateType : int { kDeflate = 0, kDeflate64 = 1 };

namespace QvDeflateFormat {

inline constexpr int kNumLitLenSymbols = 288;
inline constexpr int kNumDistSymbols = 32;
inline constexpr int kNumCodeLenSymbols = 19;
inline constexpr int kEndOfBlock = 256;
inline constexpr int kMaxCodeLen = 15;
inline constexpr int kMinMatch = 3;

// Length symbols 257..285 (index symbol - 257); entries 29 and 30 stand for the unused 286 and 287.
inline constexpr uint16_t kLenBase32[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLenExtra32[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kLenBase64[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
inline constexpr uint8_t kLenExtra64[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};

inline constexpr uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                           49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                           2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
inline constexpr uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                           7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

inline constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace QvDeflateFormat
}  // namespace QvPipeLib
