// The records of one MP3 file in the engine: the per-file values (`globalinfo`, `frameinfo`), one
// `mp3Frame` per frame with its `granuleInfo` per channel and granule, and `datastorage`, which holds
// the frame list, the main-data stream of all frames and the bytes before the first and after the last
// frame. Frames and granules are linked so that the section coders can walk each channel in time order.
#pragma once

#include <cstdint>
#include <vector>

namespace qvmp3 {

struct globalinfo {
  int frames = 0;
  int channels = 0;
  int samplerate = 0;
  int bitrate = 0;
};

// frameinfo bytes
enum : int {
  FI_VERSION = 0, FI_LAYER, FI_SAMPLERATE, FI_BITRATE, FI_CRC, FI_PADDING, FI_PRIVATE, FI_CHMODE,
  FI_MS, FI_INTENSITY, FI_COPYRIGHT, FI_ORIGINAL, FI_EMPHASIS, FI_SIPRIVATE, FI_RESERVOIR, FI_SCFSI,
  FI_WINSWITCH, FI_MIXED, FI_PREFLAG, FI_SFSCALE, FI_SBGAIN, FI_UNUSED, FI_BTDIFFER, FI_COUNT
};
constexpr unsigned char kVaries = 255;

struct granuleInfo {
  int number = 0;
  unsigned char scfsi = 0;
  int16_t part2_3_length = 0;
  int16_t big_values = 0;
  int16_t global_gain = 0;
  unsigned char scalefac_compress = 0;
  unsigned char window_switching_flag = 0;
  unsigned char preflag = 0;
  unsigned char scalefac_scale = 0;
  unsigned char count1table_select = 0;
  unsigned char table_select[3] = {0, 0, 0};
  unsigned char region0_count = 0;
  unsigned char region1_count = 0;
  int16_t region1_start = 0;
  int16_t region2_start = 0;
  int16_t bv_end = 0;
  int16_t sv_end = 0;
  unsigned char block_type = 0;
  unsigned char mixed_block_flag = 0;
  unsigned char subblock_gain[3] = {0, 0, 0};
  granuleInfo* next = nullptr;
  granuleInfo* prev = nullptr;
};

struct mp3Frame {
  int n = 0;
  unsigned char version = 0, layer = 0, crc = 0, bits = 0, samples = 0, padding = 0, privbit = 0, stereo_ms = 0;
  unsigned char chmode = 0, stereo_int = 0, copyright = 0, original = 0, emphasis = 0;
  int16_t main_data_begin = 0;
  unsigned char sideinfo_private = 0;
  granuleInfo granules[2][2];  // [channel][granule]
  int frame_size = 0;
  int fixed_size = 0;
  int main_size = 0;
  int aux_size = 0;  // free bytes
  int main_index = 0;
  int main_bits = 0;
  unsigned char nchannels = 0;
  mp3Frame* next = nullptr;
  mp3Frame* prev = nullptr;
};

struct datastorage {
  mp3Frame* frame_data = nullptr;  // first frame
  mp3Frame* frame_last = nullptr;
  std::vector<unsigned char> main_data;
  std::vector<unsigned char> leading;
  std::vector<unsigned char> trailing;
  std::vector<unsigned char> unmute;
  int mute_count = 0;
};

}  // namespace qvmp3
