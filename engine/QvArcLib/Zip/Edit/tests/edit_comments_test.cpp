// Archive and member comments: written as UTF-8 and read back by unzip -z and python's .comment; the
// members stay byte for byte; an unchanged comment leaves the archive file alone; a new archive name
// always writes the new archive and leaves the old one as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Edit/QvZipComments.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

// The literal is split before "e" because a hex escape takes in every hex digit that follows, and
// "\x9Fe" would be read as one escape. The text mixes ASCII with two-byte and three-byte UTF-8
// sequences.
const char kUtf8Comment[] = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\xB3\xA8\xE9\x87\x8A";

// Writing to sys.stdout.buffer gives the raw comment bytes, with no decoding and no added newline,
// so the result can be compared directly with the UTF-8 constant.
std::string PyArchiveComment(const std::string& zip) {
  return edit::PyOut("import sys,zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).comment)\n", Quote(zip));
}

// The index counts members in central directory order, as infolist() returns them.
std::string PyMemberComment(const std::string& zip, int index) {
  return edit::PyOut(
      "import sys,zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).infolist()[int(sys.argv[2])].comment)\n",
      Quote(zip) + " " + std::to_string(index));
}

}  // namespace

// Runs once for a plain and once for a streamed archive. The contents and the raw member area are
// recorded before the change, so that the comparison afterwards is with the original file.
TEST(EditComments, ArchiveCommentReadBackByUnzipAndPython) {
  for (bool streamed : {false, true}) {
    zipt::TempDir dir;
    std::string zip = dir / "c.zip";
    edit::MakeArchive(zip, streamed);
    std::string before = edit::Contents(zip), area = edit::MemberArea(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString(kUtf8Comment), err)) << err.id;
    EXPECT_EQ(PyArchiveComment(zip), kUtf8Comment);
    std::string out;
    EXPECT_EQ(zipw::Sh("unzip -z " + Quote(zip), &out), 0);
    // unzip prints the archive's name along with the comment, so the output is searched, not
    // compared whole.
    EXPECT_NE(out.find(kUtf8Comment), std::string::npos) << out;
    EXPECT_EQ(edit::Contents(zip), before);
    // Local headers, descriptors and data are copied byte for byte.
    EXPECT_EQ(edit::MemberArea(zip), area);
    edit::ExpectPeersPass(zip);
    QvLib::QvString back;
    // The same object is used on after the write, so it must be loaded again and return the
    // comment just stored.
    ASSERT_TRUE(l.zip.IsLoaded());
    l.zip.GetArchiveComment(back, err);
    EXPECT_STREQ(back.Utf8(), kUtf8Comment);
    // A single name in the folder shows that no temporary file is left behind.
    EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"c.zip"}));

    // An empty comment removes it: the end record's comment length is 0.
    ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString(""), err)) << err.id;
    std::string bytes = zipw::ReadAll(zip);
    // Guards the subtraction below: without it a shorter file would wrap the unsigned offset.
    ASSERT_GE(bytes.size(), 22u);
    // An end record without a comment is exactly 22 bytes, so its signature must start 22 bytes
    // before the end of the file. The last two of those bytes are the comment length.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), "PK\x05\x06");
    EXPECT_EQ(zipw::Le16(bytes, bytes.size() - 2), 0);
    EXPECT_EQ(edit::Contents(zip), before);
  }
}

// A member's comment is stored in its central directory entry, not in its local header, so the
// area with headers and data has to stay identical. Member 1 is read as well, to show that the
// neighbours keep their empty comments.
TEST(EditComments, MemberCommentChangesOnlyTheCentralDirectory) {
  zipt::TempDir dir;
  std::string zip = dir / "m.zip";
  edit::MakeArchive(zip);
  std::string area = edit::MemberArea(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(ZipSetFileComment(l.zip, 3, QvLib::QvString(kUtf8Comment), err)) << err.id;
  EXPECT_EQ(PyMemberComment(zip, 3), kUtf8Comment);
  EXPECT_EQ(PyMemberComment(zip, 1), "");
  EXPECT_EQ(edit::MemberArea(zip), area);
  edit::ExpectPeersPass(zip);
  QvLib::QvString back;
  ASSERT_TRUE(l.zip.GetFileComment(3, back, err));
  EXPECT_STREQ(back.Utf8(), kUtf8Comment);
  // An index outside the members is refused and leaves the file alone.
  std::string bytes = zipw::ReadAll(zip);
  // The bytes compared here were read after the successful change above, so the refused call must
  // preserve that comment too.
  EXPECT_FALSE(ZipSetFileComment(l.zip, 99, QvLib::QvString("x"), err));
  EXPECT_EQ(err.id, kQvArcFileNotInArchive);
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
}

TEST(EditComments, UnchangedCommentLeavesTheFileAlone) {
  zipt::TempDir dir;
  std::string zip = dir / "u.zip";
  edit::MakeArchive(zip);
  // The comment is set by zip itself, before the first stat, because zip may replace the file as
  // well.
  ASSERT_EQ(zipw::Sh("printf 'same words' | zip -zq " + Quote(zip)), 0);
  struct stat before {};
  ASSERT_EQ(stat(zip.c_str(), &before), 0);
  std::string bytes = zipw::ReadAll(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString("same words"), err)) << err.id;
  struct stat after {};
  ASSERT_EQ(stat(zip.c_str(), &after), 0);
  // Equal bytes alone would not prove that nothing was written, since a rewrite could produce the
  // same bytes. A new file moved into place would have another inode.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"u.zip"}));
  EXPECT_TRUE(l.zip.IsLoaded());
}

// The comment asked for is empty, and the new file must still be written because a new name is
// set. Afterwards the loaded object stands for the new archive, while the old file keeps its
// bytes.
TEST(EditComments, NewArchiveNameAlwaysWritesAndOldStays) {
  zipt::TempDir dir;
  std::string zip = dir / "o.zip", fresh = dir / "n.zip";
  edit::MakeArchive(zip);
  std::string bytes = zipw::ReadAll(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvArcCommentOptions o(l.zip.SupportInfo());
  o.SetComment(QvLib::QvString(""));
  o.SetNewArchiveName(QvLib::FidString(fresh.c_str()));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(QvZipComment(l.zip).SetArchiveComment(o, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
  EXPECT_EQ(edit::Contents(fresh), edit::Contents(zip));
  EXPECT_EQ(std::string(l.zip.ArchiveName().Utf8()), fresh);
  EXPECT_TRUE(l.cb.Saw(543));
  edit::ExpectPeersPass(fresh);
}

TEST(EditComments, EmptyArchiveGetsJustAnEndRecord) {
  zipt::TempDir dir;
  std::string zip = dir / "e.zip";
  // The length 4 is given for the signature, and 18 zero bytes complete the 22-byte end record: no
  // members, no directory and no comment.
  zipw::WriteAll(zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString("only a comment"), err)) << err.id;
  std::string bytes = zipw::ReadAll(zip);
  // The 22 fixed bytes plus the 14 characters of "only a comment", 36 in all.
  EXPECT_EQ(bytes.size(), 22u + 14u);
  EXPECT_EQ(PyArchiveComment(zip), "only a comment");
  // And removing it again still leaves a valid empty archive.
  ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString(""), err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(zip).size(), 22u);
}

TEST(EditComments, MissingArchiveFails) {
  zipt::TempDir dir;
  std::string zip = dir / "gone.zip";
  edit::MakeArchive(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  // The file goes away after loading, so the member list is still in memory and the failure comes
  // when the archive is opened for reading.
  std::filesystem::remove(zip);
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(ZipSetArchiveComment(l.zip, QvLib::QvString("x"), err));
  EXPECT_EQ(err.id, kQvArcCannotOpenForInput);
  EXPECT_TRUE(l.cb.Saw(387));
  // The failed run must not leave a temporary behind either.
  EXPECT_TRUE(edit::Listing(dir.Path()).empty());
}

TEST(EditComments, Zip64MembersAndEndRecords) {
  zipt::TempDir dir;
  // zip -fz writes Zip64 fields for every member and Zip64 end records.
  ASSERT_TRUE(edit::ShIn(dir.Path(), "printf 'text %.0s' $(seq 1 9000) > t.txt && head -c 5000 /dev/urandom > r.bin && "
                                     "zip -q -fz z.zip t.txt r.bin"));
  std::string zip = dir / "z.zip";
  std::string before = edit::Contents(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString("sixty-four"), err)) << err.id;
  // The second edit works on the file the first one wrote, so the archive comment checked below
  // has also survived a member edit.
  ASSERT_TRUE(ZipSetFileComment(l.zip, 1, QvLib::QvString("random"), err)) << err.id;
  EXPECT_EQ(PyArchiveComment(zip), "sixty-four");
  EXPECT_EQ(PyMemberComment(zip, 1), "random");
  EXPECT_EQ(edit::Contents(zip), before);
  edit::ExpectPeersPass(zip);
}

// Follows one object through three states: not yet loaded, loaded and unloaded. The first and last
// must fail with the same code.
TEST(EditComments, ReadingTheArchiveCommentNeedsALoadedArchive) {
  zipt::TempDir dir;
  std::string zip = dir / "l.zip";
  edit::MakeArchive(zip);
  ASSERT_EQ(zipw::Sh("printf 'kept words' | zip -zq " + Quote(zip)), 0);
  zipt::Loaded l(zip);
  QvLib::QvString back("untouched");
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(l.zip.GetArchiveComment(back, err));
  EXPECT_EQ(err.id, kQvArcNotLoaded);
  EXPECT_EQ(err.level, QvLib::kQvLevelFatal);
  ASSERT_TRUE(l.Load());
  ASSERT_TRUE(l.zip.GetArchiveComment(back, err));
  // The same err held the failure from before, so a successful call has to clear it.
  EXPECT_EQ(err.id, 0);
  EXPECT_STREQ(back.Utf8(), "kept words");
  l.zip.Unload();
  EXPECT_FALSE(l.zip.GetArchiveComment(back, err));
  EXPECT_EQ(err.id, kQvArcNotLoaded);
}
