// The MP3 frame reader and writer; see QvMp3Parser.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"

#include <cstring>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3BitIO.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

namespace qvmp3 {

// Finds where MP3 frames begin, turns a frame's header and side info into an mp3Frame, and writes
// them back as bytes. Tags are measured first, and the search for a frame starts behind them.
// Reading and writing walk the same bit layout and share one CRC routine, so a change to the
// layout must be made on both sides. Frames are heap objects that belong to the caller until
// discard_frame. Main data is not decoded here; only its length is worked out.
int mp3::get_id3_size(const unsigned char* data, int n) {
  if (n <= 9) return 0;
  if (std::memcmp(data, "ID3", 3) == 0) {
    // The size is four 7-bit groups, high first, and leaves out the 10-byte header: bytes 0, 0, 2,
    // 1 give 10 + 2 * 128 + 1 = 267.
    long long size = 10 + static_cast<long long>(data[6]) * (1 << 21) + data[7] * (1 << 14) + data[8] * (1 << 7) + data[9];
    if (data[5] & 0x10) size += 10;
    if (size > n) return 0;
    // Under this flag each FF 00 pair found lengthens the tag by one byte, so the loop's bound
    // grows as it runs; a tag that would pass n counts as none.
    if (data[5] & 0x80) {
      for (long long i = 0; i < size - 1; i++) {
        if (data[i] == 0xFF && data[i + 1] == 0x00) {
          if (size >= n) return 0;
          size++;
          i++;
        }
      }
    }
    return static_cast<int>(size);
  }
  if (std::memcmp(data, "TAG", 3) == 0) return n < 128 ? 0 : 128;
  // Accepted only when the lyrics block and a closing 128-byte TAG fill the data exactly; 148 is
  // 11 bytes of opening mark, 9 of closing mark and 128 of TAG.
  if (std::memcmp(data, "LYRICS", 6) == 0) {
    if (n >= 148 && std::memcmp(data, "LYRICSBEGIN", 11) == 0 && std::memcmp(data + n - 128, "TAG", 3) == 0 &&
        std::memcmp(data + n - 137, "LYRICS", 6) == 0)
      return n;
    return 0;
  }
  // The tag's own length is not read: everything up to n counts as tag.
  if (std::memcmp(data, "APETAGEX", 8) == 0) return n;
  return 0;
}

namespace {
bool sync_at(const unsigned char* d) { return d[0] == 0xFF && d[1] >= 0xE0; }

// Length of the frame whose header is at d (padding included); 0 or less when it has none.
int chain_length(const unsigned char* d) {
  int version = (d[1] >> 3) & 3, layer = (d[1] >> 1) & 3, bitrate = d[2] >> 4, rate = (d[2] >> 2) & 3;
  int pad = (d[2] >> 1) & 1;
  int size = frame_size_table(version, layer, rate, bitrate);
  if (size <= 0) return size;
  return size + pad * (layer == 3 ? 4 : 1);
}
}  // namespace

// Returns the offset of the first header that four more follow in step, or -1. With 417-byte
// frames from offset 0, headers must also sit at 417, 834, 1251 and 1668, the last of them before
// n - 4, so a shorter stream finds nothing.
int mp3::seek_firstframe(const unsigned char* data, int n) {
  int s = get_id3_size(data, n);
  long long e = static_cast<long long>(s) + 65536;
  if (e > n - 4) e = n - 4;
  for (long long i = s; i < e; i++) {
    if (!sync_at(data + i)) continue;
    const unsigned char* h = data + i;
    int version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3, bitrate = h[2] >> 4, rate = (h[2] >> 2) & 3;
    // Reserved versions, layers and rates are passed over, and so are bitrate 0 (free format) and
    // 15, which give no frame length to step by.
    if (version == 1 || layer == 0 || bitrate < 1 || bitrate > 14 || rate == 3) continue;
    bool ok = true;
    long long off = i;
    for (int k = 0; k < 4 && ok; k++) {
      int len = chain_length(data + off);
      if (len <= 0) {
        ok = false;
        break;
      }
      off += len;
      if (off >= n - 4) {
        ok = false;
        break;
      }
      const unsigned char* q = data + off;
      int qbitrate = q[2] >> 4;
      // Bitrate may change from frame to frame, as in VBR files; version, layer, CRC bit, sample
      // rate and channel mode must stay the same.
      ok = sync_at(q) && ((q[1] >> 3) & 3) == version && ((q[1] >> 1) & 3) == layer && (q[1] & 1) == (h[1] & 1) &&
           ((q[2] >> 2) & 3) == rate && qbitrate >= 1 && qbitrate <= 14 && (q[3] >> 6) == (h[3] >> 6);
    }
    if (ok) return static_cast<int>(i);
  }
  return -1;
}

// Covers the last two header bytes and the side info, leaving out the CRC field that sits between
// them.
uint16_t mp3::calc_layer3_crc(const unsigned char* header, const unsigned char* sideinfo, int sidelen) {
  uint16_t crc = crc16_update(0xFFFF, header + 2, 2);
  return crc16_update(crc, sideinfo, sidelen);
}

void mp3::set_regions(granuleInfo& g, int samplerate) {
  const int16_t* bounds = mp3_bandwidth_bounds[samplerate];
  if (!g.window_switching_flag) {
    // The counts are stored one less than the bands they cover: counts 7 and 5 pick bounds 8 and
    // 14. The sum limit of 20 in read_frame keeps the index at 22 or below.
    g.region1_start = bounds[g.region0_count + 1];
    g.region2_start = bounds[g.region0_count + g.region1_count + 2];
  } else {
    // Windowed granules carry no region counts, so they are set here; region 2 starts where the
    // big values end and is thus empty, so its table is 0.
    g.region0_count = g.block_type == 2 ? 9 : 8;
    g.region1_count = 0;
    g.table_select[2] = 0;
    g.region1_start = static_cast<int16_t>(g.block_type == 2 ? 3 * mp3_bandwidth_bounds_short[samplerate][3] : bounds[8]);
    g.region2_start = static_cast<int16_t>(2 * g.big_values);
  }
  g.bv_end = static_cast<int16_t>(2 * g.big_values);
  // No region may start past the big values: big_values 10 puts the end at 20, and a start of 36
  // is pulled back to 20.
  if (g.region1_start > g.bv_end) g.region1_start = g.bv_end;
  if (g.region2_start > g.bv_end) g.region2_start = g.bv_end;
}

// Returns a new frame the caller must hand to discard_frame, or null when the header does not
// qualify or the data is too short; throws errorinfo on a CRC mismatch or bad region counts.
mp3Frame* mp3::read_frame(const unsigned char* data, int n) {
  if (n <= 20 || data[0] != 0xFF || (data[1] & 0xFA) != 0xFA) return nullptr;
  int bitrate = data[2] >> 4, rate = (data[2] >> 2) & 3;
  if (bitrate == 0 || bitrate == 15 || rate == 3) return nullptr;
  int chmode = data[3] >> 6;
  int nch = chmode == 3 ? 1 : 2;
  int crc = (data[1] & 1) ? 0 : 1;
  int sidelen = nch == 1 ? 17 : 32;
  int fixed = 4 + 2 * crc + sidelen;
  if (n < fixed) return nullptr;
  const unsigned char* side = data + 4 + 2 * crc;
  if (crc) {
    uint16_t want = static_cast<uint16_t>((data[4] << 8) | data[5]);
    if (calc_layer3_crc(data, side, sidelen) != want) throw errorinfo{kCrcMismatch, 2};
  }
  mp3Frame* f = new mp3Frame();
  f->version = (data[1] >> 3) & 3;
  f->layer = (data[1] >> 1) & 3;
  f->crc = static_cast<unsigned char>(crc);
  f->bits = static_cast<unsigned char>(bitrate);
  f->samples = static_cast<unsigned char>(rate);
  f->padding = (data[2] >> 1) & 1;
  f->privbit = data[2] & 1;
  f->chmode = static_cast<unsigned char>(chmode);
  f->stereo_ms = (data[3] >> 5) & 1;
  f->stereo_int = (data[3] >> 4) & 1;
  f->copyright = (data[3] >> 3) & 1;
  f->original = (data[3] >> 2) & 1;
  f->emphasis = data[3] & 3;
  f->nchannels = static_cast<unsigned char>(nch);
  f->frame_size = mp3_frame_size_table(rate, bitrate) + f->padding;
  f->fixed_size = fixed;

  abitreader bits(side, sidelen);
  f->main_data_begin = static_cast<int16_t>(bits.read(9));
  f->sideinfo_private = static_cast<unsigned char>(bits.read(nch == 1 ? 5 : 3));
  for (int ch = 0; ch < nch; ch++) f->granules[ch][0].scfsi = static_cast<unsigned char>(bits.read(4));
  bool invalid = false;
  try {
    for (int gr = 0; gr < 2; gr++) {
      for (int ch = 0; ch < nch; ch++) {
        granuleInfo& g = f->granules[ch][gr];
        g.part2_3_length = static_cast<int16_t>(bits.read(12));
        g.big_values = static_cast<int16_t>(bits.read(9));
        g.global_gain = static_cast<int16_t>(bits.read(8));
        g.scalefac_compress = static_cast<unsigned char>(bits.read(4));
        g.window_switching_flag = bits.read_bit();
        if (!g.window_switching_flag) {
          for (int i = 0; i < 3; i++) g.table_select[i] = static_cast<unsigned char>(bits.read(5));
          g.region0_count = static_cast<unsigned char>(bits.read(4));
          g.region1_count = static_cast<unsigned char>(bits.read(3));
          if (g.region0_count + g.region1_count > 20) throw errorinfo{kRegionCount, 2};
          g.block_type = 0;
          g.mixed_block_flag = 0;
        } else {
          // Both branches take 22 bits, so a granule is 59 bits and stereo side info is 9 + 3 + 8
          // + 4 * 59 = 256 bits, the 32 bytes of sidelen.
          g.block_type = static_cast<unsigned char>(bits.read(2));
          g.mixed_block_flag = bits.read_bit();
          for (int i = 0; i < 2; i++) g.table_select[i] = static_cast<unsigned char>(bits.read(5));
          for (int i = 0; i < 3; i++) g.subblock_gain[i] = static_cast<unsigned char>(bits.read(3));
        }
        g.preflag = bits.read_bit();
        g.scalefac_scale = bits.read_bit();
        g.count1table_select = bits.read_bit();
        set_regions(g, rate);
        // No main data bits, yet big values or scalefactors are announced: the frame is still
        // returned, but marked with n = -1.
        if (g.part2_3_length == 0 && (g.big_values != 0 || g.scalefac_compress != 0)) invalid = true;
        f->main_bits += g.part2_3_length;
      }
    }
  } catch (...) {
    delete f;
    throw;
  }
  f->n = invalid ? -1 : 0;
  f->main_size = (f->main_bits + 7) / 8;
  // Main data starts main_data_begin bytes back in earlier frames, which leaves more of this one
  // over: size 417, fixed 36, main 400 and begin 50 leave 31.
  f->aux_size = f->frame_size - f->fixed_size - f->main_size + f->main_data_begin;
  return f;
}

mp3Frame* mp3::build_frame(const unsigned char* fi) {
  mp3Frame* f = new mp3Frame();
  fill_frame(f, fi);
  return f;
}

// Gives both granules of each channel the same values. Lengths, global gain and table choices are
// not touched, so a reused frame keeps its old ones until the caller sets them.
void mp3::fill_frame(mp3Frame* f, const unsigned char* fi) {
  f->version = fi[FI_VERSION];
  f->layer = fi[FI_LAYER];
  f->samples = fi[FI_SAMPLERATE];
  f->bits = fi[FI_BITRATE];
  f->crc = fi[FI_CRC];
  f->padding = fi[FI_PADDING];
  f->privbit = fi[FI_PRIVATE];
  f->chmode = fi[FI_CHMODE];
  f->stereo_ms = fi[FI_MS];
  f->stereo_int = fi[FI_INTENSITY];
  f->copyright = fi[FI_COPYRIGHT];
  f->original = fi[FI_ORIGINAL];
  f->emphasis = fi[FI_EMPHASIS];
  f->sideinfo_private = fi[FI_SIPRIVATE];
  f->main_data_begin = 0;
  f->nchannels = f->chmode == 3 ? 1 : 2;
  f->fixed_size = 4 + 2 * f->crc + (f->nchannels == 1 ? 17 : 32);
  for (int ch = 0; ch < f->nchannels; ch++) {
    for (int gr = 0; gr < 2; gr++) {
      granuleInfo& g = f->granules[ch][gr];
      g.scfsi = gr == 0 ? fi[FI_SCFSI] : 0;
      g.window_switching_flag = fi[FI_WINSWITCH];
      g.mixed_block_flag = fi[FI_MIXED];
      g.block_type = 0;
      for (int i = 0; i < 3; i++) g.subblock_gain[i] = fi[FI_SBGAIN];
      g.preflag = fi[FI_PREFLAG];
      g.scalefac_scale = fi[FI_SFSCALE];
    }
  }
}

// Writes header, optional CRC and side info to out, which needs room for up to 38 bytes, and
// returns the count written. The masks keep an oversized value from spilling into the next field.
int mp3::build_fixed(const mp3Frame* f, unsigned char* out) {
  out[0] = 0xFF;
  out[1] = static_cast<unsigned char>(0xFA | (f->layer << 1) | (f->crc ? 0 : 1));
  out[2] = static_cast<unsigned char>((f->bits << 4) | ((f->samples & 3) << 2) | ((f->padding & 1) << 1) | (f->privbit & 1));
  out[3] = static_cast<unsigned char>(((f->chmode & 3) << 6) | ((f->stereo_ms & 1) << 5) | ((f->stereo_int & 1) << 4) |
                                      ((f->copyright & 1) << 3) | ((f->original & 1) << 2) | (f->emphasis & 3));
  int nch = f->nchannels;
  int sidelen = nch == 1 ? 17 : 32;
  abitwriter w(64);
  w.write(static_cast<unsigned>(f->main_data_begin) & 0x1FF, 9);
  w.write(f->sideinfo_private, nch == 1 ? 5 : 3);
  for (int ch = 0; ch < nch; ch++) w.write(f->granules[ch][0].scfsi & 0xF, 4);
  for (int gr = 0; gr < 2; gr++) {
    for (int ch = 0; ch < nch; ch++) {
      const granuleInfo& g = f->granules[ch][gr];
      w.write(static_cast<unsigned>(g.part2_3_length) & 0xFFF, 12);
      w.write(static_cast<unsigned>(g.big_values) & 0x1FF, 9);
      w.write(static_cast<unsigned>(g.global_gain) & 0xFF, 8);
      w.write(g.scalefac_compress & 0xF, 4);
      w.write(g.window_switching_flag & 1, 1);
      if (!(g.window_switching_flag & 1)) {
        for (int i = 0; i < 3; i++) w.write(g.table_select[i] & 0x1F, 5);
        w.write(g.region0_count & 0xF, 4);
        w.write(g.region1_count & 0x7, 3);
      } else {
        w.write(g.block_type & 3, 2);
        w.write(g.mixed_block_flag & 1, 1);
        for (int i = 0; i < 2; i++) w.write(g.table_select[i] & 0x1F, 5);
        for (int i = 0; i < 3; i++) w.write(g.subblock_gain[i] & 7, 3);
      }
      w.write(g.preflag & 1, 1);
      w.write(g.scalefac_scale & 1, 1);
      w.write(g.count1table_select & 1, 1);
    }
  }
  unsigned char* side = out + 4 + 2 * (f->crc ? 1 : 0);
  std::memcpy(side, w.peekptr(), static_cast<size_t>(sidelen));
  // Done last, because the CRC covers the finished header and side info bytes.
  if (f->crc) {
    uint16_t crc = calc_layer3_crc(out, side, sidelen);
    out[4] = static_cast<unsigned char>(crc >> 8);
    out[5] = static_cast<unsigned char>(crc);
  }
  return 4 + 2 * (f->crc ? 1 : 0) + sidelen;
}

void mp3::discard_frame(mp3Frame* f) { delete f; }

}  // namespace qvmp3
