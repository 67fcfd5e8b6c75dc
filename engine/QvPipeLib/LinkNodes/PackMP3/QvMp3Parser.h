// The frame reader and writer of the MP3 engine: finds the first frame behind a leading tag, parses
// MPEG-1 Layer III headers and side information (checking the CRC of protected frames), sizes tags, and
// for the decoder builds frame records from the per-file values and writes a frame's header, CRC and
// side information back.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Frame.h"

namespace qvmp3 {

class mp3 {
 public:
  // Size of the tag that starts at data (n bytes available), or 0.
  static int get_id3_size(const unsigned char* data, int n);
  // Offset of the first frame, or -1.
  static int seek_firstframe(const unsigned char* data, int n);
  // A new frame record, or null when data holds no usable frame; throws code 3 (CRC) or 4 (regions).
  static mp3Frame* read_frame(const unsigned char* data, int n);
  static uint16_t calc_layer3_crc(const unsigned char* header, const unsigned char* sideinfo, int sidelen);
  // Region boundaries of a granule from its counts (long blocks) or block type (switched windows).
  static void set_regions(granuleInfo& g, int samplerate);
  // A frame record filled from frameinfo (decoder); fill_frame fills one in place.
  static mp3Frame* build_frame(const unsigned char* fi);
  static void fill_frame(mp3Frame* f, const unsigned char* fi);
  // The header, CRC and side information of a frame; answers their length (at most 38 bytes).
  static int build_fixed(const mp3Frame* f, unsigned char* out);
  static void discard_frame(mp3Frame* f);
};

}  // namespace qvmp3
