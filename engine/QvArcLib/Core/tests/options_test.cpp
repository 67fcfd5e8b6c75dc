// Option objects against their format's capabilities: refusals are QvFatalError 1 and change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "ArcTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"

using arctest::FakeSupport;
using namespace QvArcLib;

namespace {

// Turns the outcome of f into a number that EXPECT_EQ can compare: the ID carried by a
// QvFatalError, or -1 when f returns normally. In these tests 1 therefore means refused and -1
// means accepted. An exception of another type is not caught here and fails the running test.
int Refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const QvLib::QvFatalError& e) {
    return e.GetID();
  }
  return -1;
}

}  // namespace

// No flag of the fake is set, so each constructor meets a format that grants nothing. The check
// happens on construction: a refused options object never comes into being.
TEST(ArcOptions, ReadOnlyFormatRefusesEveryChangingOperation) {
  auto s = std::make_shared<FakeSupport>();
  std::shared_ptr<QvArcSupportInfo> info = s;
  EXPECT_EQ(Refusal([&] { QvArcAddOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcDeleteOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcRenameOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcTestOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcExtTestOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcFixOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcSplitOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcEncryptOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcCommentOptions o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvArcEncryptResults o(info); }), 1);
  EXPECT_EQ(Refusal([&] { QvAddSplitOptions o(info); }), 1);
  // Extraction needs no grant, so this constructor succeeds where the ones above throw. A null
  // support pointer is refused with the same ID 1.
  EXPECT_EQ(Refusal([&] { QvArcExtractOptions o(info); }), -1);
  EXPECT_EQ(Refusal([&] { QvArcExtractOptions o(nullptr); }), 1);
}

TEST(ArcOptions, SettersAskWithTheValue) {
  auto s = std::make_shared<FakeSupport>();
  s->add = true;
  QvArcAddOptions o(s);
  EXPECT_EQ(o.CompressionMethod(), kQvCompBest);
  EXPECT_EQ(o.EncryptionMethodOption(), kQvEncOptNone);
  // The cast makes an enum value that the fake does not grant. The next check shows that a refused
  // setter leaves the earlier value, here kQvCompBest, in place.
  EXPECT_EQ(Refusal([&] { o.SetCompressionMethod(QvCompressionMethodOption(13)); }), 1);
  EXPECT_EQ(o.CompressionMethod(), kQvCompBest);
  // The same setter passes with another value, so the answer depends on the value asked for and
  // not just on the kind of option.
  EXPECT_EQ(Refusal([&] { o.SetCompressionMethod(kQvCompLzma); }), -1);
  EXPECT_EQ(o.CompressionMethod(), kQvCompLzma);
  EXPECT_EQ(Refusal([&] { o.SetEncryptionMethodOption(kQvEncOptUnused4); }), 1);
  EXPECT_EQ(Refusal([&] { o.SetEncryptionMethodOption(kQvEncOptAes128); }), -1);
  // Options the format does not grant.
  EXPECT_EQ(Refusal([&] { o.SetSpanning(true); }), 1);
  EXPECT_FALSE(o.Spanning());
  EXPECT_EQ(Refusal([&] { o.SetEncryptionPassword(QvLib::QvString("pw")); }), 1);
  EXPECT_EQ(Refusal([&] { o.SetCompressionLevel(9); }), 1);
}

TEST(ArcOptions, FilespecRuleAndLists) {
  auto s = std::make_shared<FakeSupport>();
  s->add = true;
  QvArcAddOptions o(s, 4, 4);
  // The two filespecs differ only in the last argument, so the different answers below come from
  // that flag alone.
  QvArcFilespec plain(L"/a/*.txt", L"", L"", QvStorePathOption(0), false);
  QvArcFilespec recursive(L"/a/*.txt", L"", L"", QvStorePathOption(0), true);
  EXPECT_EQ(Refusal([&] { o.AddIncludeFilespec(recursive); }), 1);
  EXPECT_EQ(o.IncludeFilespecCount(), 0);
  o.AddIncludeFilespec(plain);
  QvArcFilespec out(L"untouched", L"", L"", QvStorePathOption(3), true);
  // Valid indexes run from 0 to count - 1. With one entry, -1 and 1 both fail and must leave the
  // caller's object as it was.
  EXPECT_FALSE(o.GetIncludeFilespec(-1, out));
  EXPECT_FALSE(o.GetIncludeFilespec(1, out));
  EXPECT_TRUE(out.fullPath == L"untouched");
  EXPECT_TRUE(o.GetIncludeFilespec(0, out));
  EXPECT_TRUE(out.fullPath == L"/a/*.txt");
  // The flag changes on the shared fake after o was built, yet o obeys it at once. Options must
  // therefore ask the support object on every call and not keep an early answer.
  s->filespecOptions = true;
  o.AddIncludeFilespec(recursive);
  EXPECT_EQ(o.IncludeFilespecCount(), 2);
  EXPECT_EQ(Refusal([&] { QvAddSplitOptions split(s); }), 1);  // split not granted
}

TEST(ArcOptions, SplitOptionsAndReset) {
  auto s = std::make_shared<FakeSupport>();
  s->add = true;
  QvArcAddOptions o(s);
  // The split grant has to be set before the next line, because the QvAddSplitOptions constructor
  // asks for it.
  s->split = true;
  QvAddSplitOptions got(s);
  // Until SetSplitOptions has been called there is nothing to hand back, and the getter says so
  // with false.
  EXPECT_FALSE(o.GetSplitOptions(got));
  got.SetSplitOn(true);
  got.SetSplitSize(65536);
  o.SetSplitOptions(got);
  // A second object receives the values, so 65536 can only have come out of o and not from got.
  QvAddSplitOptions back(s);
  EXPECT_TRUE(o.GetSplitOptions(back));
  EXPECT_TRUE(back.SplitOn());
  EXPECT_EQ(back.SplitSize(), 65536);
  o.SetCompressionMethod(kQvCompStore);
  o.SetEncryptionMethodOption(kQvEncOptAes256);
  o.AddIncludeFilespec(QvArcFilespec(L"x", L"", L"", QvStorePathOption(0), false));
  // The copy is taken before Reset and checked after it, which proves that the two objects do not
  // share their settings.
  QvArcAddOptions copy(o);
  EXPECT_EQ(copy.IncludeFilespecCount(), 1);
  o.Reset();
  EXPECT_EQ(o.CompressionMethod(), kQvCompBest);
  EXPECT_EQ(o.EncryptionMethodOption(), kQvEncOptNone);
  EXPECT_EQ(o.IncludeFilespecCount(), 0);
  EXPECT_FALSE(o.GetSplitOptions(back));
  EXPECT_EQ(copy.CompressionMethod(), kQvCompStore);
}

TEST(ArcOptions, ExtractStripCountAndExcludes) {
  auto s = std::make_shared<FakeSupport>();
  QvArcExtractOptions o(s);
  // A strip count of 3 needs the stripPath grant, while a count of 0 in the next call asks for
  // nothing special and passes.
  EXPECT_EQ(Refusal([&] { o.AddIncludeFile(QvExtractFile(L"dir/*.c", 3)); }), 1);
  o.AddIncludeFile(QvExtractFile(L"dir/*.c", 0));
  QvExtractFile f;
  ASSERT_TRUE(o.GetIncludeFile(0, f));
  EXPECT_TRUE(f.wildcard);
  EXPECT_FALSE(QvExtractFile(L"plain.c", 0).wildcard);
  EXPECT_EQ(Refusal([&] { o.AddExcludeFile(L"x"); }), 1);
  EXPECT_EQ(Refusal([&] { o.SetCrLfConversion(true); }), 1);
  EXPECT_EQ(Refusal([&] { o.SetRestoreHRSAttr(true); }), 1);
  // Overwriting and the target folder are accepted although the fake has no flag set for them.
  o.SetOverwriteAll(true);
  o.SetExtractTo(L"/out");
  EXPECT_TRUE(o.OverwriteAll());
  EXPECT_TRUE(o.ExtractTo() == L"/out");
  s->stripPath = true;
  o.AddIncludeFile(QvExtractFile(L"dir/a.c", 4));
  EXPECT_EQ(o.IncludeFileCount(), 2);
  o.Reset();
  EXPECT_EQ(o.IncludeFileCount(), 0);
  EXPECT_FALSE(o.OverwriteAll());
}

TEST(ArcOptions, TestOptionsDefaultAndValueCheck) {
  auto s = std::make_shared<FakeSupport>();
  s->test = true;
  QvArcTestOptions t(s);
  EXPECT_EQ(t.TestOption(), 1);
  EXPECT_EQ(Refusal([&] { t.SetTestOption(QvTestOption(2)); }), 1);  // the fake grants no test option
  t.SetEncryptionPassword(QvLib::QvString("secret"));              // asks nothing of the format
  EXPECT_TRUE(t.EncryptionPassword() == QvLib::QvString("secret"));
}
