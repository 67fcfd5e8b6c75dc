// Loading and listing archives written by peer tools (zip, 7z, python's zipfile, bsdtar), split sets,
// Zip64 archives and damaged archives. Every archive is made at test time in a fresh folder; what the
// loader reads is compared with python's infolist and with zipinfo -v.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipt::Quote;
using zipt::Sh;

namespace {

// Exercises the Zip loader end to end: each archive test builds its files in a temporary folder
// with shell tools or the helper script, loads them through zipt::Loaded, and checks the result.
// Loaded keeps the archive object, the last error and the callback that records message ids and
// part prompts. ExpectMatchesPython covers what the central directory yields, while
// ReadLocalHeaders goes on to the local headers. The damage tests take a good archive, patch bytes
// at fixed record offsets and expect a particular error code. Reading members needs an order: open
// the input, set the part information, create the buffer, then seek.
std::string Py(const std::string& args) { return "python3 " + Quote(zipt::Script()) + " " + args; }

// Compares every member with python's reading of the same archive.
void ExpectMatchesPython(QvZipFile& zip, const std::string& path, bool aes = false) {
  auto infos = zipt::Infolist(path);
  // A failed ASSERT returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_FALSE(infos.empty()) << path;
  // Equal counts are required before the loop, which uses one index for both lists. The order of
  // members is thus checked too, not only their set.
  ASSERT_EQ(zip.GetNumberOfFiles(), static_cast<long long>(infos.size()));
  for (size_t i = 0; i < infos.size(); ++i) {
    SCOPED_TRACE(infos[i].name);
    const QvZipEntry* e = zip.Entry(static_cast<long long>(i));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(zipt::Utf8(e->name), infos[i].name);
    EXPECT_EQ(e->uncompressedSize, infos[i].size);
    EXPECT_EQ(e->compressedSize, infos[i].csize);
    EXPECT_EQ(e->central.crc32, infos[i].crc);
    EXPECT_EQ(e->central.method, infos[i].method);
    EXPECT_EQ(e->central.externalAttributes, infos[i].attr);
    EXPECT_EQ(e->HostMadeBy(), infos[i].system);
    EXPECT_EQ(e->central.flags, infos[i].flags);
    EXPECT_EQ(e->IsDirectory(), infos[i].dir);
    QvLib::QvTimeStamp t = e->FileTime();
    // Six fields from year to second, in the order of python's date tuple, so the two arrays can
    // be compared element by element.
    int got[6] = {t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()};
    EXPECT_TRUE(std::equal(got, got + 6, infos[i].time));

    QvFileDetails d;
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(zip.GetFileInArchive(static_cast<long long>(i), d, err));
    EXPECT_EQ(zipt::Utf8(d.Filename()), infos[i].name);
    EXPECT_EQ(d.UncompressedSize(), infos[i].size);
    EXPECT_EQ(d.Crc32(), infos[i].crc);
    EXPECT_EQ(d.FileAttributes().Directory(), infos[i].dir);
    // The listed time (the NTFS time where a member keeps one) agrees with the DOS time to its 2 s.
    QvLib::QvTimeStamp dos(infos[i].time[0], infos[i].time[1], infos[i].time[2], infos[i].time[3], infos[i].time[4],
                           infos[i].time[5], 0, QvLib::kRoundNone);
    // The unit is microseconds, so the limit is 2 s, inclusive and in either direction. A DOS time
    // counts in steps of two seconds: a file changed at 12:26:41 cannot have that second in its
    // DOS field, though its NTFS time can.
    EXPECT_LE(std::llabs(d.TimeStamp().GetMicroseconds() - dos.GetMicroseconds()), 2000000LL);
    // For an AES member the central method only says that the data is encrypted, while the details
    // give the method found in the AES field. The two differ by design, so the caller turns this
    // comparison off.
    if (!aes) {
      EXPECT_EQ(d.CompressionMethod(), QvZipFile::ConvertToArchiveMethod(static_cast<uint32_t>(infos[i].method)));
    }
    QvLib::QvErrorInfo lookup;
    // The lookup ignores case and gives the first of several equal names. This helper therefore
    // suits only archives whose names stay distinct after folding: with "same" at 0 and "SAME" at
    // 2, the check for 2 would get 0.
    EXPECT_EQ(zip.NameToIndex(QvLib::FidString(infos[i].name.c_str()), lookup), static_cast<long long>(i));
  }
}

// The tree mixes the cases a loader can trip over: 5004 bytes that compress well, 20000 random
// bytes that do not, a three-byte binary, an empty folder, nested folders and a name outside
// ASCII. Tests rely on a.txt being compressible when they check its method.
void MakeTree(const zipt::TempDir& t) {
  std::filesystem::create_directories(t / "tree/sub/deeper");
  std::filesystem::create_directories(t / "tree/empty");
  zipt::WriteFile(t / "tree/a.txt", std::string(5000, 'a') + "end\n");
  zipt::WriteFile(t / "tree/sub/b.bin", std::string("\x01\x02\x03", 3));
  zipt::WriteFile(t / "tree/sub/deeper/caf\xC3\xA9 \xE2\x82\xAC.txt", "euro\n");
  Sh("head -c 20000 /dev/urandom > " + Quote(t / "tree/random.bin"));
  // A fixed mode gives this member permission bits that do not depend on the umask, which then
  // show up in the external attributes compared with python.
  Sh("chmod 0600 " + Quote(t / "tree/sub/b.bin"));
}

// Reads every member's local header through the archive's reader and checks it against the central one.
void ReadLocalHeaders(QvZipFile& zip) {
  ASSERT_TRUE(zip.OpenMembersForReading(16384));
  for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
    QvZipEntry* e = zip.Entry(i);
    SCOPED_TRACE(zipt::Utf8(e->name));
    // A position is a part number plus an offset inside that part, so the same loop serves single
    // files and split sets.
    ASSERT_TRUE(zip.ReadBuf()->LSEEK_SPANNED(e->partNumber, static_cast<uint64_t>(e->localHeaderOffset)));
    // The three reads must keep this order: the fixed header carries the lengths of the name and
    // the extra data, and both follow it directly in the file.
    zip.ReadFixedLocalHeader(*e);
    zip.ReadLocalHeaderFilename(*e);
    zip.ReadLocalHeaderExtraData(*e);
    // The comparison is byte for byte against the UTF-8 form of the central name.
    EXPECT_EQ(e->localName, std::string(e->name.Utf8()));
    // Nothing is asserted on this call; an exception thrown from it would fail the test through
    // the framework.
    e->CheckLocalHeaderForInconsistencies(&zip, false);
  }
  zip.CloseSpannedInputFile();
}

}  // namespace

TEST(ZipLoad, ZipRecursiveMatchesPythonAndZipinfo) {
  zipt::TempDir t;
  MakeTree(t);
  // The second zip run takes the comment from standard input and rewrites the finished archive, so
  // the offsets checked below are those of the commented file.
  Sh("cd " + Quote(t.Path()) + " && zip -qr t.zip tree && echo 'the archive comment' | zip -qz t.zip");
  zipt::Loaded l(t / "t.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  EXPECT_TRUE(l.zip.IsLoaded());
  EXPECT_TRUE(l.zip.IsFullyLoaded());
  EXPECT_EQ(l.zip.GetNumberOfParts(), 1);
  ExpectMatchesPython(l.zip, t / "t.zip");
  ReadLocalHeaders(l.zip);
  QvLib::QvString comment;
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(l.zip.GetArchiveComment(comment, err));
  // echo ends its text with a newline; the comment expected here has none.
  EXPECT_EQ(std::string(comment.Utf8()), "the archive comment");

  // zipinfo -v: local header offsets, CRCs and sizes, member by member.
  std::istringstream in(Sh("zipinfo -v " + Quote(t / "t.zip")));
  std::string line;
  long long index = -1;
  int checked = 0;
  while (std::getline(in, line)) {
    // Gives the text after the first colon that follows the key, without leading spaces, or an
    // empty string when the line lacks the key. A line ending in "compressed size:      5004
    // bytes" gives "5004 bytes", of which std::stoll takes 5004 and stops at the space.
    auto value = [&](const char* key) -> std::string {
      size_t p = line.find(key);
      if (p == std::string::npos) return {};
      std::string v = line.substr(line.find(':', p) + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    };
    // zipinfo opens each member with this heading. The index starts at -1, so the first heading
    // makes it 0, matching the loader's numbering.
    if (line.rfind("Central directory entry #", 0) == 0) ++index;
    // Lines before the first heading describe the archive as a whole and belong to no member.
    if (index < 0) continue;
    const QvZipEntry* e = l.zip.Entry(index);
    ASSERT_NE(e, nullptr);
    if (auto v = value("offset of local header from start of archive"); !v.empty()) {
      EXPECT_EQ(std::stoll(v), e->localHeaderOffset);
      // Counts the offsets really compared. If zipinfo worded its label differently, the ifs would
      // skip silently; the final comparison with the member count then fails.
      ++checked;
    }
    if (auto v = value("32-bit CRC value (hex)"); !v.empty()) {
      EXPECT_EQ(std::stoul(v, nullptr, 16), e->central.crc32);
    }
    // The two leading spaces matter: "compressed size" alone is also found inside "uncompressed
    // size", and the wrong number would be compared.
    if (auto v = value("  compressed size"); !v.empty()) {
      EXPECT_EQ(std::stoll(v), e->compressedSize);
    }
    if (auto v = value("uncompressed size"); !v.empty()) {
      EXPECT_EQ(std::stoll(v), e->uncompressedSize);
    }
  }
  EXPECT_EQ(checked, l.zip.GetNumberOfFiles());
}

TEST(ZipLoad, SevenZipEveryMethod) {
  zipt::TempDir t;
  MakeTree(t);
  // Each row pairs the 7z switch with the method number stored in the Zip file and the library's
  // own enumerator, so the conversion is checked from both sides.
  struct Case {
    const char* option;
    uint32_t zipMethod;
    QvCompressionMethod method;
  } cases[] = {{"-mm=Deflate", 8, kQvMethodDeflate}, {"-mm=Deflate64", 9, kQvMethodDeflate64},
               {"-mm=BZip2", 12, kQvMethodBzip2},    {"-mm=LZMA", 14, kQvMethodLzma},
               {"-mm=PPMd", 98, kQvMethodPpmd},      {"-mm=Copy", 0, kQvMethodStored}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // One file per method, since 7z's "a" command adds to an archive that already exists. The file
    // lies outside tree, so it does not pack itself.
    std::string out = t / (std::string("7z") + c.option + ".zip");
    // Running inside tree and adding "." gives names without the tree/ prefix, which is why the
    // loop below looks for plain "a.txt".
    Sh("cd " + Quote(t / "tree") + " && 7z a -tzip " + c.option + " " + Quote(out) + " . >/dev/null");
    zipt::Loaded l(out);
    ASSERT_TRUE(l.Load()) << l.err.id;
    ExpectMatchesPython(l.zip, out);
    ReadLocalHeaders(l.zip);
    for (long long i = 0; i < l.zip.GetNumberOfFiles(); ++i) {
      QvFileDetails d;
      ASSERT_TRUE(l.zip.GetFileInArchive(i, d, l.err));
      // Only a.txt is held to the requested method. The folders in the same archive have no data
      // to compress, so a method check on them would say nothing about the switch.
      if (zipt::Utf8(d.Filename()) == "a.txt") {
        EXPECT_EQ(l.zip.Entry(i)->central.method, c.zipMethod);
        EXPECT_EQ(d.CompressionMethod(), c.method);
      }
      EXPECT_EQ(d.EncryptionMethod(), kQvEncryptionNone);
      // 7z keeps NTFS times: the reported time is the extended modification time.
      EXPECT_TRUE(l.zip.Entry(i)->extTimes != nullptr);
      EXPECT_TRUE(d.HasTimeStamp());
    }
  }
}

TEST(ZipLoad, SevenZipAesAndTraditionalEncryption) {
  zipt::TempDir t;
  MakeTree(t);
  struct Case {
    const char* option;
    QvEncryptionMethod encryption;
  } cases[] = {{"-mem=AES256", kQvEncryptionAes256}, {"-mem=AES128", kQvEncryptionAes128},
               {"-mem=ZipCrypto", kQvEncryptionZip20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::string out = t / (std::string("enc") + c.option + ".zip");
    // Loading and reading the headers needs no password, as only member data is encrypted; none is
    // passed to the loader here.
    Sh("cd " + Quote(t / "tree") + " && 7z a -tzip -ptestpass " + c.option + " " + Quote(out) + " a.txt sub >/dev/null");
    zipt::Loaded l(out);
    ASSERT_TRUE(l.Load()) << l.err.id;
    EXPECT_TRUE(l.zip.EncryptedFilesAreLoaded());
    // The last argument skips the method comparison for the ZipCrypto row as well; the check on
    // a.txt at the end of the loop covers the method for all three rows.
    ExpectMatchesPython(l.zip, out, true);
    ReadLocalHeaders(l.zip);
    QvLib::QvErrorInfo err;
    long long i = l.zip.NameToIndex(QvLib::FidString("a.txt"), err);
    // NameToIndex gives -1 for an unknown name, so the index is checked before it is used.
    ASSERT_GE(i, 0);
    QvFileDetails d;
    ASSERT_TRUE(l.zip.GetFileInArchive(i, d, err));
    EXPECT_EQ(d.EncryptionMethod(), c.encryption);
    EXPECT_EQ(d.CompressionMethod(), kQvMethodDeflate);  // AES: the real method of the AES field
  }
}

TEST(ZipLoad, PythonMethodsAndForcedZip64) {
  zipt::TempDir t;
  for (const char* method : {"stored", "deflate", "bzip2", "lzma"}) {
    for (bool zip64 : {false, true}) {
      SCOPED_TRACE(std::string(method) + (zip64 ? " zip64" : ""));
      // The two variants get separate files, such as stored.zip and stored64.zip.
      std::string out = t / (std::string(method) + (zip64 ? "64" : "") + ".zip");
      // Members are given as name=content. The inner quotes keep 'sp ace.txt=third' one argument,
      // so a name with a space is covered.
      Sh(Py("py " + Quote(out) + " " + method + (zip64 ? " --zip64" : "") +
             " one.txt=first dir/two.txt=second 'sp ace.txt=third'"));
      zipt::Loaded l(out);
      ASSERT_TRUE(l.Load()) << l.err.id;
      ExpectMatchesPython(l.zip, out);
      // python puts its forced Zip64 field in the local headers only. Whether the 32-bit sizes beside it
      // say 0xFFFFFFFF or the real size depends on python's version.
      ReadLocalHeaders(l.zip);
      for (long long i = 0; i < l.zip.GetNumberOfFiles(); ++i) {
        const QvZipEntry* e = l.zip.Entry(i);
        // The left side is false both when the member has no local extra data and when it has some
        // without a Zip64 field. Comparing it with zip64 checks presence in one variant and
        // absence in the other.
        EXPECT_EQ(e->localExtra && e->localExtra->Find(kZipExtraZip64), zip64);
        if (zip64)
          EXPECT_TRUE(e->local->uncompressedSize == 0xFFFFFFFFu || e->local->uncompressedSize == e->uncompressedSize);
        else
          EXPECT_EQ(e->local->uncompressedSize, e->uncompressedSize);
      }
    }
  }
}

TEST(ZipLoad, BsdtarZip) {
  zipt::TempDir t;
  MakeTree(t);
  // The archive comes from another writer than zip and 7z, so the same two helpers run over a
  // different choice of flags and extra fields.
  Sh("cd " + Quote(t.Path()) + " && bsdtar --format zip -cf b.zip tree");
  zipt::Loaded l(t / "b.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  ExpectMatchesPython(l.zip, t / "b.zip");
  ReadLocalHeaders(l.zip);
}

TEST(ZipLoad, SplitSetOfMoreThanHundredParts) {
  zipt::TempDir t;
  std::filesystem::create_directories(t / "src");
  // Random bytes do not shrink, so the set size is predictable: 7000000 / 65536 is about 106.8,
  // which needs at least 107 parts. Compressible data could fall below a hundred and miss the
  // three-digit part names.
  Sh("head -c 7000000 /dev/urandom > " + Quote(t / "src/big.bin"));
  // Lengths run from 0 to 203 bytes, so the set also holds an empty member.
  for (int i = 0; i < 30; ++i) zipt::WriteFile(t / ("src/small" + std::to_string(i) + ".txt"), std::string(i * 7, 'x'));
  Sh("cd " + Quote(t.Path()) + " && zip -qr -s 64k set.zip src");
  ASSERT_TRUE(std::filesystem::exists(t / "set.z100"));
  // python's zipfile does not read split sets, so a joined copy serves as reference. Offsets and
  // part numbers differ between the two; the loop below compares names, sizes and CRCs only.
  Sh("cd " + Quote(t.Path()) + " && zip -q -s 0 set.zip --out joined.zip");
  zipt::Loaded l(t / "set.zip");
  ASSERT_TRUE(l.Load()) << l.err.id << " messages " << l.cb.ids.size();
  EXPECT_GT(l.zip.GetNumberOfParts(), 100);
  ReadLocalHeaders(l.zip);
  // With all parts in place the reader has to find them by name; a single prompt here is a
  // failure.
  EXPECT_TRUE(l.cb.prompted.empty());
  EXPECT_EQ(l.zip.SpanInput()->NameType(), kNameZForm);
  auto infos = zipt::Infolist(t / "joined.zip");
  ASSERT_EQ(l.zip.GetNumberOfFiles(), static_cast<long long>(infos.size()));
  for (size_t i = 0; i < infos.size(); ++i) {
    const QvZipEntry* e = l.zip.Entry(static_cast<long long>(i));
    EXPECT_EQ(zipt::Utf8(e->name), infos[i].name);
    EXPECT_EQ(e->uncompressedSize, infos[i].size);
    EXPECT_EQ(e->central.crc32, infos[i].crc);
  }
  // The big member starts on the first part; members after it on later parts.
  EXPECT_GT(l.zip.LastZipEntry()->partNumber + l.zip.Entry(0)->partNumber, 0u);

  // A missing part: the user is asked for part 50; refusing ends the read as interrupted.
  std::filesystem::remove(t / "set.z50");
  zipt::Loaded missing(t / "set.zip");
  // The load still succeeds with the part gone: the directory sits at the end of the set, and the
  // gap shows only when member data is read.
  ASSERT_TRUE(missing.Load());
  ASSERT_TRUE(missing.zip.OpenSpannedInputFile());
  // Parts count from 0 here, so the last of N parts is N - 1.
  missing.zip.SpanInput()->SetDiskInfo(missing.zip.GetNumberOfParts() - 1, missing.zip.GetNumberOfParts() - 1);
  missing.zip.CreateReadBuf(16384);
  // Part index 48 is the file set.z49, the last one before the gap.
  ASSERT_TRUE(missing.zip.ReadBuf()->LSEEK_SPANNED(48, 0));
  try {
    // Three times 64 KiB from the start of index 48 reaches over indexes 48, 49 and 50. Index 49
    // is the removed set.z50, so the read cannot finish without it.
    missing.zip.ReadBuf()->ReadBuffer(nullptr, 3 * 65536);
    ADD_FAILURE() << "read past a missing part";
  } catch (const QvLib::QvFatalError& e) {
    EXPECT_EQ(e.GetID(), kQvArcInterrupted);
  }
  // The prompt counts parts from 1, hence 50 for index 49. The whole list is compared, so a second
  // prompt after the refusal would fail as well.
  EXPECT_EQ(missing.cb.prompted, std::vector<int>{50});
}

TEST(ZipLoad, SplitCentralDirectoryAcrossParts) {
  zipt::TempDir t;
  std::filesystem::create_directories(t / "src");
  // Starting at 10000 keeps the names the same length. A central record takes 46 bytes plus the 17
  // of "src/file10000.txt", so 3000 of them need at least 189000 bytes, more than two parts of 64
  // KiB.
  for (int i = 0; i < 3000; ++i) zipt::WriteFile(t / ("src/file" + std::to_string(10000 + i) + ".txt"), std::string(i % 7, 'x'));
  Sh("cd " + Quote(t.Path()) + " && zip -qr -s 64k cd.zip src && zip -q -s 0 cd.zip --out joined.zip");
  zipt::Loaded l(t / "cd.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  EXPECT_LT(l.zip.EndOfCDir().startDisk, l.zip.EndOfCDir().thisDisk);  // the directory starts on an earlier part
  auto infos = zipt::Infolist(t / "joined.zip");
  ASSERT_EQ(l.zip.GetNumberOfFiles(), static_cast<long long>(infos.size()));
  for (size_t i = 0; i < infos.size(); ++i) {
    const QvZipEntry* e = l.zip.Entry(static_cast<long long>(i));
    EXPECT_EQ(zipt::Utf8(e->name), infos[i].name);
    EXPECT_EQ(e->central.crc32, infos[i].crc);
  }
  ReadLocalHeaders(l.zip);
}

TEST(ZipLoad, MoreThan65535Members) {
  zipt::TempDir t;
  // The classic end record counts members in 16 bits, so 70000 cannot be expressed there and the
  // archive needs the Zip64 records.
  Sh(Py("many " + Quote(t / "many.zip") + " 70000"));
  zipt::Loaded l(t / "many.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  EXPECT_EQ(l.zip.GetNumberOfFiles(), 70000);
  EXPECT_TRUE(l.zip.NewEndLocator().found);
  EXPECT_TRUE(l.zip.NewEndOfCDir().found);
  // The count is read from the classic structure's accessor, yet must be the full one: the loader
  // merges the Zip64 values into it.
  EXPECT_EQ(l.zip.EndOfCDir().totalEntries, 70000u);
  QvLib::QvErrorInfo err;
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("d069/f069999.txt"), err), 69999);
  // Upper case and a backslash fold to "d065/f065536.txt". Index 65536 is the first that 16 bits
  // cannot hold; a truncated index would come back as 0.
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("D065\\F065536.TXT"), err), 65536);
  EXPECT_EQ(zipt::Utf8(l.zip.Entry(65535)->name), "d065/f065535.txt");
}

TEST(ZipLoad, MemberOverFourGiB) {
  zipt::TempDir t;
  Sh(Py("big " + Quote(t / "big.zip")));
  zipt::Loaded l(t / "big.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  ASSERT_EQ(l.zip.GetNumberOfFiles(), 1);
  const QvZipEntry* e = l.zip.Entry(0);
  // 5 << 30 is 5368709120, above the 32-bit limit of 4294967295, so the true sizes can only come
  // from the Zip64 field. The LL suffix keeps the shift itself from overflowing an int.
  EXPECT_EQ(e->uncompressedSize, 5LL << 30);
  EXPECT_EQ(e->compressedSize, 5LL << 30);
  EXPECT_TRUE(e->zip64);
  EXPECT_EQ(e->central.crc32, 0x12345678u);
  EXPECT_EQ(l.zip.TotalUncompressedSize(), 5LL << 30);
  ExpectMatchesPython(l.zip, t / "big.zip");
}

TEST(ZipLoad, EndRecordWithLongestComment) {
  zipt::TempDir t;
  Sh(Py("farcomment " + Quote(t / "far.zip")));
  // Makes sure that the script produced a file of the intended length before the search for the
  // end record is judged.
  ASSERT_GT(std::filesystem::file_size(t / "far.zip"), 70096u);
  zipt::Loaded l(t / "far.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  EXPECT_EQ(l.zip.GetNumberOfFiles(), 2);
  EXPECT_EQ(l.zip.EndOfCDir().commentLength, 65535);
  // Here offset is the position of the end record itself, not of the directory: its 22 fixed bytes
  // and the 65535 bytes of comment, the longest a 16-bit length allows, are all that follow it.
  EXPECT_EQ(l.zip.EndOfCDir().offset, static_cast<long long>(std::filesystem::file_size(t / "far.zip")) - 22 - 65535);
  ExpectMatchesPython(l.zip, t / "far.zip");
}

TEST(ZipLoad, UnicodeAndLegacyNames) {
  zipt::TempDir t;
  struct Case {
    const char* hex;
    int flags;
    const char* expect;
    // The id of the message the load must report, or -1 when the row makes no statement about
    // messages.
    int message;
  } cases[] = {
      {"636166822e747874", 0, "caf\xC3\xA9.txt", -1},             // code page 437 without the UTF-8 flag
      {"636166c3a92e747874", 0x800, "caf\xC3\xA9.txt", -1},       // UTF-8 flag
      {"636166c3a92e747874", 0, "caf\xC3\xA9.txt", -1},           // well-formed UTF-8 without the flag
      {"433a5c6469725c66696c652e747874", 0, "dir/file.txt", 495},  // C:\dir\file.txt
      {"2f6574632f78", 0, "etc/x", 495},                           // /etc/x
      {"610062000000", 0, "a_b", -1},                              // embedded and trailing NULs
      {"2e2e2f7570", 0, "../up", -1},                              // kept for the extraction prompt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    // Two rows with the same bytes but different flags share a file name; this works because each
    // round writes its archive just before loading it.
    std::string out = t / (std::string(c.hex).substr(0, 20) + ".zip");
    Sh(Py("raw " + Quote(out) + " " + c.hex + " " + std::to_string(c.flags)));
    zipt::Loaded l(out);
    ASSERT_TRUE(l.Load()) << l.err.id;
    ASSERT_EQ(l.zip.GetNumberOfFiles(), 1);
    // For the bytes 61 00 62 00 00 00 the inner NUL becomes "_" and the trailing ones are dropped,
    // giving "a_b". A drive letter or leading slash is removed, while "../up" comes through
    // unchanged.
    EXPECT_EQ(zipt::Utf8(l.zip.Entry(0)->name), c.expect);
    if (c.message >= 0) {
      EXPECT_TRUE(l.cb.Saw(c.message));
      EXPECT_TRUE(l.zip.NamesChangedWhileLoading());
    }
  }
  // Info-ZIP's Unicode path field replaces a name whose check value matches.
  std::filesystem::create_directories(t / "u");
  zipt::WriteFile(t / "u/\xC3\xBC\xC3\xA9.txt", "x");
  Sh("cd " + Quote(t / "u") + " && zip -q ../u.zip *");
  zipt::Loaded l(t / "u.zip");
  ASSERT_TRUE(l.Load());
  EXPECT_EQ(zipt::Utf8(l.zip.Entry(0)->name), "\xC3\xBC\xC3\xA9.txt");
}

TEST(ZipLoad, MemberRangesAndEndRecordsOnly) {
  zipt::TempDir t;
  std::string args;
  for (int i = 0; i < 10; ++i) args += " m" + std::to_string(i) + "=x";
  Sh(Py("py " + Quote(t / "ten.zip") + " deflate" + args));
  zipt::Loaded l(t / "ten.zip");
  ASSERT_TRUE(l.Load(3, 5));
  // The count is that of the directory, not of the loaded range, so an index below it can still
  // have no details.
  EXPECT_EQ(l.zip.GetNumberOfFiles(), 10);
  EXPECT_TRUE(l.zip.IsLoaded());
  EXPECT_FALSE(l.zip.IsFullyLoaded());
  QvFileDetails d;
  // Index 2 exists but lies outside the loaded range, while index 10 is past the last member, 9.
  // Callers can tell the two cases apart by their error ids.
  EXPECT_FALSE(l.zip.GetFileInArchive(2, d, l.err));
  EXPECT_EQ(l.err.id, kQvArcFileNotLoaded);
  EXPECT_FALSE(l.zip.GetFileInArchive(10, d, l.err));
  EXPECT_EQ(l.err.id, kQvArcFileNotInArchive);
  EXPECT_TRUE(l.zip.GetFileInArchive(4, d, l.err));
  EXPECT_EQ(zipt::Utf8(d.Filename()), "m4");
  // A range whose start lies after its end is a successful load with no members: each Entry call
  // then gives null, so callers must test the pointer.
  ASSERT_TRUE(l.Load(5, 3));
  for (long long i = 0; i < 10; ++i) EXPECT_EQ(l.zip.Entry(i), nullptr);
  // -1, -1 reads the end records only. The archive counts as loaded but reports 0 files, unlike a
  // partial range, which reports all ten.
  ASSERT_TRUE(l.Load(-1, -1));
  EXPECT_TRUE(l.zip.IsLoaded());
  EXPECT_FALSE(l.zip.IsFullyLoaded());
  EXPECT_EQ(l.zip.GetNumberOfFiles(), 0);
  ASSERT_TRUE(l.Load());
  EXPECT_TRUE(l.zip.IsFullyLoaded());
  EXPECT_TRUE(l.zip.IsUpToDate());
  // Only the modification time changes, not size or content, so the time alone must make the
  // loaded state stale.
  Sh("touch -d '2001-02-03 04:05:06' " + Quote(t / "ten.zip"));  // another program rewrote it
  EXPECT_FALSE(l.zip.IsUpToDate());
  l.zip.Unload();
  EXPECT_FALSE(l.zip.IsUpToDate());
}

// zip writing to a pipe puts a data descriptor after every member; the descriptor reader takes it
// with its signature and refuses it without.
TEST(ZipLoad, DataDescriptorsOfAStreamedArchive) {
  zipt::TempDir t;
  MakeTree(t);
  // The cat puts a pipe behind zip. It cannot seek back to fill in sizes and CRC in the local
  // header, so it writes them after the data.
  Sh("cd " + Quote(t / "tree") + " && zip -q - a.txt random.bin | cat > " + Quote(t / "s.zip"));
  zipt::Loaded l(t / "s.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  ExpectMatchesPython(l.zip, t / "s.zip");
  // ASSERT macros contain a plain return, so the lambda must return void; a failure leaves the
  // lambda, not the test.
  auto readAll = [](QvZipFile& zip) {
    ASSERT_TRUE(zip.OpenSpannedInputFile());
    // A single file is a set of one part, so both numbers are 0.
    zip.SpanInput()->SetDiskInfo(0, 0);
    zip.CreateReadBuf(16384);
    for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
      QvZipEntry* e = zip.Entry(i);
      ASSERT_TRUE(e->central.flags & kZipFlagDescriptor);
      ASSERT_TRUE(zip.ReadBuf()->LSEEK_SPANNED(0, static_cast<uint64_t>(e->localHeaderOffset)));
      zip.ReadFixedLocalHeader(*e);
      zip.ReadLocalHeaderFilename(*e);
      zip.ReadLocalHeaderExtraData(*e);
      e->CheckLocalHeaderForInconsistencies(&zip, false);
      // The descriptor starts right after the compressed data, so the skip must consume exactly
      // that many bytes; one byte off and the next read would not meet the signature.
      EXPECT_EQ(zip.SkipOverCompressedFile(*e), e->compressedSize);
      zip.ReadExtendedLocalHeader(*e);
      // The reader fills one of two forms, with 32-bit or 64-bit sizes; the CRC is taken from the
      // one that exists.
      const uint32_t crc = e->descriptor ? e->descriptor->crc32 : e->descriptor64->crc32;
      EXPECT_EQ(crc, e->central.crc32);
    }
  };
  readAll(l.zip);

  // The same archive with the first descriptor's signature taken out (and the offsets after it moved).
  std::string bytes = zipt::ReadFile(t / "s.zip");
  // a.txt was packed first, so the first match is the descriptor after its data.
  size_t sig = bytes.find(std::string("PK\x07\x08", 4));
  ASSERT_NE(sig, std::string::npos);
  bytes.erase(sig, 4);
  size_t cd = bytes.find(std::string("PK\x01\x02", 4));
  // Visits the central records one by one. The search resumes after the signature just found,
  // otherwise it would find the same one forever.
  for (size_t at = cd; at != std::string::npos; at = bytes.find(std::string("PK\x01\x02", 4), at + 4)) {
    // Byte 42 of a central record starts the local header offset, stored low byte first. The top
    // byte is widened to unsigned before the shift, so a value above 127 does not reach the sign
    // bit of an int.
    uint32_t off = uint8_t(bytes[at + 42]) | uint8_t(bytes[at + 43]) << 8 | uint8_t(bytes[at + 44]) << 16 | uint32_t(uint8_t(bytes[at + 45])) << 24;
    // Only headers behind the removed bytes have moved: a.txt stays at 0, random.bin now starts 4
    // bytes earlier.
    if (off > sig) off -= 4;
    for (int k = 0; k < 4; ++k) bytes[at + 42 + k] = char(off >> (8 * k));
  }
  size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  uint32_t cdOff = static_cast<uint32_t>(cd);
  // Byte 16 of the end record holds the directory offset. cd was searched after the erase, so it
  // is already the new position and needs no correction.
  for (int k = 0; k < 4; ++k) bytes[end + 16 + k] = char(cdOff >> (8 * k));
  zipt::WriteFile(t / "nosig.zip", bytes);
  zipt::Loaded n(t / "nosig.zip");
  // The load must still succeed, because it relies on the directory; the absent signature matters
  // only when the descriptor is read.
  ASSERT_TRUE(n.Load()) << n.err.id;
  ASSERT_TRUE(n.zip.OpenSpannedInputFile());
  n.zip.SpanInput()->SetDiskInfo(0, 0);
  n.zip.CreateReadBuf(16384);
  QvZipEntry* e = n.zip.Entry(0);
  ASSERT_TRUE(n.zip.ReadBuf()->LSEEK_SPANNED(0, 0));
  n.zip.ReadFixedLocalHeader(*e);
  n.zip.ReadLocalHeaderFilename(*e);
  n.zip.ReadLocalHeaderExtraData(*e);
  // Leaves the reader exactly where the signature used to be, so the next call meets the CRC
  // instead.
  n.zip.SkipOverCompressedFile(*e);
  try {
    n.zip.ReadExtendedLocalHeader(*e);
    ADD_FAILURE() << "descriptor without signature taken";
  } catch (const QvLib::QvSevereError& err) {
    EXPECT_EQ(err.GetID(), 205);
    EXPECT_TRUE(n.cb.Saw(386));
  }
}

TEST(ZipLoad, DuplicateFileReferences) {
  zipt::TempDir t;
  Sh(Py("refs " + Quote(t / "refs.zip")));
  zipt::Loaded l(t / "refs.zip");
  ASSERT_TRUE(l.Load()) << l.err.id;
  EXPECT_TRUE(l.cb.Saw(2200));  // the broken check value
  EXPECT_TRUE(l.cb.Saw(2201));  // the orphaned reference
  // An archive holding such references is reported as read-only.
  EXPECT_TRUE(l.zip.IsReadOnly());
  QvFileDetails d;
  ASSERT_TRUE(l.zip.GetFileInArchive(0, d, l.err));
  ASSERT_TRUE(d.HasReferenceCount());
  EXPECT_EQ(d.ReferenceCount(), 2);  // ref1 and ref2; the orphan names another UUID
  for (long long i : {1LL, 2LL}) {
    // Both references must name member 0 by index. The Has... query is asserted first, since the
    // index means something only when it is set.
    ASSERT_TRUE(l.zip.GetFileInArchive(i, d, l.err));
    EXPECT_EQ(d.CompressionMethod(), kQvMethodDuplicateReference);
    ASSERT_TRUE(d.HasReferentIndex());
    EXPECT_EQ(d.ReferentIndex(), 0);
  }
  // The orphan's UUID matches no member, so it gets neither a referent nor a count.
  ASSERT_TRUE(l.zip.GetFileInArchive(3, d, l.err));
  EXPECT_FALSE(d.HasReferentIndex());
  EXPECT_FALSE(d.HasReferenceCount());
  ASSERT_TRUE(l.zip.GetFileInArchive(4, d, l.err));
  EXPECT_FALSE(d.HasReferenceCount());
  // The member whose check value is broken keeps a nil UUID and so cannot be taken as a referent.
  EXPECT_TRUE(l.zip.Entry(4)->uuid.IsNil());
}

TEST(ZipLoad, DuplicateNamesFindTheFirstMember) {
  zipt::TempDir t;
  // Indexes 0, 2 and 3 fold to the same name, and the lookup has to keep 0. "Same" equals none of
  // them exactly and still finds 0.
  Sh(Py("py " + Quote(t / "dup.zip") + " stored same=1 other=2 SAME=3 same=4"));
  zipt::Loaded l(t / "dup.zip");
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("same"), err), 0);
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("Same"), err), 0);
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("other"), err), 1);
  // A reload rebuilds the index from the new directory.
  Sh(Py("py " + Quote(t / "dup.zip") + " stored x=1 same=2"));
  ASSERT_TRUE(l.Load());
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("same"), err), 1);
  // The old directory had "other" at index 1. Finding it now would mean that entries of the
  // previous load survived.
  EXPECT_EQ(l.zip.NameToIndex(QvLib::FidString("other"), err), -1);
}

TEST(ZipLoad, MissingEmptyFolderAndNonZip) {
  zipt::TempDir t;
  {
    zipt::Loaded l(t / "absent.zip");
    // A missing file is not a failure: Load gives true with a warning, so callers that care must
    // look at the error id as well as the result.
    EXPECT_TRUE(l.Load());
    EXPECT_EQ(l.err.id, kQvArcMissingOrEmpty);
    EXPECT_EQ(l.err.level, QvLib::kQvLevelWarning);
    EXPECT_TRUE(l.cb.Saw(387));
  }
  {
    // A file of zero bytes gets the same id as a missing one, and counts as fully loaded with no
    // members.
    zipt::WriteFile(t / "empty.zip", "");
    zipt::Loaded l(t / "empty.zip");
    EXPECT_TRUE(l.Load());
    EXPECT_EQ(l.err.id, kQvArcMissingOrEmpty);
    EXPECT_TRUE(l.zip.IsFullyLoaded());
    EXPECT_EQ(l.zip.GetNumberOfFiles(), 0);
  }
  {
    std::filesystem::create_directories(t / "folder.zip");
    zipt::Loaded l(t / "folder.zip");
    EXPECT_FALSE(l.Load());
    EXPECT_EQ(l.err.id, kQvArcCannotOpenForInput);
    EXPECT_TRUE(l.cb.Saw(367));
  }
  {
    zipt::WriteFile(t / "text.zip", "just some text, no archive here\n");
    Sh("chmod 0755 " + Quote(t / "text.zip"));
    zipt::Loaded l(t / "text.zip");
    EXPECT_FALSE(l.Load(-1, -1));
    EXPECT_EQ(l.err.id, 200);
    // The two ids are read by index below, so the list must be long enough first. Their order is
    // part of the check: 369 comes before 327.
    ASSERT_GE(l.cb.ids.size(), 2u);
    EXPECT_EQ(l.cb.ids[0], 369);
    EXPECT_EQ(l.cb.ids[1], 327);
    EXPECT_FALSE(l.zip.IsLoaded());
  }
  {
    // Four signature bytes and 18 zeros make the 22-byte end record with zero members and no
    // comment, which is the smallest valid Zip archive.
    zipt::WriteFile(t / "only-end.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    zipt::Loaded l(t / "only-end.zip");
    EXPECT_TRUE(l.Load()) << l.err.id;
    EXPECT_EQ(l.zip.GetNumberOfFiles(), 0);
  }
}

// Damaged archives: each load ends with its code, quickly, and leaves the object unloaded.
TEST(ZipLoad, DamagedArchivesEndWithTheirCodes) {
  zipt::TempDir t;
  Sh(Py("py " + Quote(t / "ok.zip") + " deflate a.txt=alpha b/c.txt=beta d.txt=gamma"));
  const std::string good = zipt::ReadFile(t / "ok.zip");
  const size_t end = good.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  const size_t cd = good.find(std::string("PK\x01\x02", 4));
  // Zip fields are stored low byte first: 0xFFFE becomes FE FF.
  auto put16 = [](std::string& s, size_t at, unsigned v) { s[at] = char(v), s[at + 1] = char(v >> 8); };
  auto put32 = [&](std::string& s, size_t at, unsigned v) { put16(s, at, v & 0xFFFF), put16(s, at + 2, v >> 16); };

  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  std::vector<Case> cases;
  // Keeps 10 of the 22 bytes: the signature is there, but the record is not complete.
  cases.push_back({"cut inside the end record", good.substr(0, end + 10), 200});
  // The first record keeps 30 of its 46 fixed bytes, then the end record follows at once. Where
  // its extra-data length belongs now stand the letters "PK", read as 0x4B50 or 19280, far more
  // than the file has left.
  cases.push_back({"cut inside the directory", good.substr(0, cd + 30) + good.substr(end), 18});
  cases.push_back({"cut to nothing but the first local header", good.substr(0, 40), 200});
  {
    std::string s = good;
    put32(s, end + 16, 0x7FFFFFF0);  // directory offset beyond the file
    cases.push_back({"directory offset beyond the file", s, 11});
  }
  {
    std::string s = good;
    put32(s, end + 16, static_cast<unsigned>(cd + 3));  // lands inside the first record
    cases.push_back({"directory offset off by three", s, 200});
  }
  {
    std::string s = good;
    // Bytes 8 and 10 hold the member counts of this part and of the whole archive. Both are
    // changed together, so the only contradiction is with the three records present.
    put16(s, end + 8, 2), put16(s, end + 10, 2);
    cases.push_back({"count lower than the records", s, 204});
  }
  {
    std::string s = good;
    // 0xFFFE is the largest count that does not point to Zip64, so the loader must take it at its
    // word and find the records running out after three.
    put16(s, end + 8, 0xFFFE), put16(s, end + 10, 0xFFFE);
    cases.push_back({"count higher than the records", s, 200});
  }
  {
    std::string s = good;
    put16(s, end + 8, 0xFFFF), put16(s, end + 10, 0xFFFF);  // saturated, but no Zip64 records
    cases.push_back({"saturated count without Zip64 records", s, 200});
  }
  {
    std::string s = good;
    put16(s, cd + 28, 0);  // first central name length 0
    cases.push_back({"empty central name", s, 203});
  }
  {
    std::string s = good;
    put16(s, cd + 28, 0xFFFF);  // name runs past the directory
    cases.push_back({"central name longer than the file", s, 18});
  }
  {
    std::string s = good;
    s += std::string("PK\x03\x04", 4);  // a local header right after the end record
    cases.push_back({"signature after the end record", s, 200});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is overwritten in each round, and a new Loaded object makes sure that no state
    // carries over from the case before.
    zipt::WriteFile(t / "bad.zip", c.bytes);
    zipt::Loaded l(t / "bad.zip");
    EXPECT_FALSE(l.Load());
    EXPECT_EQ(l.err.id, c.code);
    EXPECT_EQ(l.err.level, QvLib::kQvLevelFatal);
    EXPECT_FALSE(l.zip.IsLoaded());
    // A failed load must not leave members read before the damage was met.
    EXPECT_EQ(l.zip.GetNumberOfFiles(), 0);
  }
}

TEST(ZipLoad, LyingZip64Records) {
  zipt::TempDir t;
  Sh(Py("py " + Quote(t / "z.zip") + " stored --zip64 a=1"));
  // More than 65535 members make the script's archive carry the Zip64 end record and its locator,
  // the two records patched below.
  Sh(Py("many " + Quote(t / "m.zip") + " 66000"));
  const std::string good = zipt::ReadFile(t / "m.zip");
  // Both records lie behind the directory, so searching from the end finds them rather than chance
  // matches earlier in the file.
  const size_t loc = good.rfind(std::string("PK\x06\x07", 4));
  const size_t z64 = good.rfind(std::string("PK\x06\x06", 4));
  ASSERT_NE(loc, std::string::npos);
  ASSERT_NE(z64, std::string::npos);
  auto put64 = [](std::string& s, size_t at, unsigned long long v) {
    for (int i = 0; i < 8; ++i) s[at + i] = char(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  std::vector<Case> cases;
  {
    std::string s = good;
    // Byte 8 of the locator is the position of the Zip64 end record; 1 << 40 is one TiB.
    put64(s, loc + 8, 1ULL << 40);  // Zip64 end record far beyond the file
    cases.push_back({"locator beyond the file", s, 200});
  }
  {
    std::string s = good;
    // Four billion still fits in 32 bits, whose limit is 4294967295, so the count itself is
    // accepted and the load must end when the 66000 real records run out. The case below goes past
    // 32 bits and gets code 204 instead.
    put64(s, z64 + 32, 4000000000ULL);  // total entries: four billion
    put64(s, z64 + 24, 4000000000ULL);
    cases.push_back({"four billion entries", s, 200});
  }
  {
    std::string s = good;
    put64(s, z64 + 32, 1ULL << 40);
    cases.push_back({"entries beyond 32 bits", s, 204});
  }
  {
    std::string s = good;
    put64(s, z64 + 40, 1ULL << 62);  // directory size
    put64(s, z64 + 48, 1ULL << 62);  // directory offset
    const size_t end = s.rfind(std::string("PK\x05\x06", 4));
    // Bytes 12 to 19 are the classic size and offset. All ones there refer the reader to the Zip64
    // record; with ordinary values the huge numbers above might not be consulted.
    for (int i = 12; i < 20; ++i) s[end + i] = '\xFF';  // classic size and offset saturated
    cases.push_back({"directory size and offset beyond the file", s, 11});
  }
  {
    std::string s = good;
    // The low byte of the version holds ten times the version, so 62 means 6.2. This and 63 must
    // give different codes.
    s[z64 + 14] = 62;  // version needed 6.2: encrypted directory
    cases.push_back({"encrypted central directory", s, 201});
  }
  {
    std::string s = good;
    s[z64 + 14] = 63;
    cases.push_back({"version needed 6.3", s, 202});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    zipt::WriteFile(t / "bad.zip", c.bytes);
    zipt::Loaded l(t / "bad.zip");
    EXPECT_FALSE(l.Load());
    EXPECT_EQ(l.err.id, c.code);
    EXPECT_EQ(l.zip.GetNumberOfFiles(), 0);
  }
}

TEST(ZipLoad, ErrorMessagesAndCapabilities) {
  QvZipFile zip(QvLib::FidString("x.zip"));
  QvLib::QvMsg m;
  // A code without a message gives false and sets the id to -1, so a stale id from an earlier call
  // cannot be mistaken for an answer.
  EXPECT_FALSE(zip.GetErrorMessage(QvLib::QvErrorInfo(246, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, -1);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(245, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, 655);
  EXPECT_EQ(m.library, QvLib::kLibraryArchive);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(200, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, 610);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(255, QvLib::kQvLevelFatal), m));
  // Codes do not map to message ids by one fixed distance: 200 gives 610 and 245 gives 655, both
  // 410 higher, but 255 gives 664, only 409 higher. Hence a sample from several stretches.
  EXPECT_EQ(m.id, 664);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(262, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, 672);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(271, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, 2209);
  EXPECT_TRUE(zip.GetErrorMessage(QvLib::QvErrorInfo(20, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(m.id, 119);
  // These codes lie between ones that do have messages, so a plain range test in the mapping would
  // fail here.
  for (int code : {256, 261, 266, 269}) EXPECT_FALSE(zip.GetErrorMessage(QvLib::QvErrorInfo(code, QvLib::kQvLevelFatal), m));

  auto s = zip.SupportInfo();
  // 13 is the first value past the accepted range of 0 to 12.
  EXPECT_FALSE(s->SupportsAddCompressionMethodOption(static_cast<QvCompressionMethodOption>(13)));
  EXPECT_TRUE(s->SupportsAddCompressionMethodOption(kQvCompZstd));
  EXPECT_FALSE(s->SupportsAddCompressionLevel(-1));
  EXPECT_FALSE(s->SupportsAddCompressionLevel(10));
  EXPECT_TRUE(s->SupportsAddCompressionLevel(9));
  EXPECT_TRUE(s->SupportsAddEncryptionMethodOption(kQvEncOptNone));
  EXPECT_FALSE(s->SupportsEncryptArchiveMethodOption(kQvEncOptNone));
  for (auto o : {kQvEncOptUnused1, kQvEncOptUnused4}) {
    EXPECT_FALSE(s->SupportsAddEncryptionMethodOption(o));
    EXPECT_FALSE(s->SupportsEncryptArchiveMethodOption(o));
  }
  // The Zip class does not override this query or the next one, so the answers come from the base
  // class.
  EXPECT_FALSE(s->SupportsExtractCrLfConversion());
  EXPECT_FALSE(s->SupportsDeleteTempPath());
  EXPECT_TRUE(s->SupportsDuplicateFileReferences());
  EXPECT_EQ(zip.GetArchiveType(), kQvArcTypeZip);

  // A library method with no Zip counterpart gives 256, a value that cannot be confused with the
  // methods in use; in the other direction an unknown number gives kQvMethodOther.
  EXPECT_EQ(QvZipFile::ConvertToZipMethod(static_cast<QvCompressionMethod>(18)), 256u);
  EXPECT_EQ(QvZipFile::ConvertToArchiveMethod(11u), kQvMethodOther);
  EXPECT_EQ(QvZipFile::ConvertToZipMethod(kQvMethodPpmd), 98u);
  // The overload is chosen by the argument's type: the same function name converts compression
  // methods and encryption methods.
  EXPECT_EQ(QvZipFile::ConvertToZipMethod(kQvEncryptionAes256), kZipEncAes256);
  EXPECT_EQ(QvZipFile::ConvertToArchiveMethod(kZipEncUnknown), kQvEncryptionUnknown);

  QvFileDetails d;
  QvLib::QvErrorInfo err;
  // This object was never loaded. Details report exactly that, while the name lookup only says
  // that the name was not found.
  EXPECT_FALSE(zip.GetFileInArchive(0, d, err));
  EXPECT_EQ(err.id, kQvArcNotLoaded);
  EXPECT_EQ(zip.NameToIndex(QvLib::FidString("a"), err), -1);
  EXPECT_EQ(err.id, kQvArcNameNotFound);
  EXPECT_EQ(err.level, QvLib::kQvLevelSevere);
  EXPECT_FALSE(zip.IsUpToDate());
}

// The factory creates the Zip class for type 14, and the classifier's trial load recognises a Zip
// archive under another extension and refuses other content.
TEST(ZipLoad, FactoryAndClassifier) {
  zipt::TempDir t;
  QvRegisterZipFormat();
  Sh(Py("py " + Quote(t / "a.zip") + " deflate x=1"));
  // The .dat extension gives no hint, so the type must come from the content.
  std::filesystem::copy_file(t / "a.zip", t / "renamed.dat");
  zipt::WriteFile(t / "text.dat", std::string(100, 't'));
  QvArchiveFactory factory;
  // CreateInstance gives a raw pointer that the caller owns; the unique_ptr deletes it at the end
  // of the test.
  std::unique_ptr<QvArchive> a(factory.CreateInstance(kQvArcTypeZip, QvLib::FidString((t / "a.zip").c_str())));
  ASSERT_NE(dynamic_cast<QvZipFile*>(a.get()), nullptr);
  EXPECT_EQ(factory.Classifier().DetermineArchiveTypeEx(QvLib::Fileid((t / "renamed.dat").c_str(), QvLib::kCharSetUtf8)),
            kQvArcTypeZip);
  EXPECT_NE(factory.Classifier().DetermineArchiveTypeEx(QvLib::Fileid((t / "text.dat").c_str(), QvLib::kCharSetUtf8)),
            kQvArcTypeZip);
}

// Extended times are local times: the same stored instant loads three hours apart under two zones,
// also when the members share the instant and TZ changes between two loads on one thread.
TEST(ZipLoad, ExtendedTimesFollowTheZone) {
  zipt::TempDir t;
  Sh("mkdir -p " + Quote(t / "tree") + " && cd " + Quote(t.Path()) +
     " && for f in a b c; do echo $f > tree/$f.txt; done && touch -d '@1600000000' tree/*.txt && zip -qr t.zip tree");
  const char* old = std::getenv("TZ");
  // The text is copied at once, because setenv may change or free what getenv pointed to.
  // Afterwards old serves only to tell "not set" from "set to an empty value".
  const std::string saved = old ? old : "";
  auto times = [&](const char* tz) {
    setenv("TZ", tz, 1);
    // setenv alone does not promise that the C library's local time functions notice the new zone;
    // tzset makes them read it.
    tzset();
    zipt::Loaded l(t / "t.zip");
    EXPECT_TRUE(l.Load()) << l.err.id;
    std::vector<long long> v;
    for (long long i = 0; i < l.zip.GetNumberOfFiles(); ++i) {
      const QvZipEntry* e = l.zip.Entry(i);
      // The tree folder is a member too, and its time is not the touched one.
      if (e == nullptr || e->IsDirectory()) continue;
      EXPECT_TRUE(e->extTimes) << zipt::Utf8(e->name);
      if (e->extTimes) v.push_back(e->extTimes->modification.GetMicroseconds());
    }
    return v;
  };
  // The three calls run from left to right, so the zone really changes between loads. In TZ
  // notation the sign is reversed: "QVT-3" lies three hours east of UTC. The third load repeats
  // the first zone and would reveal a conversion remembered from the second.
  const std::vector<long long> utc = times("UTC0"), east = times("QVT-3"), again = times("UTC0");
  // The environment is shared by all tests in the process, so the zone is put back, or removed if
  // there was none.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  ASSERT_EQ(utc.size(), 3u);
  ASSERT_EQ(east.size(), 3u);
  EXPECT_EQ(utc, again);
  // Three hours are 10800000000 microseconds, beyond 32 bits, hence the LL on the first factor.
  for (size_t i = 0; i < utc.size(); ++i) EXPECT_EQ(east[i] - utc[i], 3LL * 3600 * 1000000) << i;
  // The UTC reading is the stored instant itself (1600000000 s after 1970, as local wall-clock time).
  EXPECT_EQ(utc[0], QvLib::QvTimeStamp(2020, 9, 13, 12, 26, 40, 0).GetMicroseconds());
}
