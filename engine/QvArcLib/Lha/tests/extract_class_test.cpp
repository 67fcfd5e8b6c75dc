// Extraction and test through the LHA archive class: trees with modes, times, a link and empty folders
// come out as lhasa -x makes them under two zones; jlha's and libarchive's samples give lhasa's bytes;
// the include rules, loaded ranges, a folder over a file, damaged members kept or dropped, aborts and
// test kinds; hostile names, links and modes stay inside the target and lose their setuid bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "QvArcLib/Lha/CLhaLib.h"
#include "QvArcLib/Lha/tests/LhaClassTest.h"
#include "QvArcLib/Lha/tests/LhaHostileArchive.h"
#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "testsupport/QvTestZone.h"

using namespace QvArcLib;

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

// A tree with files of modes 0644 and 0755, nested and empty folders and a link, written by the library.
struct Tree {
  // dir is declared ahead of src and archive because members are initialised in declaration order
  // and both of their initialisers read it. It is also destroyed last, so the folder outlives the
  // two path strings.
  qvtest::TempDir dir;
  std::string src = dir / "src", archive = dir / "tree.lzh";
  // Writes the archive with LhArchive directly, so the class under test only ever reads it. The
  // modes and times set here are the values that the extraction test checks by number.
  Tree() {
    qvtest::WriteAll(src + "/top/a.txt", qvtest::Pattern(20000, 1));
    qvtest::WriteAll(src + "/top/run.sh", "#!/bin/sh\necho hi\n");
    qvtest::WriteAll(src + "/top/deep/er/b.bin", qvtest::Pattern(70000, 2));
    // An empty file gives the archive a member without data, which must still come out as a file
    // with its mode and time.
    qvtest::WriteAll(src + "/top/zero", "");
    std::filesystem::create_directories(src + "/top/empty");
    ::chmod((src + "/top/a.txt").c_str(), 0644);
    ::chmod((src + "/top/run.sh").c_str(), 0755);
    ::symlink("a.txt", (src + "/top/link").c_str());
    // Each time is 1600000000 plus the length of the path: "/top/a.txt" has 10 characters and gets
    // 1600000010, "/top/link" has 9 and gets 1600000009. The link comes last and must receive its
    // own time; if the call followed it, a.txt would end at 1600000009 and the later check for +10
    // would fail.
    for (const char* p : {"/top/a.txt", "/top/run.sh", "/top/deep/er/b.bin", "/top/zero", "/top/link"})
      lhatest::SetMTime(src + p, 1600000000 + static_cast<time_t>(std::strlen(p)));
    LhArchive a(archive);
    a.UpdateArchive({});
    LhList list(a, 0x1F);
    const std::string top = src + "/top/*";
    // The second argument is the number of leading characters cut from each path. The length of
    // src plus one also removes the slash, so stored names begin with "top/" and not with the
    // temporary folder.
    list.Add(&top, static_cast<int>(src.size()) + 1, 0x1F);
    // A null name ends the list before it is handed over, as it does for the delete lists in
    // change_test.cpp.
    list.Add(nullptr, 0, 0);
    a.AddFiles(list, kLhAddNew | kLhAddReplace, kLhLh5);
    a.CloseArchive(false);
  }
};

// An archive with its callbacks attached and its member list loaded, ready for extraction or test.
// The file is given the address of cb inside the same object, so a Loaded must stay where it was
// built and not be copied or moved.
struct Loaded {
  QvLhaFile file;
  lhatest::StatusCallback cb;
  // first and last are zero-based member positions, both included, and a last of -1 reads to the
  // end. A failed load is only an EXPECT here, so the test body goes on and its own checks fail as
  // well.
  explicit Loaded(const std::string& archive, long long first = 0, long long last = -1) : file(Fid(archive)) {
    file.SetCallbacks(&cb);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(file.Load(first, last, nullptr, err)) << err.id;
  }
  // dest need not exist: the tree test creates only lhasa's folder and leaves ours to the
  // extraction.
  bool Extract(const std::string& dest, QvLib::QvErrorInfo& err) {
    auto opt = lhatest::ExtractOptions(file, dest);
    return file.ExtractFiles(opt, err);
  }
};

TEST(LhaExtract, TreeEqualsLhasaInTwoZones) {
  if (!qvtest::Have("lhasa")) GTEST_SKIP() << "lhasa missing";
  Tree t;
  for (const char* tz : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(tz);
    qvtest::ZoneScope zone(tz);
    // The first letter of the zone keeps the rounds apart: ours-U and theirs-U, then ours-A and
    // theirs-A. Nothing from the first zone can satisfy a check in the second.
    const std::string ours = t.dir / (std::string("ours-") + tz[0]), theirs = t.dir / (std::string("theirs-") + tz[0]);
    std::filesystem::create_directories(theirs);
    ASSERT_EQ(qvtest::Run("cd " + theirs + " && TZ=" + tz + " lhasa -xq " + t.archive), 0);
    Loaded l(t.archive);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(l.Extract(ours, err)) << err.id;
    auto a = lhatest::Snapshot(ours), b = lhatest::Snapshot(theirs);
    // Equal sizes here, together with every name of lhasa's being found in the loop, mean that
    // both trees hold exactly the same names.
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, e] : b) {
      SCOPED_TRACE(name);
      // This has to stop the test before a[name] is used, since the subscript would quietly insert
      // an empty entry for a missing name.
      ASSERT_TRUE(a.count(name));
      EXPECT_EQ(a[name].kind, e.kind);
      EXPECT_EQ(a[name].body, e.body);
      EXPECT_EQ(a[name].mode, e.mode);
      if (e.kind == 'f') {
        EXPECT_EQ(a[name].mtime, e.mtime);
      }
    }
    // The comparison above would also pass if both programs went wrong in the same way, so a few
    // entries are checked against the values that Tree set.
    EXPECT_EQ(a["top/run.sh"].mode, 0755u);
    EXPECT_EQ(a["top/a.txt"].mode, 0644u);
    EXPECT_EQ(a["top/link"].body, "a.txt");
    EXPECT_EQ(a["top/link"].mtime, 1600000000 + 9);  // lhasa leaves a link's own time as it was made
    EXPECT_EQ(a["top/empty"].kind, 'd');
    EXPECT_EQ(a["top/a.txt"].mtime, 1600000000 + 10);  // the source's own time, in every zone
    EXPECT_TRUE(l.cb.LoggedId(900));

    QvLib::QvErrorInfo terr;
    // The test runs on the object that has just extracted, so one load has to serve both
    // operations.
    EXPECT_TRUE(lhatest::Test(l.file, terr)) << terr.id;
    EXPECT_TRUE(l.cb.Logged("903 Testing top/deep/er/b.bin\tOK"));
  }
}

TEST(LhaExtract, PeerArchivesGiveLhasasBytes) {
  if (!qvtest::Have("lhasa")) GTEST_SKIP() << "lhasa missing";
  qvtest::TempDir dir;
  std::vector<std::string> archives;
  const std::string samples = std::string(QV_SHARED_DIR) + "/fixtures/libarchive/lha";
  for (const char* s : {"lha_header0.lzh", "lha_header1.lzh", "lha_header2.lzh", "lha_header3.lzh", "lha_lh0.lzh",
                        "lha_lh6.lzh", "lha_lh7.lzh", "lha_withjunk.lzh"}) {
    // The path is made absolute because the lhasa command changes folder before it opens the
    // archive.
    const std::string p = std::filesystem::absolute(samples + "/" + s).string();
    if (std::filesystem::exists(p)) archives.push_back(p);
  }
  if (qvtest::Have("jlha")) {
    qvtest::WriteAll(dir / "src/notes.txt", qvtest::Pattern(300000, 3));
    qvtest::WriteAll(dir / "src/sub/noise.bin", qvtest::Pattern(50000, 4));
    for (const char* m : {"ao50", "ao51", "ao52", "ao6", "ao7"}) {
      const std::string a = dir / (std::string(m) + ".lzh");
      // The / binds tighter than the +, so dir / "src" is joined first and the strings are
      // concatenated around the result.
      ASSERT_EQ(qvtest::Run("cd " + dir / "src" + " && jlha " + m + " " + a + " notes.txt sub/noise.bin"), 0);
      archives.push_back(a);
    }
  }
  // Missing samples are passed over and jlha is optional, so without this check a machine with
  // neither would pass having compared nothing.
  ASSERT_FALSE(archives.empty());
  for (const std::string& a : archives) {
    SCOPED_TRACE(a);
    const std::string ours = dir / "o", theirs = dir / "t";
    // Both folders are reused for every archive. They are cleared first so that a member left by
    // the previous archive is not compared with this one.
    std::filesystem::remove_all(ours);
    std::filesystem::remove_all(theirs);
    std::filesystem::create_directories(theirs);
    ASSERT_EQ(qvtest::Run("cd " + theirs + " && lhasa -xq " + a), 0);
    Loaded l(a);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(l.Extract(ours, err)) << err.id;
    auto x = lhatest::Snapshot(ours), y = lhatest::Snapshot(theirs);
    // Only file contents are compared here; modes, times and links are covered by the tree test.
    for (const auto& [name, e] : y)
      if (e.kind == 'f') {
        EXPECT_EQ(x[name].body, e.body) << name;
      }
    QvLib::QvErrorInfo terr;
    EXPECT_TRUE(lhatest::Test(l.file, terr)) << terr.id;
  }
}

TEST(LhaExtract, IncludeRulesAndLoadedRange) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  qvtest::TempDir dir;
  for (const char* n : {"x.txt", "one/x.txt", "one/y.txt", "two/x.txt", "two/z.txt"}) qvtest::WriteAll(dir / "src/" + n, n);
  // The order of the names on this command line fixes the member positions used at the end: x.txt
  // is 0, one/x.txt is 1, one/y.txt is 2, two/x.txt is 3 and two/z.txt is 4.
  ASSERT_EQ(qvtest::Run("cd " + dir / "src" + " && jlha ao52 " + dir / "a.lzh" + " x.txt one/x.txt one/y.txt two/x.txt two/z.txt"), 0);
  struct Case {
    const char* entry;
    bool wildcard, whole;
    // Expected names stand in the order in which Snapshot yields them, not in archive order,
    // because the two lists are compared element by element: "one/..." and "two/..." come before
    // "x.txt".
    std::vector<std::string> expect;
  } cases[] = {
      {"x.txt", false, false, {"one/x.txt", "two/x.txt", "x.txt"}},  // a bare name matches in every folder
      {"x.txt", false, true, {"x.txt"}},                            // whole-name matching
      {"one/x.txt", false, false, {"one/x.txt"}},
      {"*z*", true, false, {"two/z.txt"}},
      {"one/*", true, true, {"one/x.txt", "one/y.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.whole ? " whole" : ""));
    Loaded l(dir / "a.lzh");
    const std::string out = dir / "out";
    std::filesystem::remove_all(out);
    QvArcExtractOptions opt(l.file.SupportInfo());
    QvExtractFile entry(Fid(c.entry), 0);
    entry.wildcard = c.wildcard;
    opt.AddIncludeFile(entry);
    opt.SetMatchEntireFilespec(c.whole);
    opt.SetExtractTo(Fid(out));
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(l.file.ExtractFiles(opt, err)) << err.id;
    std::vector<std::string> got;
    for (const auto& [name, e] : lhatest::Snapshot(out))
      if (e.kind == 'f') got.push_back(name);
    EXPECT_EQ(got, c.expect);
  }
  // Members outside the loaded range are neither written nor counted.
  Loaded part(dir / "a.lzh", 1, 2);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(part.Extract(dir / "range", err)) << err.id;
  std::vector<std::string> got;
  for (const auto& [name, e] : lhatest::Snapshot(dir / "range"))
    if (e.kind == 'f') got.push_back(name);
  EXPECT_EQ(got, (std::vector<std::string>{"one/x.txt", "one/y.txt"}));
}

TEST(LhaExtract, StatesAndTestKinds) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  qvtest::TempDir dir;
  qvtest::WriteAll(dir / "f.txt", "x");
  ASSERT_EQ(qvtest::Run("cd " + dir.path() + " && jlha a a.lzh f.txt"), 0);
  QvLhaFile f(Fid(dir / "a.lzh"));
  lhatest::StatusCallback cb;
  f.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  auto opt = lhatest::ExtractOptions(f, dir / "out");
  // No Load has been called on f, so both operations must fail with 6, extraction announcing 927
  // and the test 929.
  EXPECT_FALSE(f.ExtractFiles(opt, err));
  EXPECT_EQ(err.id, 6);
  EXPECT_TRUE(cb.Saw(927));
  EXPECT_FALSE(lhatest::Test(f, err));
  EXPECT_EQ(err.id, 6);
  EXPECT_TRUE(cb.Saw(929));
  // Kind 0 reads nothing; kind 2 is not offered.
  EXPECT_TRUE(lhatest::Test(f, err, 0));
  EXPECT_FALSE(f.SupportInfo()->SupportsTestArchiveOption(QvTestOption(2)));
  // An archive holding only its end mark.
  qvtest::WriteAll(dir / "empty.lzh", std::string(1, '\0'));
  QvLhaFile e(Fid(dir / "empty.lzh"));
  e.SetCallbacks(&cb);
  // An archive without members loads successfully; the refusal comes only from the operations,
  // with 20. The callback object is shared with f and not cleared, but 928 and 930 are different
  // ids from the 927 and 929 seen earlier, so those cannot satisfy these checks.
  ASSERT_TRUE(e.Load(0, -1, nullptr, err)) << err.id;
  auto eopt = lhatest::ExtractOptions(e, dir / "out");
  EXPECT_FALSE(e.ExtractFiles(eopt, err));
  EXPECT_EQ(err.id, 20);
  EXPECT_TRUE(cb.Saw(928));
  EXPECT_FALSE(lhatest::Test(e, err));
  EXPECT_EQ(err.id, 20);
  EXPECT_TRUE(cb.Saw(930));
}

TEST(LhaExtract, FolderOverAFileStops) {
  qvtest::TempDir dir;
  const std::string a = dir / "a.lzh";
  // Each raw member gives a name, a Unix mode with its file type bits, the data and a link target.
  // 040755 is a folder and 0100644 a regular file.
  ASSERT_TRUE(lhatest::WriteRawArchive(a, {{"d/", 040755, "", ""}, {"d/f.txt", 0100644, "data", ""}}));
  qvtest::WriteAll(dir / "out/d", "a file where the folder goes");
  Loaded l(a);
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(l.Extract(dir / "out", err));
  EXPECT_EQ(err.id, 1146);
  EXPECT_TRUE(l.cb.LoggedId(904));
  EXPECT_EQ(qvtest::ReadAll(dir / "out/d"), "a file where the folder goes");
}

TEST(LhaExtract, DamagedMembersKeptOrDropped) {
  qvtest::TempDir dir;
  const std::string a = dir / "a.lzh";
  // The fifth field marks the first member as damaged. Its body stays readable, which is why the
  // kept file can be compared with the full text "damaged body".
  ASSERT_TRUE(lhatest::WriteRawArchive(
      a, {{"bad.txt", 0100644, "damaged body", "", true}, {"good.txt", 0100644, "good body", ""}}));
  {  // Keep and go on: the partial file under its CORRUPT name, the next member written, result false.
    Loaded l(a);
    l.cb.boxAnswer = kQvIdYes;
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(l.Extract(dir / "keep", err));
    EXPECT_EQ(err.id, 1139);
    EXPECT_TRUE(l.cb.Logged("908 Error: Data error in file \"bad.txt\""));
    EXPECT_EQ(qvtest::ReadAll(dir / "keep/CORRUPT.bad.txt"), "damaged body");
    EXPECT_FALSE(qvtest::Exists(dir / "keep/bad.txt"));
    EXPECT_EQ(qvtest::ReadAll(dir / "keep/good.txt"), "good body");
  }
  {  // Drop: the partial file goes and the extraction stops.
    Loaded l(a);
    l.cb.boxAnswer = kQvIdNo;
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(l.Extract(dir / "drop", err));
    EXPECT_EQ(err.id, 1139);
    EXPECT_FALSE(qvtest::Exists(dir / "drop/bad.txt"));
    // good.txt follows the damaged member, so its absence shows that the extraction stopped and
    // did not merely drop one file.
    EXPECT_FALSE(qvtest::Exists(dir / "drop/good.txt"));
  }
  {  // The test stops at the damaged member.
    Loaded l(a);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(lhatest::Test(l.file, err));
    EXPECT_EQ(err.id, 1139);
    EXPECT_TRUE(l.cb.Logged("902 Testing bad.txt\tFAILED"));
    // 903 is the line for a member that tested OK. With good.txt second in the archive, its
    // absence shows that the test never went on to it.
    EXPECT_FALSE(l.cb.LoggedId(903));
  }
}

TEST(LhaExtract, AbortWhileDecodingLeavesNoPartialFile) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  qvtest::TempDir dir;
  // 3 << 20 is 3,145,728 bytes; the member has to be large enough for the abort to arrive while it
  // is still being decoded.
  qvtest::WriteAll(dir / "big.txt", qvtest::Pattern(3 << 20, 9));
  ASSERT_EQ(qvtest::Run("cd " + dir.path() + " && jlha ao52 a.lzh big.txt"), 0);
  Loaded l(dir / "a.lzh");
  l.cb.abortAfter = 2;
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(l.Extract(dir / "out", err));
  EXPECT_EQ(err.id, 8);
  EXPECT_FALSE(qvtest::Exists(dir / "out/big.txt"));
}

TEST(LhaExtract, HostileNamesLinksAndModes) {
  for (int accept = 0; accept < 2; ++accept) {
    SCOPED_TRACE(accept ? "parent-folder question accepted" : "declined");
    qvtest::TempDir dir;
    // The target lies two levels down so that an escape lands where the checks can see it:
    // "../evil" would end in t, and a link to "../.." leads to the temporary folder itself.
    const std::string outside = dir / "outside", target = dir / "t/target";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(target);
    struct Case {
      std::vector<lhatest::RawMember> members;
      // The link case allows two outcomes because the answer decides them: either the run
      // succeeds, or the member below the link stops it with 1146.
      std::vector<int> codes;  // acceptable error codes (0: success)
    } cases[] = {
        {{{"../evil", 0100644, "evil", ""}}, {0}},
        {{{"/abs/x", 0100644, "abs", ""}}, {0}},
        {{{"a\\..\\..\\x", 0100644, "bs", ""}}, {0}},
        {{{"lnk", 0120777, "", outside}, {"lnk/pwned", 0100644, "pwned", ""}}, {0, 1146}},
        {{{"up", 0120777, "", "../.."}}, {0}},
        {{{"suid", 0104755, "s", ""}, {"sgid", 0102755, "g", ""}, {"sticky", 041777, "", ""}}, {0}},
    };
    int n = 0;
    // All cases extract into the same target, so the checks after this loop cover what the whole
    // series left behind.
    for (const Case& c : cases) {
      const std::string a = dir / ("h" + std::to_string(n++) + ".lzh");
      ASSERT_TRUE(lhatest::WriteRawArchive(a, c.members));
      Loaded l(a);
      l.cb.dotDotAnswer = accept ? kQvPromptYes : kQvPromptNo;
      QvLib::QvErrorInfo err;
      bool ok = l.Extract(target, err);
      SCOPED_TRACE(c.members[0].name);
      EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), ok ? 0 : err.id), c.codes.end()) << err.id;
      // Only the link case has exactly two members, so the count picks it out.
      if (c.members.size() == 2 && accept) {
        // Accepted, the link is made, and the member below it stops there.
        EXPECT_FALSE(ok);
        EXPECT_EQ(err.id, 1146);
        EXPECT_TRUE(l.cb.LoggedId(904));
      }
    }
    // This holds for both answers: even when the link to this folder is made, nothing may be
    // written through it.
    EXPECT_TRUE(lhatest::Paths(outside).empty());
    if (!accept) {
      // Declined, nothing lands beside the target folder, above it, or at the root.
      for (const auto& rel : lhatest::Paths(dir / "t")) EXPECT_EQ(rel.rfind("target", 0), 0u) << rel;
      EXPECT_FALSE(qvtest::Exists(dir / "evil"));
      EXPECT_FALSE(qvtest::Exists(dir / "x"));
    }
    for (const auto& [name, e] : lhatest::Snapshot(target)) {
      // The mask 07000 covers setuid (04000), setgid (02000) and sticky (01000). The archived
      // 0104755 gives 04000 under it and the folder's 041777 gives 01000; on disk each must give
      // 0.
      EXPECT_EQ(e.mode & 07000, 0u) << name;
      // Both archived links, "lnk" and "up", point outside the target, so after a declined
      // question no link at all may be present.
      if (e.kind == 'l' && !accept) ADD_FAILURE() << "escaping link made: " << name;
    }
    if (!accept) {
      EXPECT_FALSE(qvtest::Exists(target + "/up"));
    }
  }
}

// A few hundred bytes whose headers claim gigabytes end with their code at once: a zero block count
// stands for 65,536 symbols (it once wrapped to four billion), and a stream that goes on asking for
// data long past its member's end is damaged.
TEST(LhaExtract, HugeClaimsFromFewBytesEndQuickly) {
  qvtest::TempDir dir;
  // The length is passed explicitly because the data contains zero bytes, and a string built from
  // the pointer alone would end at the first of them.
  const std::string found(
      "\x1f\xfc\x2d\x6c\x68\x35\x2d\xe4\x00\x00\x00\x2d\x05\x00\x66\x00\x43\x9b\x5d\x20\x00\x09\x73\x6d"
      "\x61\x6c\x6c\x2e\x74\x78\x74\xe2\x30\x00\x85\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x65\x3c\xb1\x9f\x9d\xbd\x63\x3f\x52\xd7\xc4"
      "\xbb\x78\xeb\x2d\x10\x00\x00\x00\x00\x00\x00\x98\xa8\x64\x93\x67\x67\x0b\x01\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x01\x78\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xca\x3b\x13\x90\x13\xe7\x90\x00",
      167);
  qvtest::WriteAll(dir / "zero-block.lzh", found);
  {
    // Its member claims more packed bytes than the file holds: the archive does not even load.
    QvArcLib::QvLhaFile file(QvLib::FidString((dir / "zero-block.lzh").c_str()));
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(file.Load(0, -1, nullptr, err));
    EXPECT_EQ(err.id, 1100);
  }
  // A plain return, not a skip, so the result of the first half still counts where python3 is
  // missing.
  if (!qvtest::Have("python3")) return;
  qvtest::WriteAll(dir / "src/t.txt", qvtest::Pattern(300000, 5));
  {
    LhArchive a(dir / "a.lzh");
    // The header level must be set before the member is added: the script below patches fixed
    // offsets that belong to a level-0 header.
    a.Library().header_level = 0;
    lhatest::Add(a, {dir / "src/t.txt"}, static_cast<int>((dir / "src/").size()), 5);
  }
  // The level-0 header's original size becomes 2 GB; its checksum byte is mended.
  ASSERT_EQ(qvtest::Run("python3 -c \"import struct,sys; d=bytearray(open(sys.argv[1],'rb').read()); "
                        "struct.pack_into('<I', d, 11, 0x7FFFFFF0); d[1]=sum(d[2:2+d[0]]) & 255; "
                        "open(sys.argv[1],'wb').write(d)\" " + dir / "a.lzh"),
            0);
  // Only the original size was raised, to 0x7FFFFFF0 or 2,147,483,632 bytes, and the packed size
  // still fits the file. The archive therefore loads, and the claim is met only when decoding runs
  // out of data.
  Loaded l(dir / "a.lzh");
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(lhatest::Test(l.file, err));
  EXPECT_EQ(err.id, 1114);  // read error
  EXPECT_FALSE(l.Extract(dir / "out", err));
  EXPECT_EQ(err.id, 1114);
  // The failed extraction must also remove whatever it had decoded before the data ran out.
  EXPECT_FALSE(qvtest::Exists(dir / "out/t.txt"));
}

}  // namespace
