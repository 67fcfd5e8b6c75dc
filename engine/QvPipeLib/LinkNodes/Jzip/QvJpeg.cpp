// The JPEG parser and the Huffman scan decoder and encoder (see QvJpeg.h).
//
// Refusals keep every accepted file restorable: a DHT listing a symbol twice or over-filling its code
// space, a scan naming a table no DHT or DQT defined, padding bits that are not all 1, restart markers
// anywhere but after every Ri units, and a ZRL that an encoder would have written as an EOB are refused
// as bad data; blocks whose values the coefficient coder cannot carry (an AC magnitude of 16386 or more,
// a DC value outside -16384..16383) as unsupported, while decoding, so that validation sees them too.
#include "QvPipeLib/LinkNodes/Jzip/QvJpeg.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace QvPipeLib {

namespace {

constexpr int kEndOfInput = -1;
constexpr int kBadStuffing = -5;

// Failures travel as thrown int codes, which ParseMarker, ParseTail and RunScan catch and return.
// 1 stands for a failed read, 2 for bad data, 3 for unsupported, and 5 or 7 for a failed write.
[[noreturn]] void Fail(int code) { throw code; }
[[noreturn]] void FailRead(int answer) { Fail(answer == kBadStuffing ? 2 : 1); }
[[noreturn]] void FailWrite(int answer) { Fail(answer == -6 ? 7 : 5); }

inline int BitLen(unsigned v) { return static_cast<int>(std::bit_width(v)); }

// Bit k set where coefficient k of the block is not zero.
inline uint64_t NonZeroMask(const int16_t* c) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < 64; i += 16) {
    __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), zero);
    __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + 8)), zero);
    // The compare gives -1 for a zero coefficient, which packs to a 0xFF byte, so movemask yields
    // one bit per zero coefficient; inverting the 16 bits marks the others.
    auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
    mask |= static_cast<uint64_t>(~zeros & 0xFFFF) << i;
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(c[k] != 0) << k;
  return mask;
#endif
}

// Turns the s extra bits of a JPEG value into a signed number; a leading 0 bit means negative.
// With s = 3, bits 5 stays 5 and bits 2 becomes 2 - 8 + 1 = -5. Needs s >= 1.
inline int Extend(int bits, int s) { return bits >= (1 << (s - 1)) ? bits : bits - (1 << s) + 1; }

inline int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

QvJpeg::QvJpeg(QvBIO* in, QvBIO* out) : m_pIn(in), m_pOut(out) {
  // Sized once here, since ParseQuant writes its 64 entries by index.
  for (auto& q : m_Quant) q.assign(64, 0);
}

// --- Bytes of the marker segments ---

void QvJpeg::PutOut(unsigned b) {
  int r = m_pOut->PutByte(b);
  if (r < 0) FailWrite(r);
}

// Header bytes reach the output exactly as read, before they are judged, so what the parser makes
// of a value does not alter the copy.
int QvJpeg::ReadByteCopy() {
  int b = m_pIn->GetByte();
  if (b < 0) FailRead(b);
  PutOut(static_cast<unsigned>(b));
  return b;
}

int QvJpeg::ReadU16Copy() {
  int hi = ReadByteCopy();
  return hi << 8 | ReadByteCopy();
}

void QvJpeg::CopyBytes(int64_t n) {
  for (int64_t i = 0; i < n; ++i) ReadByteCopy();
}

int QvJpeg::CopySegment() {
  int len = ReadU16Copy();
  // The length counts its own two bytes, so anything below 2 cannot be right.
  if (len < 2) return 2;
  CopyBytes(len - 2);
  return 0;
}

int QvJpeg::ParseFrame() {
  int len = ReadU16Copy();
  if (len < 8) return 2;
  int p = ReadByteCopy();
  int y = ReadU16Copy();
  int x = ReadU16Copy();
  int nf = ReadByteCopy();
  if ((p != 8 && p != 12) || y == 0 || x == 0 || nf < 1 || nf > 4) return 3;
  if (len != 8 + 3 * nf) return 2;
  // Collected locally and stored once the whole segment has passed, so a refused frame leaves the
  // earlier one as it was.
  FrameComp comps[4];
  for (int i = 0; i < nf; ++i) {
    comps[i].id = ReadByteCopy();
    int hv = ReadByteCopy();
    comps[i].h = hv >> 4;
    comps[i].v = hv & 15;
    comps[i].tq = ReadByteCopy() & 3;
    if (comps[i].h < 1 || comps[i].h > 4 || comps[i].v < 1 || comps[i].v > 4) return 2;
  }
  m_iP = p;
  m_iY = y;
  m_iX = x;
  m_iNf = nf;
  std::copy(comps, comps + nf, m_Frame);
  return 0;
}

int QvJpeg::ParseHuffman() {
  int len = ReadU16Copy();
  if (len < 2) return 2;
  int rem = len - 2;
  while (rem >= 17) {
    int tc = ReadByteCopy();
    // DC tables take indexes 0 to 3 and AC tables 4 to 7, so a byte of 0x11 selects 5. ParseScan
    // numbers its tables the same way.
    Huffman& t = m_Huff[((tc >> 4) & 1) * 4 + (tc & 3)];
    // Withdrawn before the new contents are read: a segment that fails halfway leaves the table
    // undefined, and CheckScanTables then refuses a scan that names it.
    t.decBuilt = t.encBuilt = false;
    t.defined = false;
    int total = 0;
    for (int l = 1; l <= 16; ++l) total += t.counts[l] = static_cast<uint8_t>(ReadByteCopy());
    rem -= 17;
    if (total > 256 || rem < total) return 2;
    // The counts must fit their code space: a longer code can only extend a prefix left free.
    int64_t free = 1;
    for (int l = 1; l <= 16; ++l) {
      // free counts the unused prefixes of length l. Two codes of length 1 leave 0, after which
      // any longer code is refused; three of them give -1 at once.
      free = free * 2 - t.counts[l];
      if (free < 0) return 2;
    }
    bool seen[256] = {};
    for (int i = 0; i < total; ++i) {
      int s = ReadByteCopy();
      if (seen[s]) return 2;  // one of its two codes would be lost on rebuilding
      seen[s] = true;
      t.symbols[i] = static_cast<uint8_t>(s);
    }
    rem -= total;
    t.total = total;
    t.defined = true;
  }
  return rem == 0 ? 0 : 2;
}

int QvJpeg::ParseQuant() {
  int len = ReadU16Copy();
  if (len < 2) return 2;
  int rem = len - 2;
  while (rem > 0) {
    int pq = ReadByteCopy();
    --rem;
    bool wide = (pq & 0x10) != 0;
    int need = wide ? 128 : 64;
    if (rem < need) return 2;
    std::vector<uint16_t>& q = m_Quant[pq & 3];
    for (int i = 0; i < 64; ++i) {
      int v = wide ? ReadU16Copy() : ReadByteCopy();
      // A zero entry is kept as 1 in the table, while the byte already copied to the output stays
      // zero.
      q[static_cast<size_t>(i)] = static_cast<uint16_t>(v == 0 ? 1 : v);
    }
    rem -= need;
    m_bQuantDefined[pq & 3] = true;
  }
  return 0;
}

int QvJpeg::ParseRestart() {
  int len = ReadU16Copy();
  if (len != 4) return 2;
  m_iRi = ReadU16Copy();
  return 0;
}

int QvJpeg::ParseScan() {
  int len = ReadU16Copy();
  if (len < 3) return 2;
  int ns = ReadByteCopy();
  if (ns == 0 || ns > m_iNf || len != 6 + 2 * ns) return 2;
  for (int i = 0; i < ns; ++i) {
    int cs = ReadByteCopy();
    int tables = ReadByteCopy();
    int f = 0;
    while (f < m_iNf && m_Frame[f].id != cs) ++f;
    if (f == m_iNf) return 2;
    ScanComp& c = m_Scan[i];
    c.frame = f;
    // In a scan of one component each unit is a single block, whatever sampling the frame gives,
    // so both factors become 1.
    c.h = ns == 1 ? 1 : m_Frame[f].h;
    c.v = ns == 1 ? 1 : m_Frame[f].v;
    c.tq = m_Frame[f].tq;
    c.td = (tables >> 4) & 3;
    c.ta = (tables & 3) + 4;
    // The predictor starts from zero in each scan.
    c.pred = 0;
  }
  m_iSs = ReadByteCopy();
  m_iSe = ReadByteCopy();
  m_iAhAl = ReadByteCopy();
  m_iNs = ns;
  return 0;
}

// Reads up to and including one marker with its segment, and sets the flag of the kind found.
// Reaching the end of input sets kEnd and answers 0, so a caller has to look at the flags as well
// as the answer. limit bounds the bytes skipped on the way.
int QvJpeg::ParseMarker(int limit) {
  try {
    int64_t stray = 0;
    for (;;) {
      int b = m_pIn->GetByte();
      if (b == kEndOfInput) {
        m_uiFlags |= kEnd;
        return 0;
      }
      if (b < 0) return 1;
      PutOut(static_cast<unsigned>(b));
      if (b != 0xFF) {
        if (++stray > limit) return 2;
        continue;
      }
      int m;
      for (;;) {
        m = m_pIn->GetByte();
        if (m == kEndOfInput) {
          m_uiFlags |= kEnd;
          return 0;
        }
        if (m < 0) return 1;
        PutOut(static_cast<unsigned>(m));
        if (m != 0xFF) break;
        if (++stray > limit) return 2;  // the 0xFF before was a fill byte
      }
      if (m == 0x00) {
        // FF 00 is a stuffed data byte and no marker, so both of its bytes count as stray.
        stray += 2;
        if (stray > limit) return 2;
        continue;
      }
      if (m <= 0xBF) return 3;
      switch (m) {
        case 0xC0:
        case 0xC1:
          m_uiFlags |= kSof;
          return ParseFrame();
        case 0xC4:
          m_uiFlags |= kDht;
          return ParseHuffman();
        case 0xD8:
          m_uiFlags |= kSoi;
          return 0;
        case 0xD9:
          m_uiFlags |= kEnd;
          return 0;
        case 0xDA:
          m_uiFlags |= kSos;
          return ParseScan();
        case 0xDB:
          m_uiFlags |= kDqt;
          return ParseQuant();
        case 0xDD:
          m_uiFlags |= kDri;
          return ParseRestart();
        case 0xFE:
          return CopySegment();
        default:
          break;
      }
      // Restart markers belong inside scan data, where DecodeRestart consumes them, and are bad
      // data between segments.
      if (m >= 0xD0 && m <= 0xD7) return 2;
      if (m >= 0xE0 && m <= 0xEF) return CopySegment();
      // Other frame types, arithmetic coding, hierarchical and reserved markers: kept out.
      int r = CopySegment();
      // The segment is copied through before the refusal, and a malformed length takes precedence
      // as bad data.
      return r != 0 ? r : 3;
    }
  } catch (int code) {
    return code;
  }
}

// Forgets the flags in mask, then parses markers until all of them have been seen again or the
// input ends. Both cases answer 0.
int QvJpeg::ParseMetadata(unsigned mask) {
  m_uiFlags &= ~mask;
  while ((m_uiFlags & mask) != mask && (m_uiFlags & kEnd) == 0) {
    int r = ParseMarker(0x7FFFFFFF);
    if (r != 0) return r;
  }
  return 0;
}

int QvJpeg::ParseTail() {
  try {
    for (;;) {
      int b = m_pIn->GetByte();
      if (b == kEndOfInput) return 0;
      if (b < 0) return 1;
      PutOut(static_cast<unsigned>(b));
    }
  } catch (int code) {
    return code;
  }
}

int QvJpeg::Flush() {
  int r = m_pOut->Flush();
  return r == 0 ? 0 : (r == -6 ? 7 : 5);
}

// --- Scan geometry ---

int QvJpeg::MakeGeometry(Geometry* g) const {
  int hmax = 1, vmax = 1;
  for (int i = 0; i < m_iNf; ++i) {
    hmax = std::max(hmax, m_Frame[i].h);
    vmax = std::max(vmax, m_Frame[i].v);
  }
  g->ns = m_iNs;
  if (m_iNs >= 2) {
    // Units are rounded up to whole blocks first and then to whole units: 17 pixels with hmax 2
    // make 3 blocks and so 2 units, which holds 4 blocks of a component with h = 2.
    g->units = CeilDiv(CeilDiv(m_iX, 8), hmax);
    g->rows = CeilDiv(CeilDiv(m_iY, 8), vmax);
  } else {
    const FrameComp& f = m_Frame[m_Scan[0].frame];
    // A scan of one component leaves out the padding blocks of an interleaved one: 17 pixels at h
    // = 2 of hmax 2 make 3 blocks here, and at h = 1 they make 9 samples and so 2 blocks.
    g->units = CeilDiv(CeilDiv(static_cast<int64_t>(m_iX) * f.h, hmax), 8);
    g->rows = CeilDiv(CeilDiv(static_cast<int64_t>(m_iY) * f.v, vmax), 8);
  }
  g->slots = 0;
  for (int i = 0; i < m_iNs; ++i) {
    g->h[i] = m_Scan[i].h;
    g->v[i] = m_Scan[i].v;
    g->slots += g->h[i] * g->v[i];
  }
  int64_t s = m_i64SliceTarget;
  if (s > 0) {
    // The target sets how many slices are needed, and the rows are then spread evenly over them.
    // With a target of 16384, 100 units and 400 rows, t is 163, n is 3 and the slices get 134, 134
    // and 132 rows.
    int64_t t = std::max<int64_t>(1, s / g->units);
    int64_t n = CeilDiv(g->rows, t);
    g->rowsPerSlice = CeilDiv(g->rows, n);
  } else {
    g->rowsPerSlice = g->rows;
  }
  // A slice never holds more units than the encoder's target of 16384 allows, whatever a packed
  // stream's header asks for.
  if (g->units * g->rowsPerSlice > std::max<int64_t>(16384, g->units)) return 3;
  return 0;
}

int QvJpeg::QueryCompBlocks(int i) const {
  Geometry g;
  MakeGeometry(&g);
  return static_cast<int>(m_iNs >= 2 ? g.units * m_Scan[i].h : g.units);
}

int64_t QvJpeg::QuerySliceBlocks() const {
  Geometry g;
  MakeGeometry(&g);
  return g.slots * g.units * g.rowsPerSlice;
}

int QvJpeg::CheckScanTables() const {
  for (int i = 0; i < m_iNs; ++i) {
    const ScanComp& c = m_Scan[i];
    if (!m_bQuantDefined[c.tq] || !m_Huff[c.td].defined || !m_Huff[c.ta].defined) return 2;
  }
  return 0;
}

void QvJpeg::ResetPredictors() {
  for (auto& c : m_Scan) c.pred = 0;
}

// Visits the blocks in the order they stand in the JPEG stream: unit by unit, within a unit
// component by component, each by its lines. Decoding and encoding share this walk, so restarts
// fall at the same units in both.
template <class F>
void QvJpeg::ForEachBlock(const Geometry& g, int64_t first, int64_t rows, _BLK* buf, bool lastSlice, F f) {
  for (int64_t o = 0; o < rows; ++o) {
    if (!f.decoding) AwaitRows(first + o + 1);
    for (int64_t j = 0; j < g.units; ++j) {
      for (int k = 0; k < g.ns; ++k)
        for (int v = 0; v < g.v[k]; ++v)
          for (int h = 0; h < g.h[k]; ++h) f(k, &buf[QvSliceSlot(g.ns, g.slots, g.v, g.units, g.h, k, o, j, v) + h]);
      bool lastUnit = lastSlice && o == rows - 1 && j == g.units - 1;
      // No marker follows the scan's last unit: with Ri = 4 and 8 units there is one, after the
      // fourth. The countdown is a member because an interval may run across slices.
      if (!lastUnit && (m_uiFlags & kDri) != 0 && m_iRi > 0 && --m_iUnitsToRestart == 0) {
        m_iUnitsToRestart = m_iRi;
        ResetPredictors();
        if (f.decoding)
          DecodeRestart();
        else
          EncodeRestart();
      }
    }
  }
}

// --- Huffman tables ---

void QvJpeg::BuildDecode(Huffman& t) {
  // Zero means no code of up to 8 bits begins with this byte. A used entry is never zero, as it
  // holds the code length above the symbol.
  std::fill(std::begin(t.look), std::end(t.look), 0);
  int code = 0, k = 0;
  for (int l = 1; l <= 16; ++l) {
    t.valPtr[l] = k;
    t.minCode[l] = code;
    for (int i = 0; i < t.counts[l]; ++i, ++k, ++code) {
      if (l <= 8) {
        // A short code fills every byte that starts with it: code 101 of length 3 takes entries
        // 160 to 191.
        int first = code << (8 - l), n = 1 << (8 - l);
        for (int e = 0; e < n; ++e) t.look[first + e] = static_cast<uint16_t>(l << 8 | t.symbols[k]);
      }
    }
    // With -1 no code compares as less or equal, so DecodeHuffman passes over lengths that have no
    // codes.
    t.maxCode[l] = t.counts[l] ? code - 1 : -1;
    code <<= 1;
  }
  t.decBuilt = true;
}

void QvJpeg::BuildEncode(Huffman& t) {
  // Length 0 marks a symbol without a code, which EncodeBlock refuses to write.
  std::fill(std::begin(t.length), std::end(t.length), 0);
  int code = 0, k = 0;
  for (int l = 1; l <= 16; ++l) {
    for (int i = 0; i < t.counts[l]; ++i, ++k, ++code) {
      t.code[t.symbols[k]] = static_cast<uint16_t>(code);
      t.length[t.symbols[k]] = static_cast<uint8_t>(l);
    }
    code <<= 1;
  }
  t.encBuilt = true;
}

int QvJpeg::DecodeHuffman(const Huffman& t) {
  int peek = m_pIn->PeekBits8Alt();
  int e = t.look[peek];
  auto bits = [this](int n) {
    int v = m_pIn->GetBitsAlt(n);
    if (v < 0) FailRead(v);
    return v;
  };
  // The peek consumed nothing, so exactly the code's own length is taken now.
  if (e != 0) {
    bits(e >> 8);
    return e & 0xFF;
  }
  // No code of up to 8 bits matched, so the first 8 bits are taken together and the rest one at a
  // time. Within a length the codes are consecutive, and the distance from minCode picks the
  // symbol.
  int code = bits(8);
  for (int l = 9; l <= 16; ++l) {
    code = code << 1 | bits(1);
    if (code <= t.maxCode[l]) return t.symbols[t.valPtr[l] + code - t.minCode[l]];
  }
  Fail(2);
}

// --- Decoding ---

void QvJpeg::DecodeBlock(int sc, _BLK* blk) {
  ScanComp& c = m_Scan[sc];
  auto bits = [this](int n) {
    int v = m_pIn->GetBitsAlt(n);
    if (v < 0) FailRead(v);
    return v;
  };
  int s = DecodeHuffman(m_Huff[c.td]);
  if (s > 15) Fail(2);
  int diff = s == 0 ? 0 : Extend(bits(s), s);
  int16_t dc = static_cast<int16_t>(c.pred + diff);
  // The coefficient coder's DC prediction is clamped to this range; a value beyond it would not come back.
  if (dc < -16384 || dc > 16383) Fail(3);
  blk->c[0] = dc;
  c.pred = dc;
  const Huffman& ac = m_Huff[c.ta];
  int k = 1;
  bool zrl = false;
  while (k < 64) {
    int rs = DecodeHuffman(ac);
    int r = rs >> 4, size = rs & 15;
    if (size > 0) {
      // The run and the coefficient after it must both fit, so that k never passes 64.
      if (k + r > 63) Fail(2);
      for (int i = 0; i < r; ++i) blk->c[k++] = 0;
      int v = Extend(bits(size), size);
      if (std::abs(v) >= 16386) Fail(3);  // beyond the coefficient coder's magnitude bound
      blk->c[k++] = static_cast<int16_t>(v);
      zrl = false;
    } else if (rs == 0x00) {
      if (zrl) Fail(2);  // an encoder writes an EOB alone there
      while (k < 64) blk->c[k++] = 0;
    } else if (rs == 0xF0) {
      // At k = 47 the 16 zeros end at 62 and leave place 63 for a value. From 48 on nothing could
      // follow, and an encoder would have written an EOB.
      if (k > 47) Fail(2);
      for (int i = 0; i < 16; ++i) blk->c[k++] = 0;
      zrl = true;
    } else {
      Fail(2);
    }
  }
}

void QvJpeg::DecodeRestart() {
  int r = m_pIn->ByteAlignAlt();
  if (r < 0) Fail(2);
  int b1 = m_pIn->GetByte();
  if (b1 < 0) FailRead(b1);
  int b2 = m_pIn->GetByte();
  if (b2 < 0) FailRead(b2);
  // Restart markers are numbered 0 to 7 in a cycle, and one out of turn is refused, since
  // EncodeRestart would write the expected number.
  if (b1 != 0xFF || b2 != 0xD0 + m_iRestart) Fail(2);
  m_iRestart = (m_iRestart + 1) & 7;
}

int QvJpeg::DecodeScan() {
  return RunScan(true, [this](Geometry& g, _BLK* const* buf) {
    int cur = 0;
    for (int64_t row = 0; row < g.rows; row += g.rowsPerSlice) {
      int64_t n = std::min(g.rowsPerSlice, g.rows - row);
      struct {
        QvJpeg* self;
        bool decoding = true;
        void operator()(int k, _BLK* b) const { self->DecodeBlock(k, b); }
      } f{this};
      ForEachBlock(g, row, n, buf[cur], row + n >= g.rows, f);
      // The hook may go on reading this buffer after it returns, because the next slice is decoded
      // into the other one. It has to be done with it by the time its next call returns.
      WriteSlice(g.ns, g.slots, static_cast<int>(n), g.v, static_cast<int>(g.units), g.h, buf[cur]);
      cur ^= 1;
    }
  });
}

// --- Encoding ---

void QvJpeg::PutBits(unsigned value, int n) {
  int r = m_pOut->PutBitsAlt(value, n);
  if (r < 0) FailWrite(r);
}

void QvJpeg::EncodeBlock(int sc, const _BLK* blk) {
  ScanComp& c = m_Scan[sc];
  const Huffman& dc = m_Huff[c.td];
  const Huffman& ac = m_Huff[c.ta];
  // Each code goes out with its extra bits in one call (at most 16 + 15 bits).
  auto put = [this](unsigned code, int length, int v, int size) {
    // The reverse of Extend: -5 with size 3 goes out as -5 + 8 - 1 = 2. The mask also gives no
    // extra bits for size 0.
    unsigned extra = static_cast<unsigned>(v < 0 ? v + (1 << size) - 1 : v) & ((1u << size) - 1);
    PutBits(code << size | extra, length + size);
  };
  int diff = static_cast<int16_t>(blk->c[0] - c.pred);
  int s = BitLen(static_cast<unsigned>(std::abs(diff)));
  if (s > 15 || dc.length[s] == 0) Fail(2);
  put(dc.code[s], dc.length[s], diff, s);
  c.pred = blk->c[0];
  // Only the non-zero coefficients are visited; the zeros between them are the runs.
  uint64_t nz = NonZeroMask(blk->c) & ~uint64_t{1};
  int last = 0;
  while (nz != 0) {
    int k = std::countr_zero(nz);
    nz &= nz - 1;
    int run = k - last - 1;
    // One code can carry at most 15 zeros. With last = 0 and k = 20 the run is 19, so one ZRL goes
    // out and 3 remain for the symbol.
    for (; run >= 16; run -= 16) {
      if (ac.length[0xF0] == 0) Fail(2);
      PutBits(ac.code[0xF0], ac.length[0xF0]);
    }
    int v = blk->c[k];
    int size = BitLen(static_cast<unsigned>(std::abs(v)));
    int sym = run << 4 | size;
    if (size > 15 || ac.length[sym] == 0) Fail(2);
    put(ac.code[sym], ac.length[sym], v, size);
    last = k;
  }
  // A block whose coefficient 63 is not zero ends by itself, and DecodeBlock stops there without
  // reading an EOB.
  if (last < 63) {
    if (ac.length[0x00] == 0) Fail(2);
    PutBits(ac.code[0x00], ac.length[0x00]);
  }
}

void QvJpeg::EncodeRestart() {
  int r = m_pOut->ByteAlignAlt();
  // Each step runs only if the one before answered 0, so the first failure is the one reported.
  if (r == 0) r = m_pOut->PutByte(0xFF);
  if (r == 0) r = m_pOut->PutByte(0xD0 + static_cast<unsigned>(m_iRestart));
  if (r < 0) FailWrite(r);
  m_iRestart = (m_iRestart + 1) & 7;
}

int QvJpeg::EncodeScan() {
  return RunScan(false, [this](Geometry& g, _BLK* const* buf) {
    int units = static_cast<int>(g.units);
    int cur = 0;
    auto rowsAt = [&](int64_t row) { return static_cast<int>(std::min(g.rowsPerSlice, g.rows - row)); };
    if (g.rows > 0) ReadSlice(g.ns, g.slots, rowsAt(0), g.v, units, g.h, buf[0]);
    for (int64_t row = 0; row < g.rows; row += g.rowsPerSlice) {
      int n = rowsAt(row);
      // Handed over before this slice is encoded, so that it may be read while this one is encoded;
      // each row of this one is awaited before it is encoded.
      if (row + n < g.rows) ReadSlice(g.ns, g.slots, rowsAt(row + n), g.v, units, g.h, buf[cur ^ 1]);
      struct {
        QvJpeg* self;
        bool decoding = false;
        void operator()(int k, _BLK* b) const { self->EncodeBlock(k, b); }
      } f{this};
      ForEachBlock(g, row, n, buf[cur], row + n >= g.rows, f);
      cur ^= 1;
    }
  });
}

// --- Both directions ---

template <class F>
int QvJpeg::RunScan(bool decoding, F slices) {
  int r = CheckScanTables();
  if (r != 0) return r;
  Geometry g;
  r = MakeGeometry(&g);
  if (r != 0) return r;
  for (int i = 0; i < m_iNs; ++i)
    for (Huffman* t : {&m_Huff[m_Scan[i].td], &m_Huff[m_Scan[i].ta]}) {
      // Built on first use and kept for later scans; ParseHuffman clears both marks when it
      // redefines a table.
      if (decoding && !t->decBuilt) BuildDecode(*t);
      if (!decoding && !t->encBuilt) BuildEncode(*t);
    }
  // Tells the hook that no slice follows, so that it finishes the one in flight.
  auto finish = [&] {
    if (decoding)
      WriteSlice(g.ns, g.slots, 0, g.v, static_cast<int>(g.units), g.h, nullptr);
    else
      ReadSlice(g.ns, g.slots, 0, g.v, static_cast<int>(g.units), g.h, nullptr);
  };
  // Outside the try: a failure must not free the buffers before finish has waited for a hook's
  // threads that may still be writing to them.
  std::unique_ptr<_BLK[]> held[2];
  try {
    size_t sliceBlocks = static_cast<size_t>(g.slots * g.units * g.rowsPerSlice);
    // Not cleared: every slot a component uses is written before it is read.
    held[0].reset(new _BLK[sliceBlocks]);
    held[1].reset(new _BLK[sliceBlocks]);
    _BLK* const buf[2] = {held[0].get(), held[1].get()};
    m_iRestart = 0;
    // With Ri 0 the countdown is not used, as ForEachBlock tests m_iRi first.
    m_iUnitsToRestart = m_iRi;
    ResetPredictors();
    slices(g, buf);
    // Inside the try, because a hook that works in the background may report the last slice's
    // failure only now, and the scan must then not answer success.
    finish();
    // The scan's last byte is completed by padding bits, and when the input refuses them the scan
    // is bad data.
    if (decoding) return m_pIn->ByteAlignAlt() < 0 ? 2 : 0;
    return m_pOut->ByteAlignAlt() < 0 ? 5 : 0;
  } catch (int code) {
    try {
      // May be the second call for this scan, so a hook must accept the closing call twice.
      // Whatever it throws here is dropped in favour of the first failure.
      finish();
    } catch (...) {
    }
    return code;
  } catch (...) {
    try {
      finish();
    } catch (...) {
    }
    throw;
  }
}

// --- Base slice hooks: coefficients as big-endian 16-bit values ---

void QvJpeg::WriteSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  // The closing call has nothing to do here, as each slice is written before its call returns.
  // Components follow one another within a slice, and a value of -2 goes out as FF FE.
  if (blocks == nullptr) return;
  for (int k = 0; k < nComp; ++k)
    QvForCompBlocks(nComp, slots, rows, vSamp, unitsPerRow, hSamp, k, [&](int64_t slot) {
      for (int16_t v : blocks[slot].c) {
        PutOut(static_cast<unsigned>(static_cast<uint16_t>(v) >> 8));
        PutOut(static_cast<unsigned>(v & 0xFF));
      }
    });
}

// Must read in the very order WriteSlice writes, component after component with the high byte
// first. The slice is complete on return, so this version leaves no rows to wait for.
void QvJpeg::ReadSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  if (blocks == nullptr) return;
  for (int k = 0; k < nComp; ++k)
    QvForCompBlocks(nComp, slots, rows, vSamp, unitsPerRow, hSamp, k, [&](int64_t slot) {
      for (int16_t& v : blocks[slot].c) {
        int hi = m_pIn->GetByte();
        if (hi < 0) FailRead(hi);
        int lo = m_pIn->GetByte();
        if (lo < 0) FailRead(lo);
        v = static_cast<int16_t>(hi << 8 | lo);
      }
    });
}

}  // namespace QvPipeLib
