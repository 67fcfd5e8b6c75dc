// The main-data section of the packed MP3 stream (see QvMp3SectionCoder.h). The encoder walks the
// main-data stream with a Huffman reader and codes, per granule, the scalefactors, where the spectrum
// ends, the count1 and big-value magnitudes from the top line down (each against the running magnitude
// and the channel's smoothed magnitudes of earlier granules), signs, linbits and the stuffing bits; per
// frame the bitrate index (when it varies), the free bytes the bit reservoir leaves and the ancillary
// bits, which are often an encoder tag followed by a fill pattern that a small predictor learns. The
// decoder hands the same fields to a granule writer (QvMp3GranuleWriter.h), which packs them on a
// thread of its own, and settles each granule's part2_3_length from their lengths alone, and each
// frame's main_data_begin, bitrate and length from those. On x86-64 the decoding loop has a second
// copy built for BMI1, BMI2 and LZCNT, which most of its steps (shifts by a counted amount, leading
// zeros) gain from; it runs where cpuid reports them, and both copies take the same steps.
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3GranuleWriter.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Huffman.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3SectionCoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define QV_MP3_BMI_COPY 1
#endif

namespace qvmp3 {

namespace {

constexpr int kLimit = 511;
constexpr int kLines = 579;  // spectral lines 0 to 578
constexpr int kEndEscape = 145;
constexpr int scf_bounds[5] = {0, 6, 11, 16, 21};
// The decoder packs the rebuilt bits on a second thread from this many frames on.
constexpr size_t kThreadedFrames = 16;

[[noreturn]] void damaged() { throw errorinfo{kDamaged, 2}; }

// The running magnitude after a value a: (m + 2a + 2) / 3, from a table; m and a (a magnitude below 16)
// stay below 16. The table and its callers keep m times 16, the row of the value models' context.
constexpr auto kSmooth16 = [] {
  std::array<unsigned char, 256> t{};
  for (int m = 0; m < 16; m++)
    for (int a = 0; a < 16; a++) t[static_cast<size_t>(16 * m + a)] = static_cast<unsigned char>((m + 2 * a + 2) / 3 * 16);
  return t;
}();
[[gnu::always_inline]] inline int smooth16(int m16, int a) { return kSmooth16[static_cast<size_t>(m16 | (a & 15))]; }

// Value model slot and alphabet of a table_select.
int value_slot(int ts) { return ts < 16 ? ts : (ts < 24 ? 16 : 17); }

struct ChannelState {
  unsigned char scf_long_prev[21] = {0};
  unsigned char scf_short_prev[12] = {0};
  // current granule; index line + 1, so that lines -1 and 579 read as 0
  unsigned char mag[kLines + 2];
  unsigned char sign[kLines + 2];
  unsigned char blen[kLines + 2];
  uint16_t lin[kLines + 2];
  // smoothed context of earlier granules, [long 0 / short 1][line]
  unsigned char prev_mag[2][kLines];
  // the sign's context in one byte: prev_mag × 16 plus the sign history (bits 0-2; 2 alone where the
  // other channel's line had no sign)
  unsigned char prev_sctx[2][kLines];
  unsigned char prev_blen[2][kLines];
  int prev_end = 0;
  // models
  std::unique_ptr<model_s> scf[4][10];
  std::unique_ptr<model_s> value[8][18];
  std::unique_ptr<model_b> count1[8][2];
  std::unique_ptr<model_b> sign_model[8];
  std::unique_ptr<model_s> bitlen[14];

  ChannelState() {
    std::memset(mag, 0, sizeof mag);
    std::memset(sign, 0, sizeof sign);
    std::memset(blen, 0, sizeof blen);
    std::memset(lin, 0, sizeof lin);
    std::memset(prev_mag, 0, sizeof prev_mag);
    std::memset(prev_sctx, 0, sizeof prev_sctx);
    std::memset(prev_blen, 0, sizeof prev_blen);
  }
  model_s& scf_model(int width, int index) {
    auto& m = scf[width - 1][index];
    if (!m) m = std::make_unique<model_s>(1 << width, 16, 2, kLimit);
    return *m;
  }
  model_s& value_model(int set, int ts) {
    int slot = value_slot(ts);
    auto& m = value[set][slot];
    if (!m) m = std::make_unique<model_s>(bv_enc_table[ts].xlen, 16, 2, kLimit);
    return *m;
  }
  model_b& count1_model(int set, int sel) {
    auto& m = count1[set][sel];
    if (!m) m = std::make_unique<model_b>(16, 2, kLimit);
    return *m;
  }
  model_b& sign_of(int set) {
    auto& m = sign_model[set];
    if (!m) m = std::make_unique<model_b>(16, 2, kLimit);
    return *m;
  }
  model_s& bitlen_model(int L) {
    auto& m = bitlen[L];
    if (!m) m = std::make_unique<model_s>(L + 1, 14, 1, kLimit);
    return *m;
  }
};

// The decoder's count1 loop, out of line so that its few values get the registers: the lines from
// end - 1 down to bv_end, each magnitude (0 or 1) in the context of the last four and of the earlier
// granules' magnitude there, a sign after each 1. Answers the running magnitude after them, which for
// these values is 1 from the first 1 on.
struct count1_run {
  model_b::pair_decoder<kLimit> count1, sign;
  const ChannelState* cs;  // the earlier granules' magnitudes and sign contexts of the kind
  int kind;
  granule_record* rec;     // the granule's magnitudes and signs
  int end, bv_end;
};
[[gnu::always_inline]] inline int count1_decode(decoder_core& dcr, const count1_run& r) {
  // all in locals: the byte stores could reach r; the arrays of each pair a fixed distance apart,
  // so that one register holds both
  decoder_core dc = dcr;
  auto c1 = r.count1;
  auto sp = r.sign;
  const unsigned char* const pmag = r.cs->prev_mag[r.kind];
  const unsigned char* const psctx = r.cs->prev_sctx[r.kind];
  unsigned char* const mag = r.rec->mag + 1;
  unsigned char* const sgn = r.rec->sign + 1;
  const int bv_end = r.bv_end;
  int h = 0, m = 0;
  for (int line = r.end - 1; line >= bv_end; line--) {
    const int a = c1.decode(dc, h, pmag[line]);
    mag[line] = static_cast<unsigned char>(a);
    if (a) {
      sgn[line] = static_cast<unsigned char>(sp.decode_context(dc, psctx[line]));
      m = 1;
    }
    h = (2 * h + a) & 15;
  }
  dcr = dc;
  return m;
}
[[gnu::noinline]] int count1_plain(decoder_core& dc, const count1_run& r) { return count1_decode(dc, r); }
#ifdef QV_MP3_BMI_COPY
__attribute__((target("bmi,bmi2,lzcnt"), noinline)) int count1_bmi(decoder_core& dc, const count1_run& r) {
  return count1_decode(dc, r);
}
#endif

}  // namespace

// ---------------------------------------------------------------- ancillary tag prediction

pmp::lame_predictor::lame_predictor() { reset(); }

void pmp::lame_predictor::reset() {
  std::memset(prefix, 0, sizeof prefix);
  std::memcpy(prefix, "LAME", 4);
  prefix_len = 4;
  fill = false;
}

int pmp::lame_predictor::build(int n) {
  int bytes = (n + 7) / 8;
  if (bytes > static_cast<int>(sizeof buf)) bytes = static_cast<int>(sizeof buf);
  if (fill) {
    std::memset(buf, fill_byte, static_cast<size_t>(bytes));
    return bytes;
  }
  int pos = 0, r = n;
  if (n >= 8) {
    int c = (n - 8) / 8;
    if (c > 3) c = 3;
    for (int i = 0; i <= c; i++) buf[pos++] = prefix[i];
    r = n - 8 * (c + 1);
    if (r >= 32) {
      while (pos < prefix_len && r >= 8) {
        buf[pos] = prefix[pos];
        pos++;
        r -= 8;
      }
    }
  }
  if (r > 0) {
    int nb = (r + 7) / 8;
    for (int i = 0; i < nb && pos < static_cast<int>(sizeof buf); i++) buf[pos++] = phase == 0 ? 0x55 : 0xAA;
  }
  if (n & 1) phase ^= 1;
  return bytes;
}

bool pmp::lame_predictor::predict(const unsigned char* actual, int n) {
  if (n < 0) {
    reset();
    return false;
  }
  build(n);
  bool holds = n <= static_cast<int>(sizeof buf) * 8;
  int full = n / 8, rest = n % 8;
  if (holds && full > 0) holds = std::memcmp(buf, actual, static_cast<size_t>(full)) == 0;
  if (holds && rest > 0) {
    unsigned mask = (0xFFu << (8 - rest)) & 0xFF;
    holds = (buf[full] & mask) == (actual[full] & mask);
  }
  if (!holds) learn(actual, n);
  return holds;
}

void pmp::lame_predictor::learn(const unsigned char* actual, int n) {
  if (n >= 64 && std::memcmp(actual, prefix, 4) == 0) {
    int lim = n / 8 < 20 ? n / 8 : 20;
    bool found = false;
    for (int i = 4; i < lim; i++) {
      unsigned char b = actual[i];
      if (b == 0x55 || b == 0xAA) {
        phase = b == 0x55 ? 0 : 1;
        prefix_len = i;
        found = true;
        break;
      }
      prefix[i] = b;
    }
    if (!found) prefix_len = lim < 5 ? 4 : lim;
  } else if (n >= 2 && n <= 7) {
    unsigned v = static_cast<unsigned>(actual[0]) >> (8 - n);  // the n bits, right-aligned
    if ((v >> (8 - n)) == 0) {
      fill = true;
      fill_byte = 0;
    } else if (((v ^ 255u) >> (8 - n)) != 0) {
      fill = false;
    } else {
      fill = true;
      fill_byte = 0xFF;
    }
  } else if (n >= 8) {
    if (actual[0] == 0xFF) {
      fill = true;
      fill_byte = 0xFF;
    } else if (actual[0] == 0) {
      fill = true;
      fill_byte = 0;
    } else {
      fill = false;
    }
  }
}

// ---------------------------------------------------------------- main data

namespace {
std::atomic<bool> g_dispatch{true};
}  // namespace

void set_main_data_dispatch(bool by_processor) { g_dispatch.store(by_processor, std::memory_order_relaxed); }

#ifdef QV_MP3_BMI_COPY
namespace {
// BMI1 and BMI2 (cpuid leaf 7, EBX bits 3 and 8) and LZCNT (leaf 0x80000001, ECX bit 5).
bool have_bmi() {
  unsigned a, b, c, d;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & (1u << 3)) || !(b & (1u << 8))) return false;
  return __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & (1u << 5));
}
}  // namespace
#endif

void pmp::code_main_data() {
  if (enc_) {
    code_main_data_as<true>();
    return;
  }
#ifdef QV_MP3_BMI_COPY
  static const bool bmi = have_bmi();
  if (bmi && g_dispatch.load(std::memory_order_relaxed)) {
    decode_main_data_bmi();
    return;
  }
#endif
  code_main_data_as<false>();
}

// One copy for each direction, so that neither tests the direction at every field; inline, so that
// the decoder's copy for BMI is built from the same source.
template <bool Encode, bool Bmi>
[[gnu::always_inline]] inline void pmp::code_main_data_as() {
  const int nch = gi_.channels;
  const int rate = fi_[FI_SAMPLERATE];
  const bool stereo = fi_[FI_CHMODE] < 2;
  const bool vbr = fi_[FI_BITRATE] == kVaries;
  const bool reservoir = fi_[FI_RESERVOIR] != 0;

  auto chs = std::make_unique<ChannelState[]>(static_cast<size_t>(nch));
  model_b linbit(14, 2, kLimit);
  model_s spec_end(146, 146, 1, kLimit);
  model_s end_red(289, 0, 0, kLimit);
  model_s stuff_count(16, 16, 1, kLimit);
  model_b stuff_bit(16, 1, kLimit);
  model_s bitrate(16, 16, 1, kLimit);
  model_s free_bytes(256, 256, 1, kLimit);
  model_b anc_flag(0, 0, kLimit);
  model_b anc_bit(256, 1, kLimit);
  int prev_stuff = 0, stuff_hist = 0, prev_free = 0;
  int next_mdb = 0;
  lame_predictor lame;
  std::vector<unsigned char> anc;

  // the decoder's working values, held here so that they stay in registers (see QvMp3Aricoder.h)
  decoder_core dc;
  if (!Encode) dc = coder_->core();

  std::unique_ptr<huffman_reader> rd;
  std::unique_ptr<granule_writer> wr;
  if (Encode)
    rd = std::make_unique<huffman_reader>(ds_.main_data.data(), static_cast<int>(ds_.main_data.size()));
  else
    wr = std::make_unique<granule_writer>(static_cast<int>(bound_ < 5242880 ? bound_ : 5242880),
                                          frames_.size() >= kThreadedFrames);
  long long rebuilt_limit = bound_;
  int64_t rebuilt_bits = 0;  // decoder: what the writer has been handed
  int gcount = 0;            // decoder: the bits of the current granule

  for (size_t fn = 0; fn < frames_.size(); fn++) {
    mp3Frame* f = frames_[fn];
    const bool muted = static_cast<int>(fn) < ds_.mute_count;
    if (Encode) {
      // the walk must stand where this frame's main data begins
      if (!muted && rd->getbitpos() != static_cast<int64_t>(f->main_index) * 8) throw errorinfo{kTooFewFrames, 2};
    } else {
      f->main_data_begin = static_cast<int16_t>(next_mdb);
      if (!vbr) f->bits = fi_[FI_BITRATE];
    }
    int total_bits = 0;
    for (int gr = 0; gr < 2; gr++) {
      for (int ch = 0; ch < nch; ch++) {
        ChannelState& cs_ = chs[static_cast<size_t>(ch)];
        granuleInfo& g = f->granules[ch][gr];
        const bool shortb = g.window_switching_flag && g.block_type == 2;
        const int kind = shortb ? 1 : 0;
        int set;
        if (ch == 0 || !stereo) {
          set = shortb ? 1 : 0;
        } else {
          const granuleInfo& g0 = f->granules[0][gr];
          bool s0 = g0.window_switching_flag && g0.block_type == 2;
          set = 4 * ((s0 != shortb) ? 1 : 0) + 2 * (f->stereo_ms & 1) + (shortb ? 1 : 0);
        }
        const int scfsi = f->granules[ch][0].scfsi;
        const int p23 = g.part2_3_length;
        if (Encode) rd->reset_counter(); else gcount = 0;
        auto count = [&]() __attribute__((always_inline)) { return Encode ? rd->get_count() : gcount; };
        // a scalefactor of width bits in the context of the two values a and b
        auto field = [&](model_s& m, model_s::pair_decoder<kLimit, Bmi>& pm, int a, int b, int width) __attribute__((always_inline)) {
          int v;
          if (Encode) {
            m.shift_context(a, b);
            v = code_s<Encode>(m, static_cast<int>(rd->read_bits(width)), dc);
          } else {
            v = pm.decode(dc, a, b);
          }
          if (!Encode) {
            wr->bits(static_cast<unsigned>(v), width);
            gcount += width;
          }
          return v;
        };

        // --- scalefactors
        const int slen1 = slength_table[g.scalefac_compress & 15][0];
        const int slen2 = slength_table[g.scalefac_compress & 15][1];
        if (!shortb) {
          unsigned char cur[21] = {0};
          int p = 0;
          for (int grp = 0; grp < 4; grp++) {
            bool share = (scfsi >> (3 - grp)) & 1;
            if (gr == 1 && share) {
              for (int b = scf_bounds[grp]; b < scf_bounds[grp + 1]; b++) cur[b] = cs_.scf_long_prev[b];
              p = cur[scf_bounds[grp + 1] - 1];
              continue;
            }
            int w = grp < 2 ? slen1 : slen2;
            if (w == 0) {
              p = 0;
              continue;
            }
            int index = (gr == 0 && share) ? grp + 4 : grp;
            model_s& m = cs_.scf_model(w, index);
            auto pm = m.pairs<kLimit, Bmi>();
            for (int b = scf_bounds[grp]; b < scf_bounds[grp + 1]; b++) {
              cur[b] = static_cast<unsigned char>(field(m, pm, p, cs_.scf_long_prev[b], w));
              p = cur[b];
            }
          }
          std::memcpy(cs_.scf_long_prev, cur, sizeof cur);
        } else {
          for (int win = 0; win < 3; win++) {
            unsigned char cur[12] = {0};
            int p = 0;
            for (int fld = 0; fld < 12; fld++) {
              int w = fld < 6 ? slen1 : slen2;
              if (w == 0) {
                if (fld < 6) p = 0;
                continue;
              }
              model_s& m = cs_.scf_model(w, fld < 6 ? 8 : 9);
              auto pm = m.pairs<kLimit, Bmi>();
              cur[fld] = static_cast<unsigned char>(field(m, pm, p, cs_.scf_short_prev[fld], w));
              p = cur[fld];
            }
            std::memcpy(cs_.scf_short_prev, cur, sizeof cur);
          }
        }
        if (Encode && count() > p23) throw errorinfo{kScalefactorLength, 2};

        // --- the granule's spectrum
        // the decoder's values go straight into the record that the writer packs
        granule_record* rec = nullptr;
        unsigned char* mag;
        unsigned char* sgn;
        unsigned char* bln;
        uint16_t* lin;
        if (Encode) {
          std::memset(cs_.mag, 0, sizeof cs_.mag);
          std::memset(cs_.sign, 0, sizeof cs_.sign);
          std::memset(cs_.blen, 0, sizeof cs_.blen);
          std::memset(cs_.lin, 0, sizeof cs_.lin);
          mag = cs_.mag + 1;
          sgn = cs_.sign + 1;
          bln = cs_.blen + 1;
          lin = cs_.lin + 1;
        } else {
          rec = &wr->record();
          mag = rec->mag + 1;
          sgn = rec->sign + 1;
          bln = rec->blen + 1;
          lin = rec->lin + 1;
        }
        int bvend = g.bv_end, r1 = g.region1_start, r2 = g.region2_start;
        const int tsel[3] = {g.table_select[0], g.table_select[1], g.window_switching_flag ? 0 : g.table_select[2]};
        int t = 0;
        if (Encode) {
          for (int k = 0; k < 3; k++)
            if (tsel[k] == 4 || tsel[k] == 14) throw errorinfo{kTableSelect, 2};
          bool stopped = false;
          int i = 0;
          for (int k = 0; k < 3 && !stopped; k++) {
            int end = k == 0 ? r1 : (k == 1 ? r2 : bvend);
            int ts = tsel[k];
            const huffman_conv_set* dec = bv_dec_table(ts);
            int L = bv_enc_table[ts].linbits;
            for (; i < end; i += 2) {
              if (ts == 0) continue;
              int start = rd->get_count();
              unsigned char xy[2];
              rd->decode_pair(dec, xy);
              unsigned lv[2] = {0, 0}, sv[2] = {0, 0};
              for (int j = 0; j < 2; j++) {
                if (xy[j] == 15 && L > 0) lv[j] = rd->read_bits(L);
                if (xy[j] != 0) sv[j] = rd->read_bit();
              }
              if (rd->get_count() > p23) {
                rd->rewind_bits(rd->get_count() - start);
                stopped = true;
                break;
              }
              for (int j = 0; j < 2; j++) {
                mag[i + j] = xy[j];
                sgn[i + j] = static_cast<unsigned char>(sv[j]);
                lin[i + j] = static_cast<uint16_t>(lv[j]);
                bln[i + j] = static_cast<unsigned char>(xy[j] == 15 && L > 0 ? pbitlen(lv[j]) : 0);
              }
            }
          }
          if (!stopped) {
            const huffman_conv_set* q = g.count1table_select ? htabB_dec() : htabA_dec();
            i = bvend;
            while (rd->get_count() < p23 && i <= 575) {
              int start = rd->get_count();
              unsigned char v[4];
              rd->decode_quadruple(q, v);
              unsigned s4[4] = {0, 0, 0, 0};
              for (int j = 0; j < 4; j++)
                if (v[j]) s4[j] = rd->read_bit();
              if (rd->get_count() > p23) {
                rd->rewind_bits(rd->get_count() - start);
                break;
              }
              for (int j = 0; j < 4; j++) {
                mag[i + j] = v[j];
                sgn[i + j] = static_cast<unsigned char>(s4[j]);
              }
              i += 4;
            }
          }
          t = i;
        }

        // --- where the spectrum ends
        spec_end.shift_context(shortb ? kEndEscape : cs_.prev_end);
        if (Encode) {
          if (t < bvend) {
            code_s<Encode>(spec_end, kEndEscape, dc);
            code_s<Encode>(end_red, (bvend - t) / 2, dc);
            bvend = t;
          } else {
            code_s<Encode>(spec_end, t / 4, dc);
            if (!shortb) cs_.prev_end = t / 4;
          }
        } else {
          int v = code_s<Encode>(spec_end, 0, dc);
          if (v == kEndEscape) {
            int red = code_s<Encode>(end_red, 0, dc);
            if (2 * red > bvend) damaged();
            bvend -= 2 * red;
            t = bvend;
          } else {
            t = 4 * v + (bvend % 4 == 2 ? 2 : 0);
            if (t < bvend || t > kLines - 1) damaged();
            if (!shortb) cs_.prev_end = v;
          }
        }
        if (r2 > bvend) r2 = bvend;
        if (r1 > bvend) r1 = bvend;

        // --- count1 magnitudes, top down
        const unsigned char* pmag = cs_.prev_mag[kind];
        const unsigned char* psctx = cs_.prev_sctx[kind];
        const unsigned char* pbln = cs_.prev_blen[kind];
        int h = 0, m = 0;
        // the decoder's models over two context values take them directly (see pair_decoder)
        auto pair_b = [&](model_b& mb, model_b::pair_decoder<kLimit>& pd, int x, int y, int v) __attribute__((always_inline)) {
          if (!Encode) return pd.decode(dc, x, y);
          mb.shift_context(x, y);
          return code_b<Encode>(mb, v, dc);
        };
        model_b& sm = cs_.sign_of(set);
        auto sp = sm.pairs<kLimit>();
        auto code_sign = [&](int line) __attribute__((always_inline)) {
          const int ctx = psctx[line];
          int v;
          if (Encode) {
            sm.shift_context(ctx >> 4, ctx & 15);
            v = code_b<Encode>(sm, sgn[line], dc);
          } else {
            v = sp.decode_context(dc, ctx);
          }
          sgn[line] = static_cast<unsigned char>(v);
        };
        model_b& c1 = cs_.count1_model(set, g.count1table_select & 1);
        auto c1p = c1.pairs<kLimit>();
        if (!Encode) {
          const count1_run run{c1p, sp, &cs_, kind, rec, t, bvend};
          // on a copy of the loop's decoder values (see QvMp3Aricoder.h)
          decoder_core copy = dc;
#ifdef QV_MP3_BMI_COPY
          m = Bmi ? count1_bmi(copy, run) : count1_plain(copy, run);
#else
          m = count1_plain(copy, run);
#endif
          dc = copy;
        }
        for (int line = t - 1; Encode && line >= bvend; line--) {
          int a = pair_b(c1, c1p, h, pmag[line], mag[line]);
          mag[line] = static_cast<unsigned char>(a);
          if (a) {
            code_sign(line);
            // the running magnitude for values 0 and 1 from 0: 1 from the first 1 on
            m = 1;
          }
          h = (2 * h + a) & 15;
        }

        // --- big values, region 2 down to 0, top down
        int m16 = m << 4;
        int top = bvend - 1;
        for (int k = 2; k >= 0; k--) {
          int start = k == 0 ? 0 : (k == 1 ? r1 : r2);
          if (top < start) continue;
          int ts = tsel[k];
          if (ts == 0) {
            for (int line = start; line < top; line++) mag[line] = sgn[line] = bln[line] = 0;
            m16 = 0;
            top = start;
            continue;
          }
          model_s& vm = cs_.value_model(set, ts);
          auto vp = vm.pairs<kLimit, Bmi>();
          int L = bv_enc_table[ts].linbits;
          for (int line = top; line >= start; line--) {
            int a;
            if (Encode) {
              vm.shift_context(m16 >> 4, pmag[line]);
              a = code_s<Encode>(vm, mag[line], dc);
            } else {
              a = vp.decode_row(dc, m16, pmag[line]);
            }
            mag[line] = static_cast<unsigned char>(a);
            if (a) code_sign(line);
            if (L > 0 && a == 15) {
              model_s& bm = cs_.bitlen_model(L);
              bm.shift_context(pbln[line]);
              int n = code_s<Encode>(bm, bln[line], dc);
              bln[line] = static_cast<unsigned char>(n);
              unsigned v = n == 0 ? 0 : 1u << (n - 1);
              for (int b = n - 2; b >= 0; b--) {
                linbit.shift_context(n, b);
                int bit = code_b<Encode>(linbit, (lin[line] >> b) & 1, dc);
                v |= static_cast<unsigned>(bit) << b;
              }
              lin[line] = static_cast<uint16_t>(v);
            }
            // (the decoder's bitlens and linbits of other lines stay as the granule's start cleared them)
            m16 = smooth16(m16, a);
          }
          top = start - 1;
        }

        // --- decoder: the Huffman part goes to the writer, which counts no bits for the decoder
        if (!Encode) {
          rec->tsel[0] = static_cast<unsigned char>(tsel[0]);
          rec->tsel[1] = static_cast<unsigned char>(tsel[1]);
          rec->tsel[2] = static_cast<unsigned char>(tsel[2]);
          rec->count1_table = g.count1table_select & 1;
          rec->region1 = static_cast<int16_t>(r1);
          rec->region2 = static_cast<int16_t>(r2);
          rec->bv_end = static_cast<int16_t>(bvend);
          rec->end = static_cast<int16_t>(t);
          gcount += huffman_bits(*rec);
          wr->huffman();
        }
        for (int line = t; line < kLines - 1; line++) mag[line] = 0;

        // --- context for later granules
        if (!(stereo && ch == 1)) {
          // every line on its own (the arrays do not overlap), so the loops vectorise
          unsigned char* __restrict um = cs_.prev_mag[kind];
          unsigned char* __restrict ux = cs_.prev_sctx[kind];
          unsigned char* __restrict ub = cs_.prev_blen[kind];
          const unsigned char* __restrict cm = mag;
          const unsigned char* __restrict cg = sgn;
          const unsigned char* __restrict cl = bln;
          // in 16 bits, where no sum overflows, and both sides of the choice computed and masked
          for (int i = 0; i <= kLines - 2; i++) {
            const uint16_t a = cm[i];
            const uint16_t sum = static_cast<uint16_t>(cm[i - 1] + 3 * a + cm[i + 1] + 2 * um[i] + 4);
            const unsigned char mnew = static_cast<unsigned char>(sum / 7);
            um[i] = mnew;
            const unsigned char nz = a != 0;
            // the history shifted on (2 × the context keeps twice its low bits below 8)
            const unsigned char snew = static_cast<unsigned char>(((2 * ux[i]) & 7) + nz * cg[i]);
            ux[i] = static_cast<unsigned char>(16 * mnew + snew);
            const uint16_t grow = static_cast<uint16_t>((ub[i] + 2 * cl[i] + 2) / 3), decay = ub[i] >> 1;
            const uint16_t top = static_cast<uint16_t>(0u - (a == 15));
            ub[i] = static_cast<unsigned char>((grow & top) | (decay & ~top));
          }
          if (stereo && ch == 0 && nch == 2) {
            ChannelState& c1s = chs[1];
            unsigned char* __restrict vm = c1s.prev_mag[kind];
            unsigned char* __restrict vx = c1s.prev_sctx[kind];
            unsigned char* __restrict vb = c1s.prev_blen[kind];
            const int upto = t < kLines ? t : kLines;
            for (int i = 0; i < upto; i++) {
              int a = cm[i];
              vm[i] = static_cast<unsigned char>(a);
              const unsigned char snew = static_cast<unsigned char>(2 - (a != 0) * (2 - cg[i]));  // 2: no sign
              vx[i] = static_cast<unsigned char>(16 * a + snew);
              vb[i] = static_cast<unsigned char>(cl[i] & (0u - (a == 15)));
            }
            for (int i = upto; i < kLines; i++) {
              vm[i] = 0;
              vx[i] = 2;
              vb[i] = 0;
            }
          }
        }

        // --- stuffing bits
        int s = Encode ? p23 - count() : 0;
        stuff_count.shift_context(prev_stuff);
        if (Encode) {
          int rem = s;
          while (rem >= 15) {
            code_s<Encode>(stuff_count, 15, dc);
            stuff_count.shift_context(15);
            rem -= 15;
          }
          code_s<Encode>(stuff_count, rem, dc);
          prev_stuff = rem;
        } else {
          for (;;) {
            int v = code_s<Encode>(stuff_count, 0, dc);
            s += v;
            if (count() + s > 4095) damaged();
            if (v == 15) {
              stuff_count.shift_context(15);
              continue;
            }
            prev_stuff = v;
            break;
          }
        }
        for (int i = 0; i < s; i++) {
          stuff_bit.shift_context(stuff_hist);
          int bit = code_b<Encode>(stuff_bit, Encode ? rd->read_bit() : 0, dc);
          if (!Encode) wr->bits(static_cast<unsigned>(bit), 1);
          stuff_hist = (2 * stuff_hist + bit) & 15;
        }
        if (!Encode) {
          gcount += s;
          g.part2_3_length = static_cast<int16_t>(gcount);
          rebuilt_bits += gcount;
        }
        total_bits += g.part2_3_length;
      }
    }

    // --- per frame: bitrate, free bytes, ancillary bits
    const int mdbytes = (total_bits + 7) / 8;
    if (vbr) {
      bitrate.shift_context(mp3_bitrate_pred(rate, mdbytes));
      int idx = code_s<Encode>(bitrate, f->bits, dc);
      if (!Encode) {
        if (idx == 0 || idx == 15) throw errorinfo{kHeaderRates, 2};
        f->bits = static_cast<unsigned char>(idx);
      }
    }
    if (!Encode) {
      f->frame_size = mp3_frame_size_table(rate, f->bits) + f->padding;
      f->main_bits = total_bits;
      f->main_size = mdbytes;
    }
    const int avail = f->frame_size + f->main_data_begin - f->fixed_size - mdbytes;
    const bool last = fn + 1 == frames_.size();
    int freeb;
    if (reservoir && !last) {
      if (Encode) {
        int N = frames_[fn + 1]->main_data_begin;
        freeb = f->aux_size;
        int v = avail < 511 ? freeb : 511 - N;
        if (v < 0) throw errorinfo{kTooFewFrames, 2};
        while (v >= 255) {
          free_bytes.shift_context(prev_free);
          code_s<Encode>(free_bytes, 255, dc);
          prev_free = 255;
          v -= 255;
        }
        free_bytes.shift_context(prev_free);
        code_s<Encode>(free_bytes, v, dc);
        prev_free = v;
      } else {
        int sum = 0;
        for (;;) {
          free_bytes.shift_context(prev_free);
          int v = code_s<Encode>(free_bytes, 0, dc);
          prev_free = v;
          sum += v;
          if (sum > 511) damaged();
          if (v < 255) break;
        }
        freeb = sum + (avail > 511 ? avail - 511 : 0);
        int N = avail - freeb;
        if (N < 0 || N > 511) damaged();
        next_mdb = N;
      }
    } else {
      freeb = avail;
      if (!Encode) next_mdb = 0;
    }
    if (Encode && freeb != f->aux_size) throw errorinfo{kTooFewFrames, 2};
    if (!Encode) f->aux_size = freeb;
    const int n = 8 * (freeb + mdbytes) - total_bits;
    if (n < 0 || n > 8 * 2048) {
      if (Encode) throw errorinfo{kTooFewFrames, 2};
      damaged();
    }
    anc.assign(static_cast<size_t>(n / 8 + 1), 0);
    if (Encode) {
      for (int i = 0; i < n; i++)
        if (rd->read_bit()) anc[static_cast<size_t>(i / 8)] |= static_cast<unsigned char>(0x80 >> (i % 8));
      if (lame.predict(anc.data(), n)) {
        code_b<Encode>(anc_flag, 1, dc);
      } else {
        code_b<Encode>(anc_flag, 0, dc);
        int ctx = 255;
        for (int i = 0; i < n; i++) {
          int bit = (anc[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1;
          anc_bit.shift_context(ctx);
          code_b<Encode>(anc_bit, bit, dc);
          ctx = ((ctx << 1) | bit) & 255;
        }
      }
    } else {
      if (code_b<Encode>(anc_flag, 0, dc)) {
        lame.build(n);
        for (int i = 0; i < n / 8; i++) wr->bits(lame.buf[i], 8);
        if (n % 8) wr->bits(static_cast<unsigned>(lame.buf[n / 8] >> (8 - n % 8)), n % 8);
      } else {
        int ctx = 255;
        for (int i = 0; i < n; i++) {
          anc_bit.shift_context(ctx);
          int bit = code_b<Encode>(anc_bit, 0, dc);
          if (bit) anc[static_cast<size_t>(i / 8)] |= static_cast<unsigned char>(0x80 >> (i % 8));
          wr->bits(static_cast<unsigned>(bit), 1);
          ctx = ((ctx << 1) | bit) & 255;
        }
        if (lame.predict(anc.data(), n)) throw errorinfo{kAncillaryPrediction, 2};
      }
      rebuilt_bits += n;
      if (rebuilt_bits > rebuilt_limit * 8) damaged();
    }
  }
  if (Encode) {
    if (rd->getbitpos() != static_cast<int64_t>(ds_.main_data.size()) * 8) throw errorinfo{kTooFewFrames, 2};
  } else {
    coder_->core() = dc;
    int64_t packed_bits = 0;
    ds_.main_data = wr->finish(packed_bits);
    if (packed_bits != rebuilt_bits) damaged();
  }
}

#ifdef QV_MP3_BMI_COPY
__attribute__((target("bmi,bmi2,lzcnt"))) void pmp::decode_main_data_bmi() { code_main_data_as<false, true>(); }
#else
void pmp::decode_main_data_bmi() { code_main_data_as<false>(); }
#endif

}  // namespace qvmp3
