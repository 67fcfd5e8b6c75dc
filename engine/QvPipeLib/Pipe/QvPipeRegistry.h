// The fixed tuning values of the pipe and of the codecs that cut their work into pieces.
//
// One process-wide instance, made on first use; nothing changes the values. A data stream circulates
// up to m_i32BuffersPerStream buffers of m_i32BufferSize bytes, but allocates each one only when a
// producer first needs it and never more than m_i32BuffersCommitted, so a stream whose consumer keeps up
// holds one or two buffers and a stalled one at most m_i32BuffersCommitted.
#pragma once

#include <cstdint>

namespace QvPipeLib {

class QvPipeRegistry {
 public:
  static QvPipeRegistry& Instance();

  int32_t m_i32BuffersPerStream = 10;
  int32_t m_i32BufferSize = 8388608;
  int32_t m_i32DeflateMinChunk = 131072;
  int32_t m_i32DeflateMaxChunk = 33554432;
  int32_t m_i32DeflateChunksInFlight = 32;
  int32_t m_i32DeflateThreads = 0;
  int32_t m_i32XzMinBlock = 1048576;
  int32_t m_i32XzMaxBlock = 134217728;
  int32_t m_i32XzThreads = 0;
  int32_t m_i32ZstdWorkers = 0;
  // Buffers a stream allocates at most (of its m_i32BuffersPerStream): bounds a pipe's memory. Two keep
  // producer and consumer busy at once (a copy through the pipe runs as fast as with four or ten); a
  // node may hold at most one output buffer it has not queued besides the one it is taking.
  int32_t m_i32BuffersCommitted = 2;
};

}  // namespace QvPipeLib
