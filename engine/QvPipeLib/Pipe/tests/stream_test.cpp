// Data streams on one thread: the buffer protocol's ends and signals, lazy buffers, Reset, the ring and
// the byte-level interface.
#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvDataStream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

using namespace QvPipeLib;
using QvPipeTest::Caught;
using QvLib::QvError;
using QvLib::QvErrorInfo;

namespace {

// Drives buffers, the registry, the ring and streams from a single thread, playing producer and
// consumer in turn. Nobody else can wake a waiting call, so the tests queue data or set an end
// signal before asking for what might not be there. This helper is the producer's round: acquire,
// fill, size, write. Ownership moves with the pointer: a written buffer belongs to the stream,
// while one that was acquired or swapped out is the test's to pass back or delete. Failures are
// compared by the id and level that Caught answers.
void Queue(QvDataStream& s, const std::string& text) {
  QvPipeBuffer* b = s.AcquireEmptyBuffer();
  // The copy checks no capacity, so the text has to fit; the callers here use 64-byte buffers and
  // at most four characters.
  std::copy(text.begin(), text.end(), b->Start());
  b->SetSize(text.size());
  s.WriteDataBuffer(b);
}

}  // namespace

TEST(QvPipeBuffer, SetSizeAcceptsTheCapacityAndRejectsMore) {
  QvPipeBuffer b(size_t{16});
  b.SetSize(16);
  EXPECT_EQ(b.Size(), 16u);
  EXPECT_EQ(b.m_pReadPos, b.Start());
  EXPECT_THROW(b.SetSize(17), std::out_of_range);
  // A rejected size leaves the previous one in place.
  EXPECT_EQ(b.Size(), 16u);
}

// One instance, and a default stream takes its buffers' size from it.
TEST(QvPipeRegistry, StreamsTakeTheirBuffersFromIt) {
  QvPipeRegistry& r = QvPipeRegistry::Instance();
  EXPECT_EQ(&r, &QvPipeRegistry::Instance());
  EXPECT_LE(r.m_i32BuffersCommitted, r.m_i32BuffersPerStream);
  // The registry is one object for the whole process, so its size is saved here and put back at
  // the end; the later test of default streams expects the usual value.
  const int32_t saved = r.m_i32BufferSize;
  for (int32_t size : {saved, 4096, 1}) {
    r.m_i32BufferSize = size;
    // Built after the size is set, and anew in each round, so that the stream works with the
    // changed value.
    QvDataStream s;
    QvPipeBuffer* b = s.AcquireEmptyBuffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Capacity(), static_cast<uint64_t>(size));
    delete b;
  }
  r.m_i32BufferSize = saved;
}

TEST(QvDataStream, CloseOnlyEndsAtOnceAndASecondSwapIsUnexpectedEnd) {
  QvDataStream s(4, 64);
  // Null means that the producer holds no buffer to hand back with the close.
  s.WriteClose(nullptr);
  s.SetNoMoreData();
  QvPipeBuffer* own = new QvPipeBuffer(size_t{64});
  QvPipeBuffer* data = nullptr;
  EXPECT_FALSE(s.SwapEmptyBufferForNextDataBuffer(own, data));
  EXPECT_EQ(data, nullptr);
  ASSERT_NE(own, nullptr);  // still the caller's
  // The first swap used up the end marker; asking again is a fatal error, not another false.
  QvErrorInfo e = Caught([&] { s.SwapEmptyBufferForNextDataBuffer(own, data); });
  EXPECT_EQ(e.id, 7006);
  EXPECT_EQ(e.level, QvLib::kQvLevelFatal);
  delete own;
}

TEST(QvDataStream, SwapHandsTheEmptyBufferToThePoolAndTakesDataInOrder) {
  QvDataStream s(4, 64);
  Queue(s, "one");
  Queue(s, "two");
  // A capacity other than the stream's 64 shows that the pool also takes buffers the stream did
  // not allocate.
  QvPipeBuffer* own = new QvPipeBuffer(size_t{32});
  QvPipeBuffer* data = nullptr;
  ASSERT_TRUE(s.SwapEmptyBufferForNextDataBuffer(own, data));
  EXPECT_EQ(own, nullptr);
  EXPECT_EQ(std::string(data->m_pReadPos, data->m_pWriteEnd), "one");
  // The consumer's usual cycle: the buffer just read becomes the empty one for the next swap.
  own = data;
  ASSERT_TRUE(s.SwapEmptyBufferForNextDataBuffer(own, data));
  EXPECT_EQ(std::string(data->m_pReadPos, data->m_pWriteEnd), "two");
  EXPECT_EQ(s.PoolCount(), 2);  // the 32-byte one and "one"
  // Only "two" is still held here; the other buffers went back to the stream.
  delete data;
}

TEST(QvDataStream, ShutdownMakesTheProducerStopAtOnce) {
  QvDataStream s(4, 64);
  s.Shutdown();
  // The shutdown is noticed before a buffer is allocated, so the created count stays 0.
  QvErrorInfo e = Caught([&] { s.AcquireEmptyBuffer(); });
  EXPECT_EQ(e.id, 7003);
  EXPECT_EQ(e.level, QvLib::kQvLevelFatal);
  EXPECT_EQ(s.BuffersCreated(), 0);
  EXPECT_EQ(Caught([&] { s.WriteClose(nullptr); }).id, 7003);
}

TEST(QvDataStream, AStoredErrorReachesTheConsumerWithItsLevel) {
  QvDataStream s(4, 64);
  Queue(s, "data");
  // The error overtakes the queued buffer: the next swap throws although "data" was never read.
  s.SetError(QvErrorInfo(7010, QvLib::kQvLevelSevere));
  QvPipeBuffer* own = nullptr;
  QvPipeBuffer* data = nullptr;
  QvErrorInfo e = Caught([&] { s.SwapEmptyBufferForNextDataBuffer(own, data); });
  EXPECT_EQ(e.id, 7010);
  EXPECT_EQ(e.level, QvLib::kQvLevelSevere);
}

TEST(QvDataStream, BuffersAreAllocatedOnlyWhenNeededAndUpToTheBound) {
  QvDataStream s(3, 64);
  EXPECT_EQ(s.BuffersCreated(), 0);
  QvPipeBuffer* a = s.AcquireEmptyBuffer();
  EXPECT_EQ(s.BuffersCreated(), 1);
  EXPECT_EQ(a->Capacity(), 64u);
  a->SetSize(1);
  // A written buffer still counts towards the bound: one queued and two held make 3.
  s.WriteDataBuffer(a);
  QvPipeBuffer* b = s.AcquireEmptyBuffer();
  QvPipeBuffer* c = s.AcquireEmptyBuffer();
  EXPECT_EQ(s.BuffersCreated(), 3);
  // At the bound with nothing in the pool: a consumer that is done makes the producer end quietly.
  s.Done();
  QvErrorInfo e = Caught([&] { s.AcquireEmptyBuffer(); });
  // Id 0 with level none marks a quiet end, unlike the fatal 7003 after a shutdown.
  EXPECT_EQ(e.id, 0);
  EXPECT_EQ(e.level, QvLib::kQvLevelNone);
  EXPECT_EQ(s.BuffersCreated(), 3);
  // These two were never written to the stream, so the test still owns them.
  delete b;
  delete c;
}

TEST(QvDataStream, DefaultStreamsUseTheRegistryBufferSize) {
  QvDataStream s;
  QvPipeBuffer* b = s.AcquireEmptyBuffer();
  // 8 MiB (8 * 1024 * 1024), which holds only while the registry has its default size.
  EXPECT_EQ(b->Capacity(), 8388608u);
  delete b;
}

TEST(QvDataStream, ResetReturnsEveryBufferAndClearsTheRun) {
  QvDataStream s(4, 64);
  Queue(s, "abc");
  Queue(s, "def");
  // Sets each signal a run can leave behind, so that Reset has all of them to clear.
  s.WriteClose(nullptr);
  s.Done();
  s.Shutdown();
  s.SetError(QvErrorInfo(7010, QvLib::kQvLevelSevere));
  s.AddBytesRead(5);
  int created = s.BuffersCreated();
  s.Reset();
  // Buffers still queued as data go to the pool too, ready for reuse, so the pool ends up with as
  // many as were created.
  EXPECT_EQ(s.PoolCount(), created);
  EXPECT_EQ(s.DataCount(), 0);
  EXPECT_FALSE(s.IsDone() || s.IsShutdown() || s.HasError() || s.NoMoreData() || s.EndSeen());
  EXPECT_EQ(s.BytesRead(), 0u);
  // A new run works from a clean state.
  Queue(s, "x");
  s.WriteClose(nullptr);
  QvPipeBuffer* own = nullptr;
  QvPipeBuffer* data = nullptr;
  ASSERT_TRUE(s.SwapEmptyBufferForNextDataBuffer(own, data));
  EXPECT_EQ(data->Size(), 1u);
  own = data;
  // At the end, own stays with the caller, which is why it is deleted below.
  EXPECT_FALSE(s.SwapEmptyBufferForNextDataBuffer(own, data));
  delete own;
}

TEST(QvDataStreamQueue, KeepsOrderAcrossTheWrap) {
  QvDataStreamQueue q(3);
  QvPipeBuffer* b[5];
  for (auto& p : b) p = new QvPipeBuffer(size_t{1});
  q.AddBuffer(b[0]);
  q.AddBuffer(b[1]);
  EXPECT_EQ(q.GetFrontBuffer(), b[0]);
  // Removing only takes the buffer out of the ring and does not free it, hence the deletes further
  // down.
  q.RemoveFrontBuffer();
  q.AddBuffer(b[2]);
  q.AddBuffer(b[3]);  // wraps
  EXPECT_EQ(q.Count(), 3);
  // With three slots, b[3] went into the place b[0] had left, yet it must come out last.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(q.GetFrontBuffer(), b[i]);
    q.RemoveFrontBuffer();
  }
  EXPECT_FALSE(q.HasBuffers());
  EXPECT_EQ(q.NextIndex(2), 0);
  delete b[0];
  delete b[1];
  delete b[2];
  delete b[3];
  q.AddBuffer(b[4]);  // freed by the ring
}

TEST(QvDataStream, ByteLevelWritesAndReadsCrossBuffers) {
  QvDataStream s(8, 4);
  const unsigned char text[] = "abcdefghij";
  s.WriteBytes(text, 10);  // buffers of 4, 4 and 2
  s.WriteClose(nullptr);
  unsigned char got[16] = {};
  unsigned long n = 0;
  // The refused call takes nothing from the stream: the next read still starts at "a".
  EXPECT_FALSE(s.ReadBytes(got, 2, 3, n));  // no room
  // Six bytes are the whole first buffer, "abcd", and "ef" from the second.
  ASSERT_TRUE(s.ReadBytes(got, sizeof got, 6, n));
  EXPECT_EQ(n, 6u);
  ASSERT_TRUE(s.ReadBytes(got + 6, sizeof got - 6, 10, n));  // stops at the end with what there was
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 10), "abcdefghij");
  EXPECT_EQ(s.BytesRead(), 10u);
  EXPECT_EQ(Caught([&] { s.ReadBytes(got, sizeof got, 1, n); }).id, 7006);
}

TEST(QvDataStream, ByteLevelBitsAreMostSignificantFirst) {
  QvDataStream s(8, 4);
  s.WriteBits(0b101, 3);
  s.FillBitsToNextByte(1);  // 101 11111
  s.WriteBits(0x3C, 8);
  s.WriteBit(1);
  s.FlushBits();  // 1000 0000
  s.WriteClose(nullptr);
  unsigned char got[4] = {};
  unsigned long n = 0;
  ASSERT_TRUE(s.ReadBytes(got, sizeof got, 3, n));
  EXPECT_EQ(n, 3u);
  // The bits 101 and five filling ones make 10111111, which is 0xBF.
  EXPECT_EQ(got[0], 0xBF);
  EXPECT_EQ(got[1], 0x3C);
  EXPECT_EQ(got[2], 0x80);
}

TEST(QvDataStream, ByteLevelReadBitsRightAlignsAShortTail) {
  QvDataStream s(8, 4);
  s.WriteByte(0xA5);
  s.WriteClose(nullptr);
  unsigned int v = 0;
  int got = 0;
  // 0xA5 is 1010 0101, so the first four bits give 0xA.
  ASSERT_TRUE(s.ReadBits(v, 4, got));
  EXPECT_EQ(v, 0xAu);
  ASSERT_TRUE(s.ReadBits(v, 12, got));  // only 4 left
  EXPECT_EQ(got, 4);
  // The tail 0101 arrives as 5, not shifted up to fill the 12 bits asked for; got tells how many
  // bits count.
  EXPECT_EQ(v, 0x5u);
}
