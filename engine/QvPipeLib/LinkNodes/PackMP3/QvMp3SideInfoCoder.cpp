// The side-information sections of the packed MP3 stream (see QvMp3SectionCoder.h): leading and
// trailing bytes, padding bits, window switching and block types, global gains and the gain classes
// built from them, scalefac_compress, the region data (big_values, region counts, table selections),
// scfsi, preflag, scalefac_scale, subblock gains and the M/S bit. Flags that hold long runs of equal
// values (padding, window switching) are run-length coded.
#include <algorithm>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3SectionCoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

namespace qvmp3 {

namespace {
constexpr int kLimit = 511;
[[noreturn]] void damaged() { throw errorinfo{kDamaged, 2}; }
}  // namespace

// The frame chain is walked only here, so it must be complete before construction. The lists hold
// pointers into the records, and each frame adds granule 0 and then granule 1, so entry k belongs
// to frame k / 2. With one channel, the second list stays empty.
pmp::pmp(datastorage& ds, unsigned char* fi, globalinfo& gi, long long bound)
    : ds_(ds), fi_(fi), gi_(gi), bound_(bound) {
  for (mp3Frame* f = ds_.frame_data; f != nullptr; f = f->next) frames_.push_back(f);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    gch_[ch].reserve(frames_.size() * 2);
    for (mp3Frame* f : frames_) {
      gch_[ch].push_back(&f->granules[ch][0]);
      gch_[ch].push_back(&f->granules[ch][1]);
    }
  }
}

pmp::~pmp() = default;

// The order is part of the format, because later sections use earlier fields as context: gain
// classes need the gains, region data needs the window flags and block types, and scfsi needs
// scalefac_compress. The direction and coder are set first because cs and cb read them. A section
// whose frameinfo flag is clear takes no symbols, so both sides must hold the same frameinfo.
void pmp::code_sections(aricoder* coder, bool encode) {
  coder_ = coder;
  enc_ = encode;
  if (lead_ || trail_) code_id3();
  if (fi_[FI_PADDING]) code_padding();
  if (fi_[FI_WINSWITCH]) code_block_types();
  code_global_gain();
  build_context();
  code_slength();
  code_region_data();
  if (fi_[FI_SCFSI]) code_sharing();
  if (fi_[FI_PREFLAG]) code_flag_bits(0);
  if (fi_[FI_SFSCALE]) code_flag_bits(1);
  if (fi_[FI_SBGAIN]) code_subblock_gain();
  if (fi_[FI_MS]) code_stereo_ms();
  code_main_data();
}

// Run lengths of a 0/1 flag: lengths above the escape go as escape, 0, escape, 0, ...
void pmp::rl_code(model_s& m, std::vector<unsigned char*>& items, int escape) {
  // Lengths alternate between values, starting with 0, so no value is sent. With escape 31, a run
  // of 70 goes as 31, 0, 31, 0, 8: each zero is an empty run of the other value, which brings the
  // decoder back to the same one. A run of exactly 31 goes as a single 31.
  if (enc_) {
    auto emit = [&](int r) {
      while (r > escape) {
        m.encode(coder_, escape);
        m.shift_context(escape);
        m.encode(coder_, 0);
        m.shift_context(0);
        r -= escape;
      }
      m.encode(coder_, r);
      m.shift_context(r);
    };
    int cur = 0, run = 0;
    for (unsigned char* it : items) {
      int v = *it ? 1 : 0;
      if (v == cur) {
        run++;
      } else {
        // If the first flag is 1, this sends a length of 0 for the empty run of zeros that the
        // decoder expects first.
        emit(run);
        cur ^= 1;
        run = 1;
      }
    }
    // The last run is sent even when there are no items, matching the length that the decoder
    // reads before its loop.
    emit(run);
    return;
  }
  // The first length belongs to value 0 and is read without flipping cur; each later one flips it.
  int rem = m.decode(coder_);
  m.shift_context(rem);
  bool lastzero = rem == 0;
  int cur = 0;
  for (unsigned char* it : items) {
    // More than one length may be needed before an item can be filled, since a zero length only
    // flips the value. Refusing two zeros in a row also bounds this loop.
    while (rem == 0) {
      int r = m.decode(coder_);
      m.shift_context(r);
      // the encoder never sends two zero lengths in a row
      if (r == 0 && lastzero) damaged();
      lastzero = r == 0;
      rem = r;
      cur ^= 1;
    }
    *it = static_cast<unsigned char>(cur);
    rem--;
  }
}

void pmp::code_id3() {
  // Symbol 256 lies outside the byte range and ends a part, so no length is sent. One model serves
  // both parts, so the trailing bytes are coded with what the leading ones taught it.
  model_s m(257, 256, 0, kLimit);
  for (int part = 0; part < 2; part++) {
    bool present = part == 0 ? lead_ : trail_;
    if (!present) continue;
    std::vector<unsigned char>& data = part == 0 ? ds_.leading : ds_.trailing;
    if (enc_) {
      for (unsigned char b : data) m.encode(coder_, b);
      m.encode(coder_, 256);
    } else {
      data.clear();
      // Taken after the clear, so the count starts from the other part's size and the bound covers
      // both parts together.
      long long total = static_cast<long long>(ds_.leading.size()) + static_cast<long long>(ds_.trailing.size());
      for (;;) {
        int c = m.decode(coder_);
        if (c == 256) break;
        if (++total > bound_) damaged();
        data.push_back(static_cast<unsigned char>(c));
      }
    }
  }
}

void pmp::code_padding() {
  // Symbols 0 to 255 are run lengths, with 255 as the escape; the previous length is the context.
  model_s m(256, 256, 1, kLimit);
  std::vector<unsigned char*> items;
  items.reserve(frames_.size());
  for (mp3Frame* f : frames_) items.push_back(&f->padding);
  rl_code(m, items, 255);
}

void pmp::code_block_types() {
  model_s runs(32, 32, 1, kLimit);
  model_s types(4, 4, 1, kLimit);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    std::vector<granuleInfo*>& gs = gch_[ch];
    if (ch == 1 && !fi_[FI_BTDIFFER]) {
      if (enc_) break;  // channel 1 holds channel 0's values already
      // No symbols are sent for a channel that matches channel 0, so the decoder copies flags and
      // types from the granule at the same index.
      for (size_t k = 0; k < gs.size(); k++) {
        gs[k]->window_switching_flag = gch_[0][k]->window_switching_flag;
        gs[k]->block_type = gch_[0][k]->block_type;
      }
      break;
    }
    runs.shift_context(0);
    std::vector<unsigned char*> items;
    items.reserve(gs.size());
    for (granuleInfo* g : gs) items.push_back(&g->window_switching_flag);
    // All of the channel's flags are coded before any block type, because the type contexts below
    // look ahead to the next granule's flag, which the decoder must already have.
    rl_code(runs, items, 31);
    int last = -1;
    for (size_t k = 0; k < gs.size(); k++) {
      granuleInfo* g = gs[k];
      if (!g->window_switching_flag) {
        g->block_type = 0;
        continue;
      }
      int c;
      // The context is a guess at the type: 1 at the start or after a 3, otherwise 2 if the next
      // granule also switches and 3 if it does not. Three switched granules in a row typically run
      // 1, 2, 3 and get exactly these contexts. A wrong guess costs only bits, since the real type
      // is still coded.
      if (last < 0 || last == 3)
        c = 1;
      else if (k + 1 == gs.size())
        c = 3;
      else
        c = gs[k + 1]->window_switching_flag ? 2 : 3;
      types.shift_context(c);
      g->block_type = static_cast<unsigned char>(cs(types, g->block_type));
      last = g->block_type;
    }
  }
}

void pmp::code_global_gain() {
  model_s m(256, 0, 0, kLimit);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    std::vector<granuleInfo*>& gs = gch_[ch];
    int prev = 0;
    for (size_t k = 0; k < gs.size(); k++) {
      // Channel 0 is predicted from its previous granule, channel 1 from channel 0's granule at
      // the same index, which is why channel 0 goes first. Differences wrap modulo 256: base 180
      // and gain 175 give 251, and (180 + 251) & 255 is 175 again.
      int base = ch == 0 ? prev : gch_[0][k]->global_gain;
      int d = cs(m, (gs[k]->global_gain - base) & 255);
      gs[k]->global_gain = static_cast<int16_t>((base + d) & 255);
      prev = gs[k]->global_gain;
    }
  }
}

// Codes nothing: both sides derive the classes from the gains, so it must run after
// code_global_gain and give identical results in both directions. It finds the 16 neighbouring
// gains that occur most often and numbers classes from just below them.
void pmp::build_context() {
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    std::vector<granuleInfo*>& gs = gch_[ch];
    int count[256] = {0};
    for (granuleInfo* g : gs) count[g->global_gain & 255]++;
    int best = 0, bestc = 0;
    int window = 0;
    for (int v = 1; v <= 16; v++) window += count[v];
    for (int c = 0; c <= 239; c++) {
      // The window now covers gains c + 1 to c + 16; c stops at 239 so that the top index is 255.
      if (c > 0) window += count[c + 16] - count[c];
      // Ties go to the highest c. If every gain is 180, the windows from c = 164 to 179 tie, bestc
      // becomes 179 and the class is 1. Changing this comparison would change the contexts and so
      // the stream.
      if (window >= best) {
        best = window;
        bestc = c;
      }
    }
    gclass_[ch].resize(gs.size());
    for (size_t k = 0; k < gs.size(); k++) {
      int gain = gs[k]->global_gain & 255;
      gclass_[ch][k] = static_cast<unsigned char>(gain <= bestc ? 0 : std::min(gain - bestc, 15));
    }
  }
}

void pmp::code_slength() {
  model_s m(16, 16, 2, kLimit);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    m.flush_model(1);
    std::vector<granuleInfo*>& gs = gch_[ch];
    int prev = 0;
    for (size_t k = 0; k < gs.size(); k++) {
      // The gain class and the channel's previous value form the context; both are below 16, as
      // the model's contexts require.
      m.shift_context(gclass_[ch][k]);
      m.shift_context(prev);
      gs[k]->scalefac_compress = static_cast<unsigned char>(cs(m, gs[k]->scalefac_compress));
      prev = gs[k]->scalefac_compress;
    }
  }
}

void pmp::code_region_data() {
  // 289 symbols cover big_values 0 to 288, that is up to 576 spectral lines in pairs. The encoder
  // refuses larger values, which have no symbol.
  model_s bv(289, 2, 1, kLimit);
  model_s r0(16, 22, 2, kLimit);
  model_s r1(8, 22, 2, kLimit);
  model_s ts0(32, 32, 2, kLimit), ts1(32, 32, 2, kLimit), ts2(32, 32, 2, kLimit);
  model_b c1(16, 1, kLimit);
  int nch = gi_.channels;
  int rate = fi_[FI_SAMPLERATE];
  for (int ch = 0; ch < nch; ch++) {
    bv.flush_model(1);
    r0.flush_model(1);
    r1.flush_model(1);
    int prevts0 = 0, state = 0, hist = 0;
    std::vector<granuleInfo*>& gs = gch_[ch];
    for (size_t k = 0; k < gs.size(); k++) {
      granuleInfo* g = gs[k];
      if (enc_ && g->big_values > 288) throw errorinfo{kBigValues, 2};
      if (!g->window_switching_flag) {
        int b = mp3_bandwidth_conv(rate, 2 * g->big_values);
        bv.shift_context(0);
        g->big_values = static_cast<int16_t>(cs(bv, g->big_values));
        if (!enc_) b = mp3_bandwidth_conv(rate, 2 * g->big_values);
        r0.shift_context(state);
        r0.shift_context(b);
        g->region0_count = static_cast<unsigned char>(cs(r0, g->region0_count));
        r1.shift_context(g->region0_count);
        r1.shift_context(b);
        g->region1_count = static_cast<unsigned char>(cs(r1, g->region1_count));
        // State is 1 to 16 here and 0 for switched windows, so the second table's context keeps
        // the two cases apart.
        state = g->region0_count + 1;
      } else {
        bv.shift_context(g->block_type == 2 ? 1 : 0);
        g->big_values = static_cast<int16_t>(cs(bv, g->big_values));
        state = 0;
      }
      ts0.shift_context(gclass_[ch][k]);
      ts0.shift_context(prevts0);
      g->table_select[0] = static_cast<unsigned char>(cs(ts0, g->table_select[0]));
      ts1.shift_context(g->table_select[0]);
      ts1.shift_context(state);
      g->table_select[1] = static_cast<unsigned char>(cs(ts1, g->table_select[1]));
      if (!g->window_switching_flag) {
        ts2.shift_context(g->table_select[0]);
        ts2.shift_context(g->table_select[1]);
        g->table_select[2] = static_cast<unsigned char>(cs(ts2, g->table_select[2]));
      }
      prevts0 = g->table_select[0];
      c1.shift_context(hist);
      g->count1table_select = static_cast<unsigned char>(cb(c1, g->count1table_select));
      // Keeps the last four flags as the context: 1011 followed by 0 becomes 0110.
      hist = (hist * 2 + g->count1table_select) & 15;
      if (!enc_) {
        // The counts are stored minus one, so a sum of 20 already spans all 22 long bands.
        if (!g->window_switching_flag && g->region0_count + g->region1_count > 20) throw errorinfo{kRegionCount, 2};
        for (int i = 0; i < 3; i++)
          if (g->table_select[i] == 4 || g->table_select[i] == 14) throw errorinfo{kTableSelect, 2};
        if (g->window_switching_flag) g->mixed_block_flag = 0;
        // The boundaries are not sent; they are rebuilt once the fields they depend on are decoded
        // and checked.
        mp3::set_regions(*g, rate);
      }
    }
  }
}

void pmp::code_sharing() {
  model_s m(16, 16, 3, kLimit);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    m.flush_model(1);
    int prev = 0;
    for (mp3Frame* f : frames_) {
      granuleInfo& g0 = f->granules[ch][0];
      m.shift_context(prev);
      m.shift_context(g0.scalefac_compress);
      m.shift_context(f->granules[ch][1].scalefac_compress);
      g0.scfsi = static_cast<unsigned char>(cs(m, g0.scfsi));
      // One scfsi value serves the frame's channel and is kept in granule 0; granule 1's is
      // cleared in both directions.
      f->granules[ch][1].scfsi = 0;
      prev = g0.scfsi;
    }
  }
}

// which 0: preflag, 1: scalefac_scale
void pmp::code_flag_bits(int which) {
  model_b m(16, 1, kLimit);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    m.flush_model(1);
    int hist = 0;
    for (granuleInfo* g : gch_[ch]) {
      unsigned char& bit = which == 0 ? g->preflag : g->scalefac_scale;
      m.shift_context(hist);
      bit = static_cast<unsigned char>(cb(m, bit));
      hist = (hist * 2 + bit) & 15;
    }
  }
}

void pmp::code_subblock_gain() {
  model_s m(8, 8, 1, kLimit);
  m.shift_context(0);
  int nch = gi_.channels;
  for (int ch = 0; ch < nch; ch++) {
    for (granuleInfo* g : gch_[ch]) {
      if (!g->window_switching_flag) {
        // Gains are coded only for switched windows, so the others are set to zero.
        g->subblock_gain[0] = g->subblock_gain[1] = g->subblock_gain[2] = 0;
        continue;
      }
      for (int i = 0; i < 3; i++) {
        g->subblock_gain[i] = static_cast<unsigned char>(cs(m, g->subblock_gain[i]));
        // The context is the gain coded just before, carried across granules and from channel 0
        // into channel 1.
        m.shift_context(g->subblock_gain[i]);
      }
    }
  }
}

void pmp::code_stereo_ms() {
  model_b m(16, 1, kLimit);
  int hist = 0;
  for (mp3Frame* f : frames_) {
    m.shift_context(hist);
    f->stereo_ms = static_cast<unsigned char>(cb(m, f->stereo_ms));
    hist = (hist * 2 + f->stereo_ms) & 15;
  }
}

}  // namespace qvmp3
