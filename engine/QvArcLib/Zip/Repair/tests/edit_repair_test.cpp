// Repairing damaged archives (made by the fixture script: truncated, central directory removed, bytes
// overwritten in a member, garbage in front, streamed members, wrong sizes, bad names, untested
// methods): the repaired archive passes unzip -t and 7z t, and at least as many good members come back
// as zip -FF recovers from the same file. Also the output rules: an existing output is never touched,
// nothing recovered leaves no output, the damaged file is only read, and the archive comment is the
// repair notice followed by the old comment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Repair/QvZipRepair.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

// The same script both makes the damaged archives ("damaged" plus a kind) and counts the good
// members of a result ("goodcount"), so the repair and zip -FF are measured by one yardstick.
std::string Fixtures() { return zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests/scanfixtures.py"; }

// The number comes from what the script prints; its exit status is not looked at. std::atoi gives
// 0 for empty or non-numeric text, so an archive that cannot be counted scores 0 rather than
// stopping the test. Callers that need a real result must therefore also ask for more than 0.
int GoodCount(const std::string& zip) {
  std::string out;
  zipw::Sh("python3 " + Quote(Fixtures()) + " goodcount " + Quote(zip), &out);
  return std::atoi(out.c_str());
}

// Runs one repair through QvZipFixer. The archive object stands for the output, and the damaged
// file is only named in the options. A null cb leaves the archive without callbacks, threads 0
// leaves the fixer's own thread setting alone, and a null password sets none. The result is that
// of FixFiles, with the reason for a failure in err.
bool Fix(const std::string& broken, const std::string& output, QvLib::QvErrorInfo& err, zipt::RecordingCallback* cb = nullptr,
         int threads = 0, const char* password = nullptr) {
  QvZipFile zip{QvLib::FidString(output.c_str())};
  if (cb) zip.SetCallbacks(cb);
  QvArcFixOptions o(zip.SupportInfo());
  o.SetBrokenArchiveName(QvLib::FidString(broken.c_str()));
  if (password) o.SetPassword(QvLib::QvString(password));
  QvZipFixer fixer(zip, o);
  if (threads) fixer.SetThreads(threads);
  bool ok = fixer.FixFiles(err);
  if (ok) {
    // After a successful repair the archive object must already hold the new archive, so a caller
    // can go on to read its entries without loading it again.
    EXPECT_TRUE(zip.IsLoaded());
  }
  // Checked after failures too: the object has to keep the output's name and must not end up
  // pointing at the damaged file.
  EXPECT_EQ(zipt::Utf8(zip.ArchiveName()), output);
  return ok;
}

}  // namespace

// Each kind of damage gets its own directory and is repaired with one thread and with four, so a
// result that depends on the thread count shows up as a failure of one of the two passes.
TEST(EditRepair, DamagedArchivesComeBackAtLeastAsWellAsWithZipFF) {
  for (const char* kind : {"truncated", "nocd", "overwritten", "prefixed", "streamed", "shortsize", "zeroname",
                           "badnames", "methods"}) {
    zipt::TempDir dir;
    std::string broken = dir / "broken.zip", ours = dir / "ours.zip", ff = dir / "ff.zip";
    std::string out;
    ASSERT_EQ(zipw::Sh("python3 " + Quote(Fixtures()) + " damaged " + kind + " " + Quote(broken), &out), 0) << out;
    // Taken before any tool touches the file and compared after each repair, which is how the test
    // proves that the damaged archive is only read.
    std::string bytes = zipw::ReadAll(broken);
    // zip -FF asks questions on the terminal, so "yes" answers them. Its status is ignored on
    // purpose: it may recover little or nothing from some kinds, and the count of good members is
    // what matters.
    zipw::Sh("yes | zip -FF " + Quote(broken) + " --out " + Quote(ff), &out);
    int theirs = GoodCount(ff);
    for (int threads : {1, 4}) {
      // The second pass would otherwise meet the first pass's output, and an existing output makes
      // the repair fail with error 268, as OutputRules shows.
      std::filesystem::remove(ours);
      QvLib::QvErrorInfo err;
      zipt::RecordingCallback cb;
      ASSERT_TRUE(Fix(broken, ours, err, &cb, threads)) << kind << " " << err.id;
      EXPECT_GE(GoodCount(ours), theirs) << kind;
      // Needed beside the comparison with zip -FF: where that tool recovers nothing, "at least 0"
      // would be met by an empty result as well.
      EXPECT_GT(GoodCount(ours), 0) << kind;
      EXPECT_EQ(zipw::Sh("unzip -t " + Quote(ours), &out), 0) << kind << out;
      if (zipw::Have("7z")) {
        EXPECT_EQ(zipw::Sh("7z t " + Quote(ours), &out), 0) << kind << out;
      }
      EXPECT_EQ(zipw::ReadAll(broken), bytes);
      // Message 685 has to reach the callback for every kind of damage and for both thread counts.
      EXPECT_TRUE(cb.Saw(685));
    }
  }
}

TEST(EditRepair, IntactArchiveKeepsItsMembersAndGetsTheNotice) {
  zipt::TempDir dir;
  std::string zip = dir / "fine.zip", ours = dir / "fixed.zip";
  edit::MakeArchive(zip);
  // zip -z takes the archive comment from standard input, which gives the repair an old comment to
  // carry over.
  ASSERT_EQ(zipw::Sh("printf 'old words' | zip -zq " + Quote(zip)), 0);
  QvLib::QvErrorInfo err;
  zipt::RecordingCallback cb;
  ASSERT_TRUE(Fix(zip, ours, err, &cb)) << err.id;
  // An undamaged archive goes through the same repair path, so members and their contents must
  // come out equal to what went in.
  EXPECT_EQ(edit::Contents(ours), edit::Contents(zip));
  EXPECT_TRUE(cb.Saw(691));
  // Python's zipfile returns the comment as raw bytes, and writing them to the binary stream
  // avoids any change of encoding or line ends before the comparison.
  std::string comment = edit::PyOut("import sys,zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).comment)\n",
                                    Quote(ours));
  // Pins the exact layout: the notice (message 681), three newlines, then the old comment
  // unchanged.
  EXPECT_EQ(comment, std::string(QvArcMessageText(681)) + "\n\n\nold words");
  edit::ExpectPeersPass(ours);
}

// No password is passed to the repair, so the members have to be carried over still encrypted.
// Testing the output with the password then proves that their encryption headers and flags still
// fit the data.
TEST(EditRepair, EncryptedMembersKeepTheirPassword) {
  zipt::TempDir dir;
  std::string out;
  // Streamed from a pipe: traditional encryption with a data descriptor, check byte from the time.
  ASSERT_TRUE(edit::ShIn(dir.Path(), "printf 'secret %.0s' $(seq 1 500) | zip -qP pw - - > s.zip && "
                                     "printf 'plain' > p.txt && zip -qP pw t.zip p.txt && " +
                                     edit::CutDirectoryCommand("s.zip", "nocd.zip")));
  // The two archives cover different starting points: nocd.zip was streamed and has lost its
  // central directory, while t.zip still has its own.
  for (const char* name : {"nocd.zip", "t.zip"}) {
    std::string ours = dir / (std::string("fixed-") + name);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Fix(dir / name, ours, err)) << err.id;
    EXPECT_EQ(zipw::Sh("unzip -t -P pw " + Quote(ours), &out), 0) << name << out;
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t -ppw " + Quote(ours), &out), 0) << name << out;
    }
  }
}

// Follows one damaged encrypted member through three repairs: with the password given in the
// options, with the password supplied by a prompt, and with none. In the first two it is dropped,
// because its contents can be decrypted and checked; in the last it stays.
TEST(EditRepair, PasswordTestsEncryptedMembers) {
  // Three encrypted members, the middle one's data overwritten; traditional (zip) and AES (7z).
  std::vector<std::string> makers = {"zip -qP pw enc.zip a.txt b.txt c.txt"};
  // AES members need 7z to be made, so without that tool just the traditional encryption is
  // covered.
  if (zipw::Have("7z")) makers.push_back("7z a -tzip -ppw -mem=AES256 -bd enc.zip a.txt b.txt c.txt >/dev/null");
  for (const std::string& make : makers) {
    zipt::TempDir dir;
    std::string out;
    ASSERT_TRUE(edit::ShIn(dir.Path(), "for f in a b c; do printf \"$f text %.0s\" $(seq 1 400) > $f.txt; done && " +
                                       make));
    std::string bytes = zipw::ReadAll(dir / "enc.zip");
    // The search starts at offset 4 to step over the signature of the first member at offset 0, so
    // it stops at the header of b.txt.
    size_t second = bytes.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    // A local header has 30 fixed bytes, with the name length at 26 and the extra length at 28;
    // the member's data follows both. For "b.txt" with no extra field the result is second + 35 +
    // 40 = second + 75. The 40 bytes skip the encryption header at the front of the data (12 bytes
    // traditional, 18 for AES-256), so the password itself is still accepted and the failure comes
    // from what follows.
    size_t at = second + 30 + zipw::Le16(bytes, second + 26) + zipw::Le16(bytes, second + 28) + 40;
    // XOR with a nonzero value changes each of the 16 bytes whatever it held, while writing a
    // fixed value could leave some of them as they were.
    for (size_t i = 0; i < 16; ++i) bytes[at + i] = static_cast<char>(bytes[at + i] ^ 0x5A);
    zipw::WriteAll(dir / "broken.zip", bytes);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Fix(dir / "broken.zip", dir / "fixed.zip", err, nullptr, 4, "pw")) << make << " " << err.id;
    std::string names;
    zipw::Sh("unzip -Z1 " + Quote(dir / "fixed.zip"), &names);
    // The damaged b.txt is gone, and the good members on either side of it keep their order.
    EXPECT_EQ(names, "a.txt\nc.txt\n") << make;
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t -ppw " + Quote(dir / "fixed.zip"), &out), 0) << make << out;
    }
    // A password typed at the prompt serves as well, and for the members after it.
    struct Prompting : zipt::RecordingCallback {
      // Counts the prompts and answers with the right password; returning 1 makes the repair use
      // it. The count is checked below.
      int IncorrectPassword(const QvLib::FidString&, QvLib::QvString& password, QvPasswordPromptOption) override {
        ++asked;
        password = QvLib::QvString("pw");
        return 1;
      }
      int asked = 0;
    } prompting;
    ASSERT_TRUE(Fix(dir / "broken.zip", dir / "prompted.zip", err, &prompting, 4)) << err.id;
    zipw::Sh("unzip -Z1 " + Quote(dir / "prompted.zip"), &names);
    EXPECT_EQ(names, "a.txt\nc.txt\n") << make;
    // There are three encrypted members but just one question: the password given for the first
    // must be remembered for the rest, also with four threads at work.
    EXPECT_EQ(prompting.asked, 1) << make;
    // Without the password the member cannot be tested and is kept as found.
    ASSERT_TRUE(Fix(dir / "broken.zip", dir / "kept.zip", err)) << err.id;
    zipw::Sh("unzip -Z1 " + Quote(dir / "kept.zip"), &names);
    // The damaged b.txt is still listed here. A member that cannot be tested is not treated as
    // bad.
    EXPECT_EQ(names, "a.txt\nb.txt\nc.txt\n") << make;
  }
}

// The cases share one directory and one output name, so their order matters: the final listing
// shows that none of the failed repairs left an output or a temporary file behind.
TEST(EditRepair, OutputRules) {
  zipt::TempDir dir;
  std::string broken = dir / "b.zip", ours = dir / "o.zip";
  edit::MakeArchive(broken);
  // An existing output is left alone.
  zipw::WriteAll(ours, "already here");
  QvLib::QvErrorInfo err;
  zipt::RecordingCallback cb;
  // The damaged archive is a good one here, so the existing output is the sole reason for the
  // refusal: error 268, message 694, and the old bytes still in place.
  EXPECT_FALSE(Fix(broken, ours, err, &cb));
  EXPECT_EQ(err.id, 268);
  EXPECT_TRUE(cb.Saw(694));
  EXPECT_EQ(zipw::ReadAll(ours), "already here");
  // Clears the way for the next cases, which would otherwise fail for the existing output and not
  // for their own reason.
  std::filesystem::remove(ours);
  // A missing damaged archive.
  EXPECT_FALSE(Fix(dir / "none.zip", ours, err));
  EXPECT_EQ(err.id, kQvArcCannotOpenForInput);
  // Nothing to recover: no output is left.
  zipw::WriteAll(dir / "junk.zip", std::string("PK\x03\x04", 4) + zipw::RandomBytes(5000, 3));
  zipt::RecordingCallback cb2;
  // The junk file starts with a real local header signature followed by random bytes, so the scan
  // has a candidate to weigh and reject. With no member recovered the repair ends with error 269
  // and message 693.
  EXPECT_FALSE(Fix(dir / "junk.zip", ours, err, &cb2));
  EXPECT_EQ(err.id, 269);
  EXPECT_TRUE(cb2.Saw(693));
  EXPECT_FALSE(std::filesystem::exists(ours));
  // An exact listing is stricter than asking whether o.zip exists: it also catches temporary files
  // and a none.zip created by the attempt to open it.
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"b.zip", "junk.zip"}));
}

// The comment length in a zip end record is a 16-bit field, so notice and old comment together
// must fit in 65,535 bytes.
TEST(EditRepair, LongCommentIsCutOnACharacterBoundary) {
  std::string old;
  for (int i = 0; i < 40000; ++i) old += "\xC3\xA9";  // 80,000 bytes
  std::string c = QvZipFixer::CreateFixedZipFileComment(old);
  EXPECT_LE(c.size(), 65535u);
  // The lower bound makes sure that only the excess is cut: dropping the old comment altogether
  // would also satisfy the upper one.
  EXPECT_GT(c.size(), 65000u);
  EXPECT_EQ(c.compare(0, std::strlen(QvArcMessageText(681)), QvArcMessageText(681)), 0);
  // 0xC3 is the first byte of the two-byte character used here, so a comment ending in it would
  // hold half a character.
  EXPECT_NE(static_cast<unsigned char>(c.back()), 0xC3);
  // With no old comment the notice stands alone, without the newlines that otherwise separate the
  // two.
  EXPECT_EQ(QvZipFixer::CreateFixedZipFileComment(""), QvArcMessageText(681));
}

namespace {

// An archive of a referent and a duplicate-file reference to it (method 92, the SHA-1 of the data as
// its 20 bytes), both linked by a UUID field in the central directory. withReferent false: the
// referent's member is left out. deflate: the referent is deflated. sha: "good", "other" (the SHA-1 of
// other contents) or "size" (the reference claims another size).
void MakeReferences(const std::string& zip, bool withReferent, bool deflate = false, const char* sha = "good") {
  std::string out;
  // The script writes local headers, central directory and end record by hand. The data is 1600
  // bytes, and "size" makes the reference claim 1601. Field 0x9903 holds 20 bytes: a 4-byte check
  // and the 16-byte UUID. The check is a CRC-32 over the member's method, date, time and CRC
  // followed by the UUID, so it differs between the two members although the UUID is the same. The
  // field stands only in the central directory.
  ASSERT_EQ(edit::Py("import struct,zlib,sys,hashlib\n"
                     "time=(12<<11)|(30<<5); date=((2021-1980)<<9)|(3<<5)|4\n"
                     "data=b'shared contents '*100; crc=zlib.crc32(data); uuid=bytes(range(1,17))\n"
                     "def check(m): return zlib.crc32(struct.pack('<III',m,(date<<16)|time,crc)+uuid)\n"
                     "c=zlib.compressobj(9,zlib.DEFLATED,-15); packed=c.compress(data)+c.flush()\n"
                     "m0,p0=(8,packed) if sys.argv[3]=='1' else (0,data)\n"
                     "digest=hashlib.sha1(data if sys.argv[4]!='other' else b'other contents').digest()\n"
                     "refsize=len(data)+(1 if sys.argv[4]=='size' else 0)\n"
                     "ms=[('orig.txt',m0,p0,len(data)),('copy.txt',92,digest,refsize)]\n"
                     "if sys.argv[2]=='0': ms=ms[1:]\n"
                     "out=b''; cd=b''\n"
                     "for name,m,payload,size in ms:\n"
                     "  off=len(out); nb=name.encode()\n"
                     "  out+=struct.pack('<IHHHHHIIIHH',0x04034b50,20,0,m,time,date,crc,len(payload),size,len(nb),0)+nb+payload\n"
                     "  extra=struct.pack('<HHI',0x9903,20,check(m))+uuid\n"
                     "  cd+=struct.pack('<IHHHHHHIIIHHHHHII',0x02014b50,20,20,0,m,time,date,crc,len(payload),size,"
                     "len(nb),len(extra),0,0,0,0,off)+nb+extra\n"
                     "end=struct.pack('<IHHHHIIH',0x06054b50,0,0,len(ms),len(ms),len(cd),len(out),0)\n"
                     "open(sys.argv[1],'wb').write(out+cd+end)\n",
                     zipw::Quote(zip) + (withReferent ? " 1" : " 0") + (deflate ? " 1 " : " 0 ") + sha, &out),
            0)
      << out;
}

// An entry without central extra data counts as having no field. The local header is not
// consulted.
bool HasUuidField(const QvZipEntry& e) { return e.centralExtra && e.centralExtra->Find(kZipExtraFileReference); }

}  // namespace

// Uses the archive object directly instead of Fix, because the entries must be examined after the
// repair and Fix destroys its archive on return.
TEST(EditRepair, DuplicateReferencesKeepTheirLinks) {
  zipt::TempDir dir;
  MakeReferences(dir / "refs.zip", true);
  QvLib::QvErrorInfo err;
  zipt::RecordingCallback cb;
  {
    QvZipFile zip{QvLib::FidString((dir / "fixed.zip").c_str())};
    zip.SetCallbacks(&cb);
    QvArcFixOptions o(zip.SupportInfo());
    o.SetBrokenArchiveName(QvLib::FidString((dir / "refs.zip").c_str()));
    ASSERT_TRUE(zip.FixFiles(o, err)) << err.id;
    ASSERT_EQ(zip.GetNumberOfFiles(), 2);
    EXPECT_TRUE(HasUuidField(*zip.Entry(0)));
    EXPECT_TRUE(HasUuidField(*zip.Entry(1)));
    // Two nil UUIDs would also compare as equal, so the first is shown to be a real one before the
    // two are compared.
    EXPECT_FALSE(zip.Entry(0)->uuid.IsNil());
    EXPECT_EQ(zip.Entry(0)->uuid.Compare(zip.Entry(0)->uuid.Get(), zip.Entry(1)->uuid.Get()), 0);
    EXPECT_FALSE(cb.Saw(2201));
  }
  // Without its referent the reference is kept without a link, with message 2201.
  MakeReferences(dir / "lone.zip", false);
  zipt::RecordingCallback cb2;
  QvZipFile zip{QvLib::FidString((dir / "lone-fixed.zip").c_str())};
  zip.SetCallbacks(&cb2);
  QvArcFixOptions o(zip.SupportInfo());
  o.SetBrokenArchiveName(QvLib::FidString((dir / "lone.zip").c_str()));
  // The result is not checked: the test leaves open whether a lone reference counts as something
  // recovered. Message 2201 is required either way, and the entry is examined only if an archive
  // was written.
  zip.FixFiles(o, err);
  EXPECT_TRUE(cb2.Saw(2201));
  if (zip.IsLoaded()) {
    ASSERT_EQ(zip.GetNumberOfFiles(), 1);
    EXPECT_FALSE(HasUuidField(*zip.Entry(0)));
  }
}

// Takes the commands of other zip programs from the shared helper, removes the central directory
// from what they write, and repairs from the local headers alone. The tree mixes repetitive text,
// 20,000 random bytes that do not compress, and a file of one byte.
TEST(EditRepair, ArchivesOfOtherWritersWithoutTheirDirectory) {
  const std::vector<std::string> makers = edit::OtherWriters("d");
  for (const std::string& make : makers) {
    zipt::TempDir dir;
    std::string out;
    ASSERT_TRUE(edit::ShIn(dir.Path(), "mkdir -p d/e && printf 'a %.0s' $(seq 1 5000) > d/a.txt && "
                                       "head -c 20000 /dev/urandom > d/e/r.bin && printf 'c' > d/c.txt && " + make +
                                       " && " + edit::CutDirectoryCommand("w.zip", "nocd.zip")));
    zipw::Sh("yes | zip -FF " + Quote(dir / "nocd.zip") + " --out " + Quote(dir / "ff.zip"), &out);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Fix(dir / "nocd.zip", dir / "fixed.zip", err)) << make << " " << err.id;
    EXPECT_GE(GoodCount(dir / "fixed.zip"), GoodCount(dir / "ff.zip")) << make;
    // The tree holds three files, and this floor still applies where zip -FF recovers fewer.
    EXPECT_GE(GoodCount(dir / "fixed.zip"), 3) << make;
    EXPECT_EQ(zipw::Sh("unzip -t " + Quote(dir / "fixed.zip"), &out), 0) << make << out;
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "fixed.zip"), &out), 0) << make << out;
    }
  }
}

// The link survives only if the digest and the size of the reference both agree with the referent.
// The deflated rows show that the SHA-1 is taken over the unpacked data and not over the stored
// bytes.
TEST(EditRepair, AReferenceKeepsItsLinkOnlyWhenItsSha1IsTheReferents) {
  struct Case {
    bool deflate;
    const char* sha;
    bool linked;
    int message;  // the note that unlinks it
  } cases[] = {
      {false, "good", true, 0},   {true, "good", true, 0},     {false, "other", false, 2211},
      {true, "other", false, 2211}, {false, "size", false, 2213},
  };
  for (const Case& c : cases) {
    zipt::TempDir dir;
    MakeReferences(dir / "refs.zip", true, c.deflate, c.sha);
    std::string bytes = zipw::ReadAll(dir / "refs.zip");
    QvLib::QvErrorInfo err;
    zipt::RecordingCallback cb;
    QvZipFile zip{QvLib::FidString((dir / "fixed.zip").c_str())};
    zip.SetCallbacks(&cb);
    QvArcFixOptions o(zip.SupportInfo());
    o.SetBrokenArchiveName(QvLib::FidString((dir / "refs.zip").c_str()));
    ASSERT_TRUE(zip.FixFiles(o, err)) << c.sha << " " << err.id;
    ASSERT_EQ(zip.GetNumberOfFiles(), 2);
    EXPECT_EQ(HasUuidField(*zip.Entry(1)), c.linked) << c.deflate << " " << c.sha;
    EXPECT_EQ(zip.Entry(1)->uuid.IsNil(), !c.linked) << c.deflate << " " << c.sha;
    // Only the reference loses its field; the referent keeps its own even when nothing links to it
    // any more.
    EXPECT_TRUE(HasUuidField(*zip.Entry(0)));
    for (int id : {2211, 2213}) {
      // Each note must appear exactly in the rows that name it. Linked rows carry 0, which matches
      // neither number, so both notes must be absent there.
      EXPECT_EQ(cb.Saw(id), id == c.message) << c.deflate << " " << c.sha << " " << id;
    }
    EXPECT_EQ(zipw::ReadAll(dir / "refs.zip"), bytes);
    if (c.linked) {
      // Our own reader follows the link and checks the SHA-1.
      QvExtractSettings t;
      t.testing = true;
      QvExtractor test(zip, t);
      QvLib::QvErrorInfo terr;
      EXPECT_TRUE(test.Run(terr)) << c.deflate << " " << terr.id;
    }
    // The referent itself reads back for any reader.
    std::string out;
    // Limited to orig.txt, since copy.txt uses method 92, which unzip does not decode.
    EXPECT_EQ(zipw::Sh("unzip -t " + Quote(dir / "fixed.zip") + " orig.txt", &out), 0) << out;
  }
}
