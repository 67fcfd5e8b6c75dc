// Reads a baseline or extended sequential Huffman JPEG marker by marker, copying every byte it reads to
// an output stream, and turns each scan's entropy-coded data into blocks of quantized DCT coefficients;
// in the other direction it writes blocks back as Huffman-coded data identical, bit for bit, to what a
// conforming file held. It accepts only what it can rebuild exactly and refuses the rest with a result
// code: 0 success, 1 the input ended, 2 bad data, 3 unsupported, 5 write failure, 6 out of memory,
// 7 the output refused bytes. Deep in the byte and bit reading the codes are thrown as an int; the
// public operations catch them and answer the code.
//
// A scan's blocks pass in slices of whole rows through two hooks, WriteSlice (after decoding) and
// ReadSlice (before encoding), which the recompressor's subclasses implement. Two slice buffers
// alternate, so a subclass may work on one slice in other threads while the next is decoded, or encode
// one while the next is produced.
#pragma once

#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/Jzip/QvBIO.h"

namespace QvPipeLib {

// A block slot: 64 coefficients in zigzag order, slot 0 the absolute DC value.
struct _BLK {
  int16_t c[64];
};

class QvJpeg {
 public:
  enum Flag : unsigned {
    kSoi = 0x01,
    kSof = 0x02,
    kDht = 0x04,
    kDqt = 0x08,
    kDri = 0x10,
    kSos = 0x20,
    kEnd = 0x40,
  };

  QvJpeg(QvBIO* in, QvBIO* out);
  virtual ~QvJpeg() = default;
  QvJpeg(const QvJpeg&) = delete;
  QvJpeg& operator=(const QvJpeg&) = delete;

  // Slice hooks: nComp scan components, block slots per unit (see QvSliceSlot), rows in the slice,
  // per-component vertical and horizontal block counts in the unit, units per row and the slice
  // buffer (null: no further slice follows; finish the one in flight). The base versions write or read
  // each block as 64 big-endian 16-bit values, component by component in the block order of the
  // component image.
  virtual void WriteSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks);
  virtual void ReadSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks);
  // Encoding: called before each unit row is encoded, with the count of the scan's unit rows that
  // must be in their slice buffers by now (counted over the slices in the order ReadSlice had them).
  // The base ReadSlice reads a slice before it returns, so the base version has nothing to wait for.
  virtual void AwaitRows(int64_t rows) { (void)rows; }

  // Copies bytes until one marker has been handled; more than limit stray bytes before it give 2.
  int ParseMarker(int limit);
  // Clears mask in the flags, then parses markers until all of mask is set or the end is reached.
  int ParseMetadata(unsigned mask);
  // Copies every remaining input byte.
  int ParseTail();
  int Flush();
  int DecodeScan();
  int EncodeScan();

  unsigned Flags() const { return m_uiFlags; }
  // Units (MCUs, or blocks for a one-component scan) per slice; 0 or less: one slice per scan.
  void SetSliceTarget(int64_t target) { m_i64SliceTarget = target; }
  int ScanComponents() const { return m_iNs; }
  // Blocks per row of scan component i, and block slots of one slice of the current scan.
  int QueryCompBlocks(int i) const;
  int64_t QuerySliceBlocks() const;
  const uint16_t* QuantTable(int scanComp) const { return m_Quant[m_Scan[scanComp].tq].data(); }

 protected:
  QvBIO* m_pIn;
  QvBIO* m_pOut;

 private:
  struct Huffman {
    uint8_t counts[17] = {};
    uint8_t symbols[256] = {};
    int total = 0;
    bool defined = false;
    bool decBuilt = false;
    bool encBuilt = false;
    uint16_t look[256] = {};  // code length << 8 | symbol for codes of up to 8 bits, 0 otherwise
    int32_t minCode[17] = {};
    int32_t maxCode[18] = {};
    int32_t valPtr[17] = {};
    uint16_t code[256] = {};
    uint8_t length[256] = {};
  };
  struct FrameComp {
    int id, h, v, tq;
  };
  struct ScanComp {
    int frame, h, v, tq, td, ta;
    int pred;
  };
  struct Geometry {
    int ns, slots;  // slots: the blocks of one unit, over all scan components
    int64_t units, rows, rowsPerSlice;
    int h[4], v[4];
  };

  int ReadByteCopy();
  int ReadU16Copy();
  void CopyBytes(int64_t n);
  void PutOut(unsigned b);
  int ParseFrame();
  int ParseHuffman();
  int ParseQuant();
  int ParseRestart();
  int ParseScan();
  int CopySegment();
  int CheckScanTables() const;
  int MakeGeometry(Geometry* g) const;
  void BuildDecode(Huffman& t);
  void BuildEncode(Huffman& t);
  int DecodeHuffman(const Huffman& t);
  void DecodeBlock(int sc, _BLK* blk);
  void EncodeBlock(int sc, const _BLK* blk);
  void PutBits(unsigned value, int n);
  void DecodeRestart();
  void EncodeRestart();
  void ResetPredictors();
  // The blocks of a slice starting at scan row first, in the scan's order.
  template <class F>
  void ForEachBlock(const Geometry& g, int64_t first, int64_t rows, _BLK* buf, bool lastSlice, F f);
  // The frame of DecodeScan and EncodeScan: checks the tables and geometry, builds the Huffman tables
  // of the direction, makes the two slice buffers and hands them to slices, then finishes the slice
  // hook and the byte alignment (also on failure); answers the parser code.
  template <class F>
  int RunScan(bool decoding, F slices);

  unsigned m_uiFlags = 0;
  int64_t m_i64SliceTarget = 0;
  int m_iP = 0, m_iY = 0, m_iX = 0, m_iNf = 0;
  FrameComp m_Frame[4] = {};
  int m_iRi = 0, m_iRestart = 0, m_iUnitsToRestart = 0;
  int m_iNs = 0;
  int m_iSs = 0, m_iSe = 0, m_iAhAl = 0;
  ScanComp m_Scan[4] = {};
  std::vector<uint16_t> m_Quant[4];
  bool m_bQuantDefined[4] = {};
  Huffman m_Huff[8];
};

}  // namespace QvPipeLib

namespace QvPipeLib {

// The slot of the first block of block row v of scan component comp in unit j of slice row o. A slice
// row holds, component after component, each component's blocks of all units (slots: the blocks of one
// unit, summed over the components), unit by unit, each unit's blocks row by row.
inline int64_t QvSliceSlot(int nComp, int slots, const int* vSamp, int64_t units, const int* hSamp, int comp, int64_t o,
                           int64_t j, int v) {
  int before = 0;
  for (int i = 0; i < comp && i < nComp; ++i) before += hSamp[i] * vSamp[i];
  return (o * slots + before) * units + j * hSamp[comp] * vSamp[comp] + v * hSamp[comp];
}

// Visits the block slots of scan component comp in a slice, in raster order of the component image:
// for each row of units, each block row of the component in the unit, each unit, each block column.
// After each row of units, rowDone(o) is called.
template <class F, class R>
void QvForCompBlocks(int nComp, int slots, int rows, const int* vSamp, int units, const int* hSamp, int comp, F f,
                     R rowDone) {
  for (int o = 0; o < rows; ++o) {
    for (int v = 0; v < vSamp[comp]; ++v)
      for (int j = 0; j < units; ++j) {
        int64_t base = QvSliceSlot(nComp, slots, vSamp, units, hSamp, comp, o, j, v);
        for (int h = 0; h < hSamp[comp]; ++h) f(base + h);
      }
    rowDone(o);
  }
}

template <class F>
void QvForCompBlocks(int nComp, int slots, int rows, const int* vSamp, int units, const int* hSamp, int comp, F f) {
  QvForCompBlocks(nComp, slots, rows, vSamp, units, hSamp, comp, f, [](int) {});
}

}  // namespace QvPipeLib
