// The Deflate and Deflate64 encoder, independent of the pipe.
//
// Levels 0 and 1 parse greedily with the bucket finder (QvHashBucketFinder: two four-byte candidates
// and one near three-byte candidate a position, blocks of up to 16384 values); levels 2 to 4 greedily
// with the hash-chain finder (fast bytes 32, chain depth 32); levels 5 to 9 parse optimally with the
// binary-tree finder: bit prices come from the previous block's code (the first block's literal
// prices from its own byte counts), and a shortest-path search over up to 4096 positions picks
// literals and matches; levels 5 and 6 put only part of the positions inside a long match into the
// tree. Levels 7 to 9 (fast bytes
// 64, depth 48) also replay each block from a match cache: a second pass re-parses with the block's own
// code, the fixed code is tried for short blocks, and a block may be split in two, twice over, when
// the halves cost less. Each block is sent dynamic, fixed or stored, whichever is cheapest.
//
// The encoder reads its whole input through a QvDeflateSource and hands whole bytes to a QvDeflateSink;
// a write that ends in a partial byte (the header of a stored block, whose length fields must start on
// a byte boundary, and the end of the output) carries a marker of (valid bits in the last byte) + 8,
// which lets the multi-threaded coder splice independently coded chunks into one stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateTables.h"

namespace QvPipeLib {

class QvDeflateSource {
 public:
  virtual ~QvDeflateSource() = default;
  // Up to n bytes; 0 only at the end of the input.
  virtual size_t Read(uint8_t* buffer, size_t n) = 0;
};

class QvDeflateSink {
 public:
  virtual ~QvDeflateSink() = default;
  virtual void Write(const uint8_t* data, size_t n, unsigned marker) = 0;
  // Called after each block; false stops the encoding (QvDeflateEncoder::Encode throws 7030).
  virtual bool Progress(uint64_t /*inBytes*/, uint64_t /*outBytes*/) { return true; }
};

class QvDeflateEncoderImpl;

class QvDeflateEncoder {
 public:
  QvDeflateEncoder();
  ~QvDeflateEncoder();
  QvDeflateEncoder(const QvDeflateEncoder&) = delete;
  QvDeflateEncoder& operator=(const QvDeflateEncoder&) = delete;

  // Level 0 to 9 (0 compresses like 1; out-of-range values are clamped).
  void Configure(int level, DeflateType type);
  // Compresses the whole input. With finish the last block is final; without it the output ends after
  // a non-final block with a partial byte (marker). Returns the bytes handed to the sink. Failures of
  // the source or sink pass through.
  uint64_t Encode(QvDeflateSource& source, QvDeflateSink& sink, bool finish);
  // The same, with the bytes that precede the input in the stream being built (at most the history
  // size is used): matches may reach back into them, as the decoder will have them in its window.
  uint64_t Encode(QvDeflateSource& source, QvDeflateSink& sink, bool finish, const uint8_t* history,
                  size_t historySize);
  uint64_t BytesRead() const;

 private:
  std::unique_ptr<QvDeflateEncoderImpl> impl_;
};

}  // namespace QvPipeLib
