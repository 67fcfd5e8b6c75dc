// The message table behind QvGetArcLibString and message rendering of the archive library.
#include <gtest/gtest.h>

#include "ArcTestSupport.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvLib/QvArcLibString.h"
#include "QvLib/QvMsg.h"

using namespace QvArcLib;

namespace {
// Copies the text into a std::string, so the result outlives the temporary string it was read
// from.
std::string Text(int id) { return QvGetArcLibString(id).Utf8(); }
std::string Render(const QvLib::QvMsg& m) { return m.Render().Utf8(); }
}  // namespace

TEST(ArcMessages, RowsOfTheFrameworkBands) {
  // The texts are looked up through the installed table. Each test installs it again, so a test
  // can run alone or in any order, and repeating the call must do no harm.
  QvInstallArcMessages();
  EXPECT_EQ(Text(102), "Attempt to perform an operation not supported by the archive.\n");
  EXPECT_EQ(Text(0), "7Z");
  EXPECT_EQ(Text(14), "Unknown");
  // Rows come back as stored, with their placeholders unfilled. This one uses printf-style marks,
  // while the Zip rows use numbered ones such as %1%.
  EXPECT_EQ(Text(139), "%ls: %ls");
  EXPECT_EQ(Text(143), "Irrecoverable Error");
  EXPECT_NE(Text(213).find("Quova"), std::string::npos);
  EXPECT_EQ(Text(10013), "Encryption specified without password.");
  // Ids without a row, negative ones included, give an empty string here.
  EXPECT_TRUE(QvGetArcLibString(99).IsEmpty());
  EXPECT_TRUE(QvGetArcLibString(-1).IsEmpty());
  // The gaps are checked through QvArcMessageText because it answers null for a missing row, which
  // the string lookup could not tell from a row with empty text. A new row inside one of these
  // ranges fails the test.
  for (int id = 15; id <= 99; ++id) EXPECT_EQ(QvArcMessageText(id), nullptr) << id;
  for (int id = 144; id <= 199; ++id) EXPECT_EQ(QvArcMessageText(id), nullptr) << id;
  for (int id = 214; id <= 299; ++id) EXPECT_EQ(QvArcMessageText(id), nullptr) << id;
}

TEST(ArcMessages, ZipRows) {
  QvInstallArcMessages();
  EXPECT_EQ(Text(301), "Quova");
  EXPECT_EQ(Text(610), "Cannot find the central directory.\n");
  EXPECT_EQ(Text(636), "Attempt to replace folder with file or vice versa.\n");
  // The loader's central-directory rows.
  EXPECT_EQ(Text(373), "Error: central directory not found.\n");
  EXPECT_EQ(Text(374), "Error: central directory entry no. %1% not found.\n");
  EXPECT_EQ(Text(376), "Error: invalid central directory entry (No. %1%) encountered.\n");
  EXPECT_NE(Text(311).find("does not appear to be different"), std::string::npos);
  // Status lines of a change and of encrypting members.
  EXPECT_EQ(Text(441), "Adding %1%");
  EXPECT_EQ(Text(436), "Deleting %1%");
  EXPECT_EQ(Text(538), " re-encrypting %1%");
  EXPECT_EQ(Text(424), "Unable to replace the folder \"%1%\" with a file: ");
  EXPECT_EQ(Text(2214), "Unable to recover the UUID for %1%. Any Zip file references that point to it will not be "
                        "properly recovered.\n");
  // These rows exist but hold no text, so the pointer must be valid and the string empty. The
  // ASSERT comes first so that the comparison has a string to read.
  for (int id = 666; id <= 671; ++id) {
    ASSERT_NE(QvArcMessageText(id), nullptr) << id;
    EXPECT_STREQ(QvArcMessageText(id), "") << id;
  }
}

TEST(ArcMessages, ReadOnlyFormatRows) {
  QvInstallArcMessages();
  EXPECT_EQ(Text(1150), "Unsupported compression method.");
  EXPECT_EQ(Text(1253), "TAR archive is not supported.");
  // Two separate ids share this wording, so both rows must be present.
  EXPECT_EQ(Text(2029), "File format appears correct but is not supported.");
  EXPECT_EQ(Text(1459), "File format appears correct but is not supported.");
}

// Follows the whole path from code to text: the archive turns the code into a message id, and
// rendering fetches the row from the installed table. Code 16, for example, becomes message 137
// and then its sentence.
TEST(ArcMessages, GenericCodesRenderThroughTheArchive) {
  QvInstallArcMessages();
  arctest::FakeArchive a(L"x.zip");
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Successful operation.\n"},
               {8, "Interrupted\n"},
               {16, "The archive file cannot be opened for input -- likely due to a filename or path that's too long.\n"},
               {17, "Cannot find an archive part or disk.\n"},
               {34, "Incorrect or missing password for archive.\n"},
               {38, "Unknown error.\n"}};
  for (const Case& c : cases) {
    QvLib::QvMsg m;
    ASSERT_TRUE(a.GetErrorMessage(QvLib::QvErrorInfo(c.code, QvLib::kQvLevelFatal), m));
    EXPECT_EQ(Render(m), c.text) << c.code;
  }
  // Codes 0 to 34 have a message without a gap. Each id they lead to needs a row, so a code mapped
  // to an id without text is caught here.
  for (int c = 0; c <= 34; ++c) {
    QvLib::QvMsg m;
    ASSERT_TRUE(a.GetErrorMessage(QvLib::QvErrorInfo(c, QvLib::kQvLevelFatal), m));
    EXPECT_NE(QvArcMessageText(m.id), nullptr) << c;
  }
}

TEST(ArcMessages, ParametersFillTheTemplate) {
  QvInstallArcMessages();
  // The parameter given to the constructor fills the first placeholder of the row.
  QvLib::QvMsg m(203, QvLib::kLibraryArchive, L"/out/a.txt");
  EXPECT_EQ(Render(m), "Skipping /out/a.txt -- already exists");
  QvLib::QvMsg two(210, QvLib::kLibraryArchive);
  // Parameters are taken in the order they are added: the reason comes first and the path second.
  // Swapping the two calls would swap them in the text.
  two.AddStringParameter(L"Permission denied. ");
  two.AddStringParameter(L"/out/b");
  EXPECT_EQ(Render(two), "Error: Permission denied. Cannot create /out/b");
}
