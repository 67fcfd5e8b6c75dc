// The MPEG audio tables; see QvMp3Tables.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

namespace qvmp3 {

namespace {
// kbit/s by [MPEG-1 0 / MPEG-2 1][layer bits 1 (III), 2 (II), 3 (I)][index]
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
    {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}},
};
// Hz by version bits (0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1) and index
constexpr int kSamplerates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// The CRC of a single byte, highest bit first: entry 1 shifts up to 0x8000 and the eighth step
// leaves 0x8005.
constexpr uint16_t crc_entry(int i) {
  uint16_t c = static_cast<uint16_t>(i << 8);
  for (int k = 0; k < 8; k++) c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x8005 : (c << 1));
  return c;
}
struct CrcTable {
  uint16_t v[256];
  constexpr CrcTable() : v() {
    for (int i = 0; i < 256; i++) v[i] = crc_entry(i);
  }
};
constexpr CrcTable crc_table;
}  // namespace

// Band i runs from entry i up to, but not including, entry i + 1. Rows follow the sample-rate
// index: 44100, 48000, 32000 Hz.
const int16_t mp3_bandwidth_bounds[3][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
};
// Lines are counted within one of the three short windows, so rows end at 192, a third of 576.
const int16_t mp3_bandwidth_bounds_short[3][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
};
const unsigned char slength_table[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
                                            {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};

int frame_size_table(int version, int layer, int samplerate, int bitrate) {
  if (version < 0 || version > 3 || layer < 0 || layer > 3 || samplerate < 0 || samplerate > 3 || bitrate < 0 ||
      bitrate > 15)
    return 0;
  if (bitrate == 15) return -1;
  // These checks must come before the lookups: layer bits 0 would index below the table, and
  // version 1 has sample rates of 0, which would divide by zero.
  if (version == 1 || layer == 0 || samplerate == 3 || bitrate == 0) return 0;
  // Layer bits run backwards (1 is Layer III), matching the table's order. MPEG-1 Layer III at 128
  // kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417, rounded down.
  int br = kBitrates[version == 3 ? 0 : 1][layer - 1][bitrate] * 1000;
  int sr = kSamplerates[version][samplerate];
  return layer == 3 ? 48 * br / sr : 144 * br / sr;
}

int mp3_frame_size_table(int samplerate, int bitrate) { return frame_size_table(3, 1, samplerate, bitrate); }
int mp3_bitrate(int index) { return index >= 0 && index < 15 ? kBitrates[0][0][index] : 0; }
int mp3_samplerate(int index) { return index >= 0 && index < 3 ? kSamplerates[3][index] : 0; }

int mp3_bandwidth_conv(int samplerate, int line) {
  const int16_t* b = mp3_bandwidth_bounds[samplerate];
  int band = 0;
  while (band < 21 && b[band + 1] <= line) band++;
  return band;
}

// Answers the lowest index whose frame is strictly longer than n, or 15 if none is. At 44100 Hz,
// 400 bytes give index 9 (417 bytes), but 417 bytes give index 10 (522).
int mp3_bitrate_pred(int samplerate, int n) {
  if (n <= 0) return 0;
  for (int k = 1; k <= 14; k++)
    if (mp3_frame_size_table(samplerate, k) > n) return k;
  return 15;
}

// The state carries over between calls, so data may be fed in pieces in order; n of 0 leaves crc
// unchanged.
uint16_t crc16_update(uint16_t crc, const unsigned char* data, int n) {
  for (int i = 0; i < n; i++) crc = static_cast<uint16_t>((crc << 8) ^ crc_table.v[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace qvmp3
