// The archive base class: "not supported" answers, the generic message map, the shared state.
#include <gtest/gtest.h>

#include "ArcTestSupport.h"
#include "QvArcLib/Core/QvArcCallback.h"

using arctest::FakeArchive;
using arctest::TempDir;

// FakeArchive overrides none of the operations called here, so the answers come from the base
// class. Adding and testing are switched on in the capability object, which shows that a claimed
// capability does not replace an implementation.
TEST(ArchiveBase, OperationsAFormatLeavesOutAnswerNotSupported) {
  FakeArchive a(L"/nonexistent/x.zip");
  a.support->add = true;
  a.support->test = true;
  QvArcLib::QvArcAddOptions add(a.SupportInfo());
  QvArcLib::QvArcExtractOptions extract(a.SupportInfo());
  QvArcLib::QvArcTestOptions test(a.SupportInfo());
  // Checks both the return value and the error record. The blocks below each start with a new
  // record, so a code left by an earlier call cannot satisfy the check.
  auto expectCode2 = [](bool ok, const QvLib::QvErrorInfo& err) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.id, 2);
    EXPECT_EQ(err.level, QvLib::kQvLevelFatal);
  };
  { QvLib::QvErrorInfo e; expectCode2(a.AddFiles(add, e), e); }
  { QvLib::QvErrorInfo e; expectCode2(a.FreshenAndMoveFiles(add, e), e); }
  { QvLib::QvErrorInfo e; expectCode2(a.ExtractFiles(extract, e), e); }
  { QvLib::QvErrorInfo e; expectCode2(a.TestFiles(test, e), e); }
  { QvLib::QvErrorInfo e; expectCode2(a.PasswordCheck(test, extract, e), e); }
  { QvLib::QvErrorInfo e; expectCode2(a.SetArchiveComment(QvLib::QvString("c"), e), e); }
  // The text starts out non-empty, so the check that follows proves that a failed read clears the
  // caller's string.
  QvLib::QvString comment("old text");
  QvLib::QvErrorInfo e;
  expectCode2(a.GetArchiveComment(comment, e), e);
  EXPECT_TRUE(comment.IsEmpty());
  comment = "old";
  expectCode2(a.GetFileComment(0, comment, e), e);
  EXPECT_TRUE(comment.IsEmpty());
  EXPECT_EQ(a.GetNumberOfParts(), 0);
}

TEST(ArchiveBase, GenericCodesMapToMessages) {
  FakeArchive a(L"x.zip");
  struct Case {
    int code;
    // The number is mostly 100 plus the code up to 15 and 99 plus the code from 17, as 17 gives
    // 116 and 34 gives 133. Codes 16 and 38 stand apart with 137 and 138.
    int message;  // -1: none
  } cases[] = {{0, 100}, {1, 101}, {2, 102}, {8, 108}, {15, 115}, {16, 137}, {17, 116}, {26, 125},
               {34, 133}, {35, -1}, {36, -1}, {37, -1}, {38, 138}, {39, -1}, {-1, -1}, {200, -1}};
  for (const Case& c : cases) {
    // Starts with an unrelated id, so the expected -1 must have been written by the call even when
    // it finds no message.
    QvLib::QvMsg m(55, QvLib::kLibraryLocal);
    bool found = a.GetErrorMessage(QvLib::QvErrorInfo(c.code, QvLib::kQvLevelFatal), m);
    EXPECT_EQ(found, c.message >= 0) << c.code;
    EXPECT_EQ(m.id, c.message) << c.code;
    if (found) {
      EXPECT_EQ(m.library, QvLib::kLibraryArchive);
    }
  }
}

TEST(ArchiveBase, CallbacksAttributesAndName) {
  FakeArchive a(L"/tmp/one.zip");
  QvArcLib::QvArcCallback first, second;
  // The setter returns the pointer it replaces: null at first, then the first object. A caller can
  // use that to put the earlier callback back.
  EXPECT_EQ(a.SetCallbacks(&first), nullptr);
  EXPECT_EQ(a.SetCallbacks(&second), &first);
  EXPECT_EQ(a.Callbacks(), &second);
  EXPECT_EQ(a.AppAttributes(), nullptr);
  a.SetArchiveName(L"/tmp/two.zip");
  EXPECT_TRUE(a.ArchiveName() == L"/tmp/two.zip");
}

TEST(ArchiveBase, ExistenceAndReadOnly) {
  TempDir t;
  // A name without a file is neither existing nor read-only, so a false from IsReadOnly does not
  // prove that a file is there.
  FakeArchive missing(QvLib::FidString(t.Path("missing.zip").c_str()));
  EXPECT_FALSE(missing.AlreadyExists());
  EXPECT_FALSE(missing.IsReadOnly());
  FakeArchive plain(QvLib::FidString(t.Write("plain.zip", "x").c_str()));
  EXPECT_TRUE(plain.AlreadyExists());
  EXPECT_FALSE(plain.IsReadOnly());
  // The leading dot alone makes the archive count as read-only, although the file was written the
  // same way as plain.zip.
  FakeArchive hidden(QvLib::FidString(t.Write(".hidden.zip", "x").c_str()));
  EXPECT_TRUE(hidden.IsReadOnly());
  std::string ro = t.Write("ro.zip", "x");
  ::chmod(ro.c_str(), 0444);
  FakeArchive readOnly(QvLib::FidString(ro.c_str()));
  EXPECT_TRUE(readOnly.IsReadOnly());
  ::mkdir(t.Path("folder.zip").c_str(), 0755);
  // A folder of that name exists but counts as read-only, although its mode 0755 lets the owner
  // write.
  FakeArchive folder(QvLib::FidString(t.Path("folder.zip").c_str()));
  EXPECT_TRUE(folder.AlreadyExists());
  EXPECT_TRUE(folder.IsReadOnly());
}
