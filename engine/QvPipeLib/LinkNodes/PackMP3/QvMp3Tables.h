// Constant tables of the MPEG audio headers and of Layer III (ISO/IEC 11172-3 and 13818-3): bitrates,
// sample rates, frame lengths, scalefactor bands and lengths, and the CRC-16 of protected frames.
#pragma once

#include <cstdint>

namespace qvmp3 {

// Frame length in bytes without padding, by version bits, layer bits, sample-rate and bitrate index:
// 0 where something is reserved, -1 for bitrate index 15.
int frame_size_table(int version, int layer, int samplerate, int bitrate);
// The MPEG-1 Layer III frame length without padding.
int mp3_frame_size_table(int samplerate, int bitrate);
// MPEG-1 Layer III bitrate (kbit/s) and sample rate (Hz).
int mp3_bitrate(int index);
int mp3_samplerate(int index);
// Long-block band boundaries (23 each) and short-block ones (14 each) for sample-rate index 0 to 2.
extern const int16_t mp3_bandwidth_bounds[3][23];
extern const int16_t mp3_bandwidth_bounds_short[3][14];
// The long-block band (0 to 21) that holds a spectral line (0 to 576).
int mp3_bandwidth_conv(int samplerate, int line);
// The predicted bitrate index of a frame whose main data takes n bytes.
int mp3_bitrate_pred(int samplerate, int n);
// slen1 and slen2 of a scalefac_compress value.
extern const unsigned char slength_table[16][2];
// CRC-16 (polynomial 0x8005, initial 0xFFFF) over n bytes, continued from crc.
uint16_t crc16_update(uint16_t crc, const unsigned char* data, int n);
// The linbits value's bit length (0 for 0).
inline int pbitlen(unsigned int v) {
  int n = 0;
  while (v != 0) {
    n++;
    v >>= 1;
  }
  return n;
}

}  // namespace qvmp3
