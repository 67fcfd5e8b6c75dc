// The byte buffer: growth and reuse of the block, the fixed little-endian layout of the typed setters
// and getters, index errors, termination and the Resize contents rules.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "QvLib/QvBuffer.h"
#include "QvLib/QvHooks.h"

using namespace QvLib;

// Drives QvBuffer objects through their public calls and checks the used length, the capacity, the
// block address and the stored bytes as separate things. The tests build their own buffers and can
// run in any order. Where misuse is reported rather than thrown, they compare QvHookReportCount
// with a count taken beforehand, so earlier reports do not matter.
TEST(Buffer, TypedSettersAndGetters) {
  QvBuffer b;
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.Data(), nullptr);
  ASSERT_TRUE(b.SetFromInt32(0x01020304));
  ASSERT_EQ(b.Size(), 4u);
  // Compares the raw bytes, because a setter and getter that shared a wrong byte order would still
  // agree with each other.
  EXPECT_EQ(std::memcmp(b.Data(), "\x04\x03\x02\x01", 4), 0);
  long long l = 77;
  // Four used bytes are not a 64-bit value: the getter refuses and leaves l at 77.
  EXPECT_FALSE(b.GetInt64(l));
  EXPECT_EQ(l, 77);
  int i = 0;
  EXPECT_TRUE(b.GetInt32(i));
  EXPECT_EQ(i, 0x01020304);
  ASSERT_TRUE(b.SetFromInt32(-2));
  EXPECT_TRUE(b.GetInt32(i));
  EXPECT_EQ(i, -2);
  unsigned int d = 0;
  EXPECT_TRUE(b.GetDWord(d));
  EXPECT_EQ(d, 0xFFFFFFFEu);

  ASSERT_TRUE(b.SetFromInt64(-0x0102030405060708LL));
  EXPECT_EQ(b.Size(), 8u);
  // The length must match exactly; eight bytes are refused for a 32-bit read although they would
  // be enough.
  EXPECT_FALSE(b.GetInt32(i));
  EXPECT_TRUE(b.GetInt64(l));
  EXPECT_EQ(l, -0x0102030405060708LL);
  // The default is stored on failure, but the result is still false, so a caller can tell a
  // default from a stored value.
  EXPECT_FALSE(b.GetInt32OrDefaultValue(i, 42));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(b.GetInt64OrDefaultValue(l, 5));
  EXPECT_EQ(l, -0x0102030405060708LL);
  EXPECT_FALSE(b.GetDWordOrDefaultValue(d, 9u));
  EXPECT_EQ(d, 9u);
}

TEST(Buffer, GrowsOnlyWhenNeededAndExactly) {
  QvBuffer b(16);
  const unsigned char* block = b.Data();
  // Four bytes fit into the 16 already held, so the block must stay at the same address.
  ASSERT_TRUE(b.SetFromDWord(7));
  EXPECT_EQ(b.Capacity(), 16u);
  EXPECT_EQ(b.Data(), block);
  EXPECT_EQ(b.Size(), 4u);
  // 40 exceeds 16, and the capacity becomes exactly 40, with no rounding up. The byte 7 is the low
  // byte of the value stored above.
  ASSERT_TRUE(b.Resize(40, kQvDataKeep));
  EXPECT_EQ(b.Capacity(), 40u);
  EXPECT_EQ(*b.At(0), 7);
  ASSERT_TRUE(b.Resize(3, kQvDataKeep));
  EXPECT_EQ(b.Capacity(), 40u);  // never shrinks
  EXPECT_EQ(b.Size(), 3u);
}

TEST(Buffer, ResizeRules) {
  QvBuffer b(32);
  // Fills the block with a non-zero byte, so that leftovers would show if kQvDataZero cleared too
  // little, either in the four used bytes or in the six after them.
  b.SetTo('x');
  ASSERT_TRUE(b.Resize(4, kQvDataKeep));
  ASSERT_TRUE(b.Resize(10, kQvDataZero));
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(*b.At(i), 0) << i;
  // Growing with kQvDataKeep keeps min(used, n) bytes.
  QvBuffer c;
  c.SetBufferContents("abcdef", 6);
  ASSERT_TRUE(c.Resize(100, kQvDataKeep));
  EXPECT_EQ(std::memcmp(c.Data(), "abcdef", 6), 0);
  unsigned long before = QvHookReportCount();
  EXPECT_TRUE(c.Resize(8, static_cast<DataStatus>(7)));  // reported, then treated as "don't care"
  EXPECT_EQ(QvHookReportCount(), before + 1);
  EXPECT_EQ(c.Size(), 8u);
}

TEST(Buffer, IndexErrors) {
  QvBuffer b(5);
  EXPECT_NO_THROW(b.At(4));
  try {
    b.At(5);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "QvBuffer::At()");
  }
  QvBuffer w(8);
  // Eight bytes hold two wide characters of four bytes, so index 1 is the last valid one.
  EXPECT_NO_THROW(w.WchAt(1));
  try {
    w.WchAt(2);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "QvBuffer::WchAt()");
  }
  const QvBuffer empty;
  EXPECT_THROW(empty.At(0), std::out_of_range);
}

TEST(Buffer, SetBufferContentsKeepsLongerUsedLength) {
  QvBuffer b;
  b.SetBufferContents("12345678", 8);
  // The used length becomes the larger of 8 and 3, so the old tail "45678" stays in use.
  b.SetBufferContents("abc", 3);
  EXPECT_EQ(b.Size(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 8), "abc45678");
  b.SetBufferContents("0123456789", 10);
  EXPECT_EQ(b.Size(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 10), "0123456789");
}

TEST(Buffer, TerminationAndValidation) {
  QvBuffer b;
  b.SetBufferContents("hello", 5);
  // A position equal to the used length is refused; the buffer does not grow to make room for the
  // NUL.
  EXPECT_FALSE(b.TerminateString(5));
  unsigned long before = QvHookReportCount();
  b.VALIDATE_STRING();  // no NUL within the used length
  EXPECT_EQ(QvHookReportCount(), before + 1);
  // The NUL goes to index 3 and the used length is cut to 3 + 1 = 4.
  EXPECT_TRUE(b.TerminateString(3));
  EXPECT_EQ(b.Size(), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.Data()), "hel");
  b.VALIDATE_STRING();
  EXPECT_EQ(QvHookReportCount(), before + 1);

  QvBuffer w(12);
  w.WchSetTo(L'z');
  EXPECT_EQ(*w.WchAt(2), L'z');
  w.VALIDATE_WSTRING();
  EXPECT_EQ(QvHookReportCount(), before + 2);
  EXPECT_FALSE(w.TerminateUnicodeString(3));
  // The NUL at character 1 leaves two characters in use, 2 * 4 = 8 bytes.
  EXPECT_TRUE(w.TerminateUnicodeString(1));
  EXPECT_EQ(w.Size(), 8u);
  w.VALIDATE_WSTRING();
  EXPECT_EQ(QvHookReportCount(), before + 2);
}

TEST(Buffer, CopyAssignSwapAndWipe) {
  QvBuffer a(10);
  a.SetTo('q');
  // Makes the used length (4) differ from the capacity (10), so the copy below shows that both are
  // carried over.
  a.Resize(4, kQvDataKeep);
  QvBuffer b(a);
  EXPECT_EQ(b.Size(), 4u);
  EXPECT_EQ(b.Capacity(), 10u);
  EXPECT_NE(b.Data(), a.Data());
  EXPECT_EQ(std::memcmp(b.Data(), "qqqq", 4), 0);
  QvBuffer c;
  c = a;
  EXPECT_EQ(c.Size(), 4u);
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
  // An assignment that gave up its own block before copying would lose the length checked below.
  c = c;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  EXPECT_EQ(c.Size(), 4u);
  QvBuffer empty;
  c = empty;
  EXPECT_EQ(c.Data(), nullptr);
  EXPECT_EQ(c.Size(), 0u);
  const unsigned char* pa = a.Data();
  a.Swap(c);
  EXPECT_EQ(c.Data(), pa);
  EXPECT_EQ(a.Data(), nullptr);
  c.Wipe();
  // At() throws beyond the used length, so this loop also shows that Wipe kept the four bytes in
  // use.
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(*c.At(i), 0);
}
