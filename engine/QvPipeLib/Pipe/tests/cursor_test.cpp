// The byte and bit cursors over a stream, driven on one thread: the producer side is filled first,
// then the consumer side is read.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvBitStream.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

using namespace QvPipeLib;
using QvPipeTest::Caught;
using QvLib::QvError;
using QvLib::QvErrorInfo;

namespace {

// Queues the pieces as separate data buffers and closes the stream.
void Fill(QvDataStream& s, const std::vector<std::string>& pieces) {
  for (const std::string& p : pieces) {
    QvPipeBuffer* b = s.AcquireEmptyBuffer();
    std::copy(p.begin(), p.end(), b->Start());
    b->SetSize(p.size());
    s.WriteDataBuffer(b);
  }
  s.WriteClose(nullptr);
  s.SetNoMoreData();
}

// Drains a stream as a consumer would and answers the data and the buffer sizes.
std::string Drain(QvDataStream& s, std::vector<size_t>* sizes = nullptr) {
  std::string out;
  QvPipeBuffer* own = new QvPipeBuffer(size_t{16});
  QvPipeBuffer* data = nullptr;
  while (s.SwapEmptyBufferForNextDataBuffer(own, data)) {
    out.append(data->m_pReadPos, data->m_pWriteEnd);
    if (sizes) sizes->push_back(data->Size());
    own = data;
  }
  delete own;
  return out;
}

}  // namespace

TEST(QvBufStream, ReadBytesStopsAtTheEndUnlessAMinimumIsAsked) {
  QvDataStream s(8, 64);
  Fill(s, {"ab", "cd"});
  QvBufStream in(&s);
  unsigned char got[10];
  EXPECT_EQ(in.ReadBytes(got, 10, 0), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "abcd");
  EXPECT_EQ(s.BytesRead(), 4u);

  QvDataStream t(8, 64);
  Fill(t, {"ab", "cd"});
  QvBufStream in2(&t);
  QvErrorInfo e = Caught([&] { in2.ReadBytes(got, 10, 5); });
  EXPECT_EQ(e.id, 7006);
  EXPECT_EQ(e.level, QvLib::kQvLevelSevere);
  EXPECT_EQ(t.BytesRead(), 4u);  // what was consumed still counts
}

TEST(QvBufStream, ReadQueueNeverJoinsBuffers) {
  QvDataStream s(8, 64);
  Fill(s, {std::string(20, 'x'), std::string(30, 'y')});
  QvBufStream in(&s);
  unsigned char* p = nullptr;
  // The own buffer is empty: the first call swaps in the 20-byte buffer.
  EXPECT_EQ(in.ReadQueue(p, 100, 0), 20u);
  EXPECT_EQ(*p, 'x');
  EXPECT_THROW(in.ReadQueue(p, 100, 50), std::underflow_error);
  EXPECT_EQ(in.ReadQueue(p, 5, 5), 5u);
  in.ReadSkip(20);
  EXPECT_EQ(s.BytesRead(), 20u);  // ReadQueue counts nothing, ReadSkip what it skips
  EXPECT_EQ(in.ReadQueue(p, 100, 1), 30u);
  EXPECT_EQ(*p, 'y');
  EXPECT_THROW(in.ReadSkip(31), std::underflow_error);
  in.ReadSkip(30);
  EXPECT_EQ(in.ReadQueue(p, 100, 0), 0u);  // the end
  EXPECT_EQ(in.ReadQueue(p, 100, 0), 0u);  // and it stays the end
  EXPECT_EQ(Caught([&] { in.ReadQueue(p, 100, 1); }).id, 7006);
  EXPECT_FALSE(in.PeekNextBuffer());
}

TEST(QvBufStream, WriteBytesFillsBuffersAndFinalizeEndsTheData) {
  QvDataStream s(8, 4096);
  QvBufStream out(&s);
  delete out.SetPipeBuffer(nullptr);
  EXPECT_THROW(out.WriteBytes(reinterpret_cast<const unsigned char*>("x"), 1), std::overflow_error);
  out.Reset();  // the own 1 MiB buffer again
  std::string text(2 * QvBufStream::kOwnBufferSize + 5, 'q');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  std::string got;
  std::vector<size_t> sizes;
  std::thread drain([&] { got = Drain(s, &sizes); });
  out.WriteBytes(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size()));
  out.Finalize();
  drain.join();
  EXPECT_EQ(got, text);
  // The first buffer is the own 1 MiB one; the rest went into the stream's 4 KiB buffers.
  EXPECT_EQ(sizes.front(), QvBufStream::kOwnBufferSize);
}

TEST(QvBufStream, WriteQueueGivesRoomAndSkipCommitsIt) {
  QvDataStream s(8, 8);
  QvBufStream out(&s);
  delete out.SetPipeBuffer(nullptr);
  out.AddNextBuffer();  // an 8-byte stream buffer
  unsigned char* p = nullptr;
  ASSERT_EQ(out.WriteQueue(p, 5, 5), 5u);
  std::copy_n("hello", 5, p);
  out.WriteSkip(5);
  EXPECT_THROW(out.WriteSkip(4), std::overflow_error);
  // 5 more do not fit beside "hello": the full-enough buffer is queued and a fresh one offered.
  ASSERT_EQ(out.WriteQueue(p, 5, 1), 5u);
  std::copy_n("world", 5, p);
  out.WriteSkip(5);
  // 100 does not fit: "world" is queued, and the fresh buffer's 8 bytes are below the minimum 9.
  EXPECT_THROW(out.WriteQueue(p, 100, 9), std::overflow_error);
  EXPECT_EQ(out.WriteQueue(p, 100, 2), 8u);
  out.AddNextBuffer();
  out.AddNextBuffer();  // nothing written in between: no empty buffer is queued
  out.Finalize();
  EXPECT_EQ(Drain(s), "helloworld");
}

TEST(QvBufStream, FlushQueuesOnlyWhatHoldsData) {
  QvDataStream s(8, 8);
  QvBufStream out(&s);
  out.Flush();  // empty: nothing queued
  EXPECT_EQ(s.DataCount(), 0);
  out.WriteBytes(reinterpret_cast<const unsigned char*>("ab"), 2);
  out.Flush();
  EXPECT_EQ(s.DataCount(), 1);
  out.Finalize();
  EXPECT_EQ(Drain(s), "ab");
}

TEST(QvBitStream, FlushWithPadFillsTheLastByteWithOnes) {
  QvDataStream s(8, 8);
  QvBitStream out(&s);
  out.PutBits(0b101, 3);
  out.Flush(1);
  out.PutBits(0b101, 3);
  out.Finalize();  // zero padding
  EXPECT_EQ(Drain(s), std::string("\xFD\x05", 2));
}

TEST(QvBitStream, WritesAndReadsLeastSignificantFirstAcrossBuffers) {
  QvDataStream s(64, 3);
  QvBitStream out(&s);
  delete out.SetPipeBuffer(nullptr);
  out.AddNextBuffer();
  std::vector<std::pair<uint32_t, int>> fields;
  for (int i = 0; i < 200; ++i) fields.push_back({static_cast<uint32_t>(i * 2654435761u) & QvBitStream::m_aui32MaskArray[1 + i % 25], 1 + i % 25});
  std::string bytes;
  std::thread drain([&] { bytes = Drain(s); });
  for (auto [v, n] : fields) out.PutBits(v, n);
  out.Finalize();
  drain.join();

  QvDataStream t(400, 8);
  std::vector<std::string> pieces;
  for (size_t i = 0; i < bytes.size(); i += 5) pieces.push_back(bytes.substr(i, 5));
  Fill(t, pieces);
  QvBitStream in(&t);
  for (auto [v, n] : fields) ASSERT_EQ(in.GetBits(n), v) << n;
  in.AlignToByte();
  EXPECT_FALSE(in.TryNeedBits(8));
  EXPECT_EQ(Caught([&] { in.NeedBits(1); }).id, 7006);
  EXPECT_EQ(t.BytesRead(), bytes.size());
}

TEST(QvBitStream, MaskTableIsPowersOfTwoLessOne) {
  for (int i = 0; i < 32; ++i) EXPECT_EQ(QvBitStream::m_aui32MaskArray[i], (1u << i) - 1);
  EXPECT_EQ(QvBitStream::m_aui32MaskArray[32], 0xFFFFFFFFu);
}
