// The string body's storage: states, inline and heap texts, shared blocks with their counts, the
// sharing limit, copy on write, resizing, swapping and the pool of body objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

using namespace QvLib;

namespace {

// Twelve characters is the longest text kept inside the body and thirteen the shortest that gets a
// heap block, so k12 and k13 sit on either side of that limit. k20 is well past it.
const wchar_t* k12 = L"abcdefghijkl";
const wchar_t* k13 = L"abcdefghijklm";
const wchar_t* k20 = L"abcdefghijklmnopqrst";

}  // namespace

TEST(QvGutzStates, NullEmptyAndValueAreDistinct) {
  QvGutz empty;
  EXPECT_TRUE(empty.IsInitialized());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.HasValue());
  QvGutz null{QvGutz::NullQvGutz{}};
  EXPECT_FALSE(null.IsInitialized());
  EXPECT_FALSE(null.IsEmpty());
  EXPECT_EQ(null.Length(), 0u);
  EXPECT_EQ(null.Ucode(), nullptr);
  EXPECT_FALSE(QvGutz(L'x', 0UL).IsInitialized());  // n copies with n = 0: null
  EXPECT_TRUE(QvGutz(L"abc", 0UL).IsEmpty());     // first 0 characters: empty
  EXPECT_FALSE(QvGutz(static_cast<const wchar_t*>(nullptr)).IsInitialized());
  EXPECT_TRUE(QvGutz(L"").IsEmpty());
  // Null and empty both have length 0, yet they compare as different and null sorts first.
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null < empty);
  // Index 3 equals the length of "abc", and reading there gives 0 rather than a character.
  EXPECT_EQ(QvGutz(L"abc")[3UL], 0);
  for (const QvGutz* g : {&empty, &null}) EXPECT_TRUE(g->IsValidQvGutz());
}

TEST(QvGutzSharing, InlineTextsShareNothingAndHeapTextsShareOneBlock) {
  QvGutz a(k12);
  QvGutz b(a);
  // An inline text lives in the body itself, so a copy has its own address and its own count of 1.
  EXPECT_NE(a.Ucode(), b.Ucode());
  EXPECT_EQ(b.GetReferenceCount(), 1);
  QvGutz h(k13);
  EXPECT_EQ(h.GetReferenceCount(), 1);
  {
    QvGutz c(h);
    EXPECT_EQ(c.Ucode(), h.Ucode());
    EXPECT_EQ(h.GetReferenceCount(), 2);
    QvGutz d;
    d = h;
    // The three users are h, c and d. Leaving the block destroys c and d, which must bring the
    // count back to 1.
    EXPECT_EQ(h.GetReferenceCount(), 3);
  }
  EXPECT_EQ(h.GetReferenceCount(), 1);
  EXPECT_TRUE(h.IsValidQvGutz());
}

TEST(QvGutzSharing, ABlockServesAtMost32767Bodies) {
  QvGutz src(k20);
  std::vector<QvGutz> copies;
  // Without the reservation the vector would relocate its elements while growing, which could take
  // extra references and disturb the exact count below.
  copies.reserve(32766);
  for (int i = 0; i < 32766; ++i) copies.emplace_back(src);
  // src itself is one user: 1 + 32766 = 32767, the full limit.
  EXPECT_EQ(src.GetReferenceCount(), 32767);
  // The next copy can't join the full block, so it gets a block of its own with a count of 1, and
  // the full block's count stays put.
  QvGutz extra(src);
  EXPECT_NE(extra.Ucode(), src.Ucode());
  EXPECT_EQ(extra.GetReferenceCount(), 1);
  EXPECT_EQ(src.GetReferenceCount(), 32767);
  QvGutz assigned(L"x");
  // Assignment keeps to the same limit as copy construction: the text is equal but the storage is
  // separate.
  assigned = src;
  EXPECT_NE(assigned.Ucode(), src.Ucode());
  EXPECT_TRUE(assigned == src);
  copies.clear();
  EXPECT_EQ(src.GetReferenceCount(), 1);
}

TEST(QvGutzSharing, MakeUniqueCopiesOnlySharedBlocks) {
  QvGutz a(k20);
  const wchar_t* before = a.Ucode();
  // With a count of 1 there is nobody to separate from, so the block and its address stay.
  a.MakeUnique();
  EXPECT_EQ(a.Ucode(), before);
  QvGutz b(a);
  // b leaves the block it shares with a, and both end as sole users of their own.
  b.MakeUnique();
  EXPECT_NE(b.Ucode(), a.Ucode());
  EXPECT_EQ(a.GetReferenceCount(), 1);
  EXPECT_EQ(b.GetReferenceCount(), 1);
  // A write through a copy never shows in the original.
  QvGutz c(a);
  c.SetAt(0, L'Z');
  EXPECT_EQ(a[0UL], L'a');
  EXPECT_EQ(c[0UL], L'Z');
}

TEST(QvGutzResize, MovesBetweenInlineAndHeap) {
  QvGutz a(k20);
  // Twelve characters fit inline again, so the text leaves its heap block here and goes back to
  // one at 13.
  a.SetLength(12);
  EXPECT_EQ(a.GetReferenceCount(), 1);
  EXPECT_TRUE(a == k12);
  EXPECT_TRUE(a.IsValidQvGutz());
  a.SetLength(13);
  // Index 12 is the place that the longer length added. The test fills it itself before comparing
  // with k13.
  a.SetAt(12, L'm');
  EXPECT_TRUE(a == k13);
  EXPECT_TRUE(a.IsValidQvGutz());
  QvGutz null{QvGutz::NullQvGutz{}};
  // Length 0 keeps a null body null instead of making it empty, while any real length, such as 3
  // below, gives it a value.
  null.SetLength(0);
  EXPECT_FALSE(null.IsInitialized());
  null.SetLength(3);
  EXPECT_EQ(null.Length(), 3u);
  QvGutz shared(k20), other(shared);
  // Shortening must not cut the block that other still uses.
  shared.SetLength(5);
  EXPECT_TRUE(other == k20);
  EXPECT_TRUE(shared == L"abcde");
  wchar_t* p = QvGutz(k20).Buffer();
  (void)p;
}

TEST(QvGutzSwap, InlineAndHeapTradePlaces) {
  QvGutz a(L"short"), b(k20);
  // The address is taken before the swap, so finding it in a afterwards proves that the block
  // itself changed hands and was not copied.
  const wchar_t* block = b.Ucode();
  a.Swap(b);
  EXPECT_EQ(a.Ucode(), block);
  EXPECT_TRUE(b == L"short");
  EXPECT_TRUE(a == k20);
  EXPECT_TRUE(a.IsValidQvGutz() && b.IsValidQvGutz());
  QvGutz n{QvGutz::NullQvGutz{}};
  // The null state travels with the swap like any other content.
  n.Swap(b);
  EXPECT_FALSE(b.IsInitialized());
  EXPECT_TRUE(n == L"short");
}

TEST(QvGutzPool, SwitchAnswersThePreviousState) {
  // Each switch returns the state before the call, so this first answer requires the pool to be
  // off when the test starts.
  EXPECT_FALSE(QvGutz::turn_cache_on());
  EXPECT_TRUE(QvGutz::turn_cache_on());
  std::vector<QvGutz*> bodies;
  for (int i = 0; i < 10; ++i) bodies.push_back(new QvGutz(k20));
  for (QvGutz* b : bodies) delete b;
  // The ten deleted bodies should now wait in the pool, so a new one must turn up at one of their
  // addresses.
  QvGutz* reused = new QvGutz(L"x");
  bool fromPool = false;
  for (QvGutz* b : bodies) fromPool |= b == reused;
  EXPECT_TRUE(fromPool);
  delete reused;
  EXPECT_TRUE(QvGutz::turn_cache_off());
  QvGutz::FlushCache();
  EXPECT_FALSE(QvGutz::turn_cache_off());
}

TEST(QvGutzErrors, CallerErrorsAreReportedAndChangeNothing) {
  // Being static, the counter can be used by a lambda that captures nothing.
  static int reports = 0;
  QvSetAlertReporter([](const std::string&, const std::string&) {
    ++reports;
    return QvAlertAnswer::kContinue;
  });
  QvGutz a(L"abc");
  reports = 0;
  EXPECT_EQ(a[7UL], 0);
  a.Insert(9, L"x");
  a.Replace(2, 1, L"x");
  a.Erase(3, 1);
  a.Concat(static_cast<const wchar_t*>(nullptr));
  // Each of the five calls above reports once. kContinue lets them return, and the text must still
  // be "abc".
  EXPECT_EQ(reports, 5);
  EXPECT_TRUE(a == L"abc");
  QvGutz n{QvGutz::NullQvGutz{}};
  // Reversing a null body counts as a caller error too and adds the sixth report.
  n.Reverse();
  EXPECT_EQ(reports, 6);
  QvSetAlertReporter(nullptr);
}
