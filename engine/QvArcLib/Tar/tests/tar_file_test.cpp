// Tar archives made by GNU tar and bsdtar at test time (every format, long names and links, sparse
// files), the peer samples read in place, and hand-made headers: listings match the peer's, files
// extract with their contents and times, links come out as empty files, and damaged or hostile
// headers end with their codes without writing anything outside the target.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "QvArcLib/ReadOnly/tests/QvReadOnlyTestKit.h"
#include "QvArcLib/Tar/QvTarFile.h"

using namespace QvArcLib;
using qvtest::ReadAll;
using qvtest::WriteAll;

namespace {

// Answers the read-only target prompt as told (the base answer, cancel, unless a test says otherwise).
struct TarCallback : qvtest::RecordingCallback {
  int AttributePrompt(const QvLib::FidString&) override {
    ++attributePrompts;
    return attributeAnswer;
  }
  int attributeAnswer = kQvPromptCancel;
  int attributePrompts = 0;
};

// One archive with its callback and error record. cb is declared before arc because arc keeps a
// pointer to it: members are destroyed in reverse order, so the callback outlives the archive.
struct Opened {
  explicit Opened(const std::string& path) : arc(QvLib::FidString(path.c_str())) { arc.SetCallbacks(&cb); }
  // The default range, 0 to -1, loads the whole archive.
  bool Load(long long first = 0, long long last = -1) { return arc.Load(first, last, nullptr, err); }
  // name -> size of every listed member.
  std::map<std::string, long long> Listing() {
    std::map<std::string, long long> out;
    for (long long i = 0; i < arc.GetNumberOfFiles(); ++i) {
      QvFileDetails d;
      QvLib::QvErrorInfo e;
      // Members outside the loaded range answer false and are left out of the map.
      if (!arc.GetFileInArchive(i, d, e)) continue;
      std::string n = qvtest::Utf8(d.Filename());
      while (!n.empty() && n.back() == '/') n.pop_back();
      // A repeated name keeps the size of its last member. PeerListing fills its map the same way,
      // so the two stay comparable.
      out[n] = d.UncompressedSize();
    }
    return out;
  }
  TarCallback cb;
  QvTarFile arc;
  QvLib::QvErrorInfo err;
};

// The peer's listing: name -> size, from "tar -tvf" (names without blanks).
std::map<std::string, long long> PeerListing(const std::string& tool, const std::string& archive) {
  // Parses the columns blank by blank. Reading the name stops at the first blank, which also drops
  // the link target the peer prints after a link's name. If the tool can't be started the map is
  // empty.
  std::map<std::string, long long> out;
  FILE* p = popen((tool + " -tvf " + archive + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char line[70000];
  while (fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string perms, owner, links, size, date, time, name;
    in >> perms;
    if (tool == "bsdtar") in >> links;
    in >> owner;
    if (tool == "bsdtar") in >> size;  // bsdtar: perms links owner group size month day time name
    // bsdtar prints owner and group as two columns where GNU tar joins them into one word. The
    // word just read into size is therefore the group, and the real size is the next column.
    if (tool == "bsdtar") {
      std::string group = size, month, day;
      in >> size >> month >> day >> time >> name;
    } else {
      in >> size >> date >> time >> name;
    }
    while (!name.empty() && name.back() == '/') name.pop_back();
    // QvTarFile lists links with size 0, so whatever the peer prints for a hard or symbolic link
    // is replaced before comparing.
    if (perms[0] == 'h' || perms[0] == 'l') size = "0";
    out[name] = std::stoll(size);
  }
  pclose(p);
  return out;
}

// A tree with plain files of awkward sizes, a folder, a long name, a symbolic and a hard link, and a
// time after 2038.
void MakeTree(const std::string& root, bool longNames) {
  // The sizes sit around the 512-byte block: 0 has no data block, 1 needs 511 bytes of padding,
  // 512 needs none, 513 spills one byte into a second block, and 200000 ends with 320 bytes in its
  // last block.
  WriteAll(root + "/empty.txt", "");
  WriteAll(root + "/one.txt", "1");
  WriteAll(root + "/block.bin", qvtest::Pattern(512, 2));
  WriteAll(root + "/dir/odd.bin", qvtest::Pattern(513, 3));
  WriteAll(root + "/dir/big.bin", qvtest::Pattern(200000, 4));
  // The path is 120 + 1 + 114 = 235 characters. Its last part alone is over the 100 bytes of a
  // header's name field, so splitting it at the slash for ustar doesn't help either; callers ask
  // for it only with formats that carry long names.
  if (longNames) WriteAll(root + "/" + std::string(120, 'd') + "/" + std::string(110, 'f') + ".txt", "long one");
  symlink("one.txt", (root + "/sym").c_str());
  link((root + "/one.txt").c_str(), (root + "/hard").c_str());
  // Comes after the writes, which would reset the times. The hard link shares its inode with
  // one.txt and so gets the same time.
  qvtest::Run("touch -h -d '2044-02-03 04:05:06' " + root + "/dir/big.bin " + root + "/one.txt");
}

// Compares an extracted tree with the one MakeTree built; longNames must be the value given to
// MakeTree. The label tells which format failed.
void CheckExtracted(const std::string& src, const std::string& out, bool longNames, const std::string& label) {
  // one.txt is left out because its bytes may have been stored under the name "hard"; it is
  // checked together with that name below.
  for (const char* f : {"empty.txt", "block.bin", "dir/odd.bin", "dir/big.bin"}) {
    EXPECT_EQ(ReadAll(src + "/" + f), ReadAll(out + "/" + f)) << label << " " << f;
    EXPECT_EQ(qvtest::MTime(src + "/" + f), qvtest::MTime(out + "/" + f)) << label << " " << f;
  }
  if (longNames) {
    std::string n = "/" + std::string(120, 'd') + "/" + std::string(110, 'f') + ".txt";
    EXPECT_EQ("long one", ReadAll(out + n)) << label;
  }
  // The data of one.txt went with whichever of its two names the peer stored first; the other name is
  // a hard-link member and comes out empty.
  EXPECT_EQ("1", ReadAll(out + "/one.txt") + ReadAll(out + "/hard")) << label;
  // lstat rather than stat, so that a link left in the output would show as a link and not as the
  // file it points to.
  struct stat st;
  // Links come out as plain files: the symbolic one empty.
  ASSERT_EQ(0, lstat((out + "/sym").c_str(), &st)) << label;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << label;
  EXPECT_EQ(0, st.st_size) << label;
  ASSERT_EQ(0, lstat((out + "/hard").c_str(), &st)) << label;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << label;
}

TEST(TarFile, GnuTarFormatsListAndExtractLikeThePeer) {
  if (!qvtest::Have("tar")) GTEST_SKIP() << "tar is not installed";
  qvtest::TempDir dir;
  for (const char* format : {"gnu", "oldgnu", "posix", "ustar", "v7"}) {
    // ustar and v7 can't store the long path of MakeTree, so their trees go without it.
    bool longNames = std::string(format) == "gnu" || std::string(format) == "oldgnu" || std::string(format) == "posix";
    std::string src = dir / (std::string("src-") + format);
    MakeTree(src, longNames);
    std::string archive = dir / (std::string(format) + ".tar");
    // Packing * from inside the folder stores names without a leading "./", so both listings and
    // the extracted paths use the plain names.
    ASSERT_EQ(0, qvtest::Run("cd " + src + " && tar --format=" + format + " -cf " + archive + " *")) << format;
    Opened o(archive);
    ASSERT_TRUE(o.Load()) << format << " " << o.err.id;
    EXPECT_EQ(PeerListing("tar", archive), o.Listing()) << format;
    std::string out = dir / (std::string("out-") + format);
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, out, o.err)) << format << " " << o.err.id;
    CheckExtracted(src, out, longNames, format);
  }
}

// Permission bits come out as stored, less setuid, setgid and sticky; a folder stays open to its owner.
TEST(TarFile, PermissionBitsSurviveWithoutSpecialBits) {
  qvtest::TempDir dir;
  std::string src = dir / "src";
  WriteAll(src + "/run.sh", "#!/bin/sh\necho hi\n");
  WriteAll(src + "/secret", "s");
  WriteAll(src + "/suid", "u");
  WriteAll(src + "/plain.txt", "p");
  WriteAll(src + "/locked/in.txt", "i");
  struct Want {
    const char* name;
    mode_t stored, out;
  };
  // Two entries change on the way out: 04755 loses its setuid bit and becomes 0755, and the
  // folder's 0555 gains the owner's write bit and becomes 0755. The read-only file inside keeps
  // 0444, so files don't get that addition.
  const Want wants[] = {{"run.sh", 0755, 0755}, {"secret", 0600, 0600}, {"suid", 04755, 0755},
                        {"plain.txt", 0644, 0644}, {"locked/in.txt", 0444, 0444}, {"locked", 0555, 0755}};
  // Folders last, so that the file inside is made before its folder loses its write bit.
  for (const Want& w : wants) ASSERT_EQ(0, ::chmod((src + "/" + w.name).c_str(), w.stored)) << w.name;
  // Counts the tools that ran, so the test is skipped only when neither is there and one of them
  // is enough for a result.
  int tools = 0;
  for (const char* tool : {"tar", "bsdtar"}) {
    if (!qvtest::Have(tool)) continue;
    ++tools;
    std::string archive = dir / (std::string(tool) + ".tar");
    ASSERT_EQ(0, qvtest::Run("cd " + src + " && " + tool + " -cf " + archive + " run.sh secret suid plain.txt locked"))
        << tool;
    Opened o(archive);
    ASSERT_TRUE(o.Load()) << tool << " " << o.err.id;
    std::string out = dir / (std::string("out-") + tool);
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, out, o.err)) << tool << " " << o.err.id;
    for (const Want& w : wants) {
      struct stat st;
      ASSERT_EQ(0, ::stat((out + "/" + w.name).c_str(), &st)) << tool << " " << w.name;
      // The mask 07777 keeps setuid, setgid and sticky in the comparison; with 0777 a surviving
      // setuid bit would go unnoticed.
      EXPECT_EQ(st.st_mode & 07777, w.out) << tool << " " << w.name;
    }
    EXPECT_EQ("#!/bin/sh\necho hi\n", ReadAll(out + "/run.sh")) << tool;
    ::chmod((out + "/locked").c_str(), 0755);
  }
  ::chmod((src + "/locked").c_str(), 0755);
  if (tools == 0) GTEST_SKIP() << "neither tar nor bsdtar is installed";
}

TEST(TarFile, BsdtarPaxAndUstarWithExtendedAttributes) {
  if (!qvtest::Have("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  qvtest::TempDir dir;
  std::string src = dir / "src";
  // No long names, since ustar is one of the two formats and the same tree serves both.
  MakeTree(src, false);
  // Extended attributes where the file system keeps them; bsdtar stores them as pax records.
  qvtest::Run("python3 -c \"import os; os.setxattr('" + src + "/one.txt', 'user.note', b'x'*300)\"");
  for (const char* format : {"pax", "ustar"}) {
    std::string archive = dir / (std::string(format) + ".tar");
    ASSERT_EQ(0, qvtest::Run("cd " + src + " && bsdtar --format " + format + " -cf " + archive + " *")) << format;
    Opened o(archive);
    ASSERT_TRUE(o.Load()) << format << " " << o.err.id;
    EXPECT_EQ(PeerListing("bsdtar", archive), o.Listing()) << format;
    std::string out = dir / (std::string("out-") + format);
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, out, o.err)) << format << " " << o.err.id;
    CheckExtracted(src, out, false, format);
  }
}

TEST(TarFile, SparseMembersAreRefusedNeverExtractedWrong) {
  if (!qvtest::Have("tar")) GTEST_SKIP() << "tar is not installed";
  qvtest::TempDir dir;
  // Makes a 3145728-byte file with 4 bytes of data at offset 2000000 and holes on both sides. bs=1
  // makes seek count bytes, and conv=notrunc keeps dd from cutting the file off after the data.
  ASSERT_EQ(0, qvtest::Run("cd " + dir.path() + " && truncate -s 3M holes && printf data | dd of=holes bs=1 seek=2000000 conv=notrunc"));
  for (const char* args : {"--format=gnu", "--format=oldgnu", "--format=posix --sparse-version=0.0",
                           "--format=posix --sparse-version=0.1", "--format=posix --sparse-version=1.0"}) {
    std::string archive = dir / "sparse.tar";
    ASSERT_EQ(0, qvtest::Run("cd " + dir.path() + " && tar -S " + args + " -cf sparse.tar holes")) << args;
    Opened o(archive);
    EXPECT_FALSE(o.Load()) << args;
    // The load must end with 1302 and also show message 1253, the text that code maps to.
    EXPECT_EQ(1302, o.err.id) << args;
    EXPECT_TRUE(o.cb.Saw(1253)) << args;
  }
}

TEST(TarFile, PeerSamplesReadInPlace) {
  std::string root = std::string(QV_SHARED_DIR) + "/fixtures/libarchive/tar/";
  if (!qvtest::Exists(root + "compat_solaris_tar_acl.tar")) GTEST_SKIP() << "no tar samples in " << root;
  struct Case {
    const char* file;
    int code;  // 0: loads and extracts
  } cases[] = {
      {"compat_solaris_tar_acl.tar", 0}, {"acl_pax_posix1e.tar", 0}, {"acl_pax_nfs4.tar", 0},
      {"read_pax_xattr_schily.tar", 0}, {"read_pax_xattr_rht_security_selinux.tar", 0}, {"compat_gtar_1.tar", 0},
      {"gtar_sparse_1_13.tar", 1302}, {"gtar_sparse_1_17.tar", 1302}, {"gtar_sparse_1_17_posix00.tar", 1302},
      {"gtar_sparse_1_17_posix01.tar", 1302}, {"gtar_sparse_1_17_posix10.tar", 1302},
      {"gtar_sparse_1_17_posix10_modified.tar", 1302}, {"tar_pax_sun_holesdata.tar", 1302},
  };
  for (const Case& c : cases) {
    std::string path = root + c.file;
    // The check above looks for one sample as a sign that the folder is there; any other sample
    // may still be missing and is passed over.
    if (!qvtest::Exists(path)) continue;
    Opened o(path);
    bool loaded = o.Load();
    if (c.code != 0) {
      EXPECT_FALSE(loaded) << c.file;
      EXPECT_EQ(c.code, o.err.id) << c.file;
      continue;
    }
    ASSERT_TRUE(loaded) << c.file << " " << o.err.id;
    // Only the listing needs the peer. Loading and extracting are checked without it.
    if (qvtest::Have("tar")) {
      EXPECT_EQ(PeerListing("tar", path), o.Listing()) << c.file;
    }
    // Some samples repeat a name whose first copy's mode has no owner write bit: replacing it asks.
    o.cb.attributeAnswer = kQvPromptYesToAll;
    // A fresh folder for each sample, so an existing target can only come from a name repeated
    // inside that sample.
    qvtest::TempDir out;
    EXPECT_TRUE(qvtest::ExtractAll(o.arc, out.path(), o.err)) << c.file << " " << o.err.id;
  }
}

// A ustar header block with a correct checksum.
std::string Header(const std::string& name, long long size, char type = '0', const std::string& magic = std::string("ustar\0" "00", 8),
                   long long mtime = 0) {
  // Starts from zeros, so unset fields are empty and numeric fields end in NUL. A name over 100
  // bytes is cut to fit its field. Size and time get 11 octal digits, which hold values below
  // 8589934592.
  std::string h(512, '\0');
  std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 100), h.begin());
  std::snprintf(&h[100], 8, "%07o", 0644);
  std::snprintf(&h[108], 8, "%07o", 0);
  std::snprintf(&h[116], 8, "%07o", 0);
  std::snprintf(&h[124], 12, "%011llo", size);
  std::snprintf(&h[136], 12, "%011llo", mtime);
  h[156] = type;
  // Copies by length, since the magic contains a NUL. The literal is written in two pieces because
  // "\000" in one piece would be read as a single escape, losing the two version digits.
  std::copy(magic.begin(), magic.end(), h.begin() + 257);
  // The checksum is taken with its own field filled with blanks, so the fill has to come before
  // the sum. snprintf then writes six digits and a NUL, and the eighth byte stays blank.
  std::fill(h.begin() + 148, h.begin() + 156, ' ');
  unsigned sum = 0;
  // unsigned char makes bytes above 127 count as positive. The largest possible sum, 512 * 255 =
  // 130560, is 377000 in octal and fits the six digits.
  for (unsigned char c : h) sum += c;
  std::snprintf(&h[148], 8, "%06o", sum);
  return h;
}
// The outer % 512 turns a padding of 512 into 0, so data that already fills its blocks, or is
// empty, gets none; 513 bytes get 511.
std::string Padded(const std::string& data) { return data + std::string((512 - data.size() % 512) % 512, '\0'); }
std::string Pax(const std::string& records) { return Header("PaxHeader", static_cast<long long>(records.size()), 'x') + Padded(records); }
// Builds "length key=value" plus a newline, where the length counts its own digits. For "path=ab"
// the body is 9 characters; n starts at 10, but two digits + 9 = 11, so it moves to 11, which
// fits: "11 path=ab".
std::string Record(const std::string& kv) {
  std::string body = " " + kv + "\n";
  size_t n = body.size() + 1;
  while (std::to_string(n).size() + body.size() != n) ++n;
  return std::to_string(n) + body;
}
// Two zero blocks, the usual end mark of a tar archive.
std::string End() { return std::string(1024, '\0'); }

TEST(TarFile, HandMadeHeadersAndTheirCodes) {
  qvtest::TempDir dir;
  std::string badSum = Header("a.txt", 1);
  // Changes the name after the sum was stored, so the block's bytes now add up to one more than
  // its checksum says.
  badSum[0] = 'b';
  std::string badDigit = Header("a.txt", 1);
  badDigit[126] = '9';
  std::string base256 = Header("a.txt", 0);
  // The high bit in the first byte marks the size as a binary number instead of octal digits.
  base256[124] = static_cast<char>(0x80);
  base256[125] = 1;  // the first four bytes must be sign fill
  // The lying size claims 1 MiB where one data block and the end blocks follow. The record "9
  // path=ab" has the right length, 9, but no newline at its end. 1234567890123456789 still fits a
  // long long, so it must be refused by range, not by overflow. 32769 and 1048577 are each one
  // above a power of two. The cut long name promises 3000 bytes and has 600.
  struct Case {
    const char* label;
    std::string bytes;
    int code;
  } cases[] = {
      {"bad checksum", badSum + Padded("x") + End(), 1301},
      {"bad octal digit", badDigit + Padded("x") + End(), 1301},
      {"base-256 without fill", base256 + End(), 1301},
      {"lying size", Header("a.txt", 1 << 20) + Padded("short") + End(), kQvArcReadFailed},
      {"truncated header", Header("a.txt", 1) + Padded("x") + std::string(100, 'x'), kQvArcReadFailed},
      {"negative pax size", Pax(Record("size=-5")) + Header("a.txt", 1) + Padded("x") + End(), 1301},
      {"oversized pax size", Pax(Record("size=1234567890123456789")) + Header("a.txt", 1) + Padded("x") + End(), 1301},
      {"malformed pax record", Pax("9 path=ab") + Header("a.txt", 1) + Padded("x") + End(), 1301},
      {"long name too long", Header("././@LongLink", 32769, 'L') + Padded(std::string(32769, 'n')) + Header("a", 0) + End(), 1301},
      {"pax too large", Header("PaxHeader", 1048577, 'x') + Padded(std::string(1048577, ' ')) + End(), 1302},
      {"multi-volume", Header("a.txt", 1, 'M') + Padded("x") + End(), 1302},
      {"empty name", Header("", 1) + Padded("x") + End(), 1301},
      {"long name cut short", Header("././@LongLink", 3000, 'L') + std::string(600, 'n'), 1300},
  };
  for (const Case& c : cases) {
    WriteAll(dir / "t.tar", c.bytes);
    Opened o(dir / "t.tar");
    EXPECT_FALSE(o.Load()) << c.label;
    EXPECT_EQ(c.code, o.err.id) << c.label;
    // A failed load leaves no members behind, even when a good one came first, as in the truncated
    // header case.
    EXPECT_EQ(0, o.arc.GetNumberOfFiles()) << c.label;
  }
}

// Checks which records change the following member, which are passed over, and that each applies
// to one member only: the entries after a renamed one keep their own header names.
TEST(TarFile, PaxAndLongNameRecordsApplyToTheNextMember) {
  qvtest::TempDir dir;
  std::string content = "pax sized content";
  // The header says 3 bytes and the pax record 17, and 17 must win. "size=letters" comes later but
  // doesn't undo it, and "mtime=1.5" is ignored in favour of the header's time. Both sizes pad to
  // one block, so a wrong choice shows in the listing and contents, not in the position of the
  // next header.
  std::string archive = Pax(Record("path=renamed/by pax.txt") + Record("size=" + std::to_string(content.size())) +
                            Record("mtime=1.5") + Record("size=letters")) +
                        Header("short", 3, '0', std::string("ustar\0" "00", 8), 4102444800LL) + Padded(content) +
                        Header("././@LongLink", 200, 'L') + Padded(std::string(199, 'L') + std::string(1, '\0')) +
                        Header("cut", 2) + Padded("ok") + Header("._resource", 3) + Padded("xyz") +
                        Header("._", 1) + Padded("y") + Header("folder/", 0) + Header("sub/link", 0, '2') + End();
  WriteAll(dir / "p.tar", archive);
  Opened o(dir / "p.tar");
  ASSERT_TRUE(o.Load()) << o.err.id;
  // "cut" is listed under the 199 characters of the long name, whose 200th byte is the closing
  // NUL. "._resource" is passed over, while the bare "._" is an ordinary member.
  std::map<std::string, long long> want = {{"renamed/by pax.txt", 17}, {std::string(199, 'L'), 2}, {"._", 1},
                                           {"folder", 0}, {"sub/link", 0}};
  EXPECT_EQ(want, o.Listing());
  QvFileDetails d;
  // Index 3 is the folder because the skipped "._resource" takes no index. Its header has the type
  // of a plain file; the slash at the end of the name makes it a directory.
  ASSERT_TRUE(o.arc.GetFileInArchive(3, d, o.err));
  EXPECT_TRUE(d.FileAttributes().Directory());
  ASSERT_TRUE(o.arc.GetFileInArchive(4, d, o.err));
  EXPECT_TRUE(d.FileAttributes().Symlink());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ(content, ReadAll(dir / "out/renamed/by pax.txt"));
  // 2100-01-01: a time after 2038 in an octal field.
  EXPECT_EQ(4102444800LL, qvtest::MTime(dir / "out/renamed/by pax.txt"));
  EXPECT_EQ("ok", ReadAll(dir / "out" + ("/" + std::string(199, 'L'))));
  EXPECT_FALSE(qvtest::Exists(dir / "out/._resource"));
}

TEST(TarFile, TraversalAndLinksNeverReachOutside) {
  qvtest::TempDir dir;
  std::filesystem::create_directories(dir / "outside");
  std::filesystem::create_directories(dir / "out");
  // A link planted in the target, and one the archive makes, then members written through them.
  symlink((dir / "outside").c_str(), (dir / "out/planted").c_str());
  // Three names climb out with parent references: at the start, after a leading slash, and after a
  // folder. "planted/p.txt" would pass through the link already on disk, and "made/m.txt" through
  // one the archive brings itself; "made" comes out as a plain file, so nothing can be created
  // below it.
  std::string archive = Header("../escape.txt", 4) + Padded("evil") + Header("/abs/../../x.txt", 4) + Padded("evil") +
                        Header("a/../../y.txt", 4) + Padded("evil") + Header("planted/p.txt", 4) + Padded("evil") +
                        Header("made", 0, '2') + Header("made/m.txt", 4) + Padded("evil") + End();
  WriteAll(dir / "h.tar", archive);
  Opened o(dir / "h.tar");
  ASSERT_TRUE(o.Load()) << o.err.id;
  QvLib::QvErrorInfo err;
  // The result is not checked: what counts is what is on disk afterwards, whether the extraction
  // stopped or went on.
  qvtest::ExtractAll(o.arc, dir / "out", err);
  EXPECT_TRUE(qvtest::Tree(dir / "outside").empty());
  // Joined to the "out" folder, each of the three climbing names would land one level up, directly
  // in dir, so that is where they are looked for.
  EXPECT_FALSE(qvtest::Exists(dir / "escape.txt"));
  EXPECT_FALSE(qvtest::Exists(dir / "y.txt"));
  EXPECT_FALSE(qvtest::Exists(dir / "x.txt"));
  EXPECT_FALSE(qvtest::Exists(dir / "out/made/m.txt"));
}

TEST(TarFile, RangesEmptyArchivesCrLfAndTruncatedData) {
  qvtest::TempDir dir;
  std::string six;
  // Each member takes two blocks. Without end blocks the archive simply stops after the last one,
  // which must count as a normal end.
  for (int i = 0; i < 6; ++i) six += Header("m" + std::to_string(i), 2) + Padded("a\n");
  WriteAll(dir / "six.tar", six);  // no end blocks
  Opened o(dir / "six.tar");
  ASSERT_TRUE(o.Load(2, 3));
  // The count covers all six members even though only 2 and 3 are loaded. Index 0 therefore exists
  // but isn't loaded, while index 6 is not in the archive; the two errors below keep these cases
  // apart.
  EXPECT_EQ(6, o.arc.GetNumberOfFiles());
  EXPECT_FALSE(o.arc.IsFullyLoaded());
  QvFileDetails d;
  EXPECT_FALSE(o.arc.GetFileInArchive(0, d, o.err));
  EXPECT_EQ(kQvArcFileNotLoaded, o.err.id);
  EXPECT_FALSE(o.arc.GetFileInArchive(6, d, o.err));
  EXPECT_EQ(kQvArcFileNotInArchive, o.err.id);
  // The last argument asks for CR LF conversion, so the stored "a\n" comes out as three bytes.
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err, true)) << o.err.id;
  EXPECT_EQ((std::vector<std::string>{"m2", "m3"}), qvtest::Tree(dir / "out"));
  EXPECT_EQ("a\r\n", ReadAll(dir / "out/m2"));

  // A file of no bytes and a single zero block both count as empty archives. The range -1 to -1 is
  // refused with 1303, yet the same object can then load in full. Loading an empty archive
  // succeeds; extracting from it fails.
  for (const std::string& empty : {std::string(), std::string(512, '\0')}) {
    WriteAll(dir / "e.tar", empty);
    Opened e(dir / "e.tar");
    EXPECT_FALSE(e.Load(-1, -1));
    EXPECT_EQ(1303, e.err.id);
    ASSERT_TRUE(e.Load());
    EXPECT_TRUE(e.arc.IsEmpty());
    EXPECT_FALSE(qvtest::ExtractAll(e.arc, dir / "out", e.err));
    EXPECT_EQ(kQvArcNothingToExtract, e.err.id);
    EXPECT_TRUE(e.cb.Saw(1203));
  }

  // Data cut short inside the last member: the listing skips past the end, so build the archive
  // after loading it and cut it before extracting.
  std::string big = qvtest::Pattern(100000);
  WriteAll(dir / "cut.tar", Header("first", 3) + Padded("one") + Header("second", 100000) + Padded(big));
  Opened c(dir / "cut.tar");
  ASSERT_TRUE(c.Load());
  // Both headers and the padded first member take 3 * 512 bytes, so the cut falls 50000 bytes into
  // the second member's 100000. Extraction reads the file again and must report the missing half.
  truncate((dir / "cut.tar").c_str(), 512 * 3 + 50000);
  EXPECT_FALSE(qvtest::ExtractAll(c.arc, dir / "cut", c.err));
  EXPECT_EQ(kQvArcReadFailed, c.err.id);
}

}  // namespace

namespace {

// The file doesn't exist, and the first queries must answer without it: nothing is opened before
// Load. After the failed Load, extraction is refused as not loaded.
TEST(TarFile, SupportAnswersAndFixedQueries) {
  QvTarFile arc(QvLib::FidString("/nonexistent/a.tar"));
  auto info = arc.SupportInfo();
  EXPECT_TRUE(info->SupportsExtractFiles());
  EXPECT_TRUE(info->SupportsExtractCrLfConversion());
  EXPECT_FALSE(info->SupportsExtractPassword());
  EXPECT_FALSE(info->SupportsAddFiles());
  EXPECT_TRUE(arc.IsReadOnly());
  EXPECT_FALSE(arc.AlreadyExists());
  EXPECT_EQ(kQvArcTypeTar, arc.GetArchiveType());
  qvtest::RecordingCallback cb;
  arc.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(arc.Load(0, -1, nullptr, err));
  EXPECT_EQ(kQvArcCannotOpenForInput, err.id);
  EXPECT_TRUE(cb.Saw(1205));
  EXPECT_FALSE(qvtest::ExtractAll(arc, "/nonexistent/out", err));
  EXPECT_EQ(kQvArcNotLoaded, err.id);
  QvLib::QvMsg m;
  // Error codes and message numbers are separate: code 1302 maps to message 1253, the read failure
  // to 112.
  EXPECT_TRUE(arc.GetErrorMessage(QvLib::QvErrorInfo(1302, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(1253, m.id);
  EXPECT_TRUE(arc.GetErrorMessage(QvLib::QvErrorInfo(kQvArcReadFailed, QvLib::kQvLevelFatal), m));
  EXPECT_EQ(112, m.id);
}

}  // namespace

namespace {

TEST(TarFile, RepeatedNamesExistingTargetsAndLargeMembers) {
  qvtest::TempDir dir;
  // The same name twice (the later member wins), a member over the direct-copy size that goes through
  // the pipe, and a name that a planted link and an old file already occupy in the target.
  std::string big = qvtest::Pattern((1 << 20) + 4321, 7);
  const long long when = 2500000000LL;  // after 2038
  // big.bin has 1048576 + 4321 = 1052897 bytes, also more than one fill of the reader's buffer.
  // The two copies of same.txt carry different times, so the time check shows too which copy was
  // left.
  std::string bytes = Header("same.txt", 5, '0', std::string("ustar\0" "00", 8), 1000000000) + Padded("first") +
                      Header("big.bin", static_cast<long long>(big.size()), '0', std::string("ustar\0" "00", 8), when) +
                      Padded(big) + Header("same.txt", 6, '0', std::string("ustar\0" "00", 8), 1100000000) +
                      Padded("second") + Header("planted", 4) + Padded("data") + Header("old.txt", 3) +
                      Padded("new") + End();
  WriteAll(dir / "a.tar", bytes);
  WriteAll(dir / "outside/victim", "keep");
  WriteAll(dir / "out/old.txt", "old contents");
  ASSERT_EQ(0, symlink((dir / "outside/victim").c_str(), (dir / "out/planted").c_str()));
  Opened o(dir / "a.tar");
  ASSERT_TRUE(o.Load());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ("second", ReadAll(dir / "out/same.txt"));
  EXPECT_EQ(1100000000, qvtest::MTime(dir / "out/same.txt"));
  EXPECT_EQ(big, ReadAll(dir / "out/big.bin"));
  EXPECT_EQ(when, qvtest::MTime(dir / "out/big.bin"));
  EXPECT_EQ("new", ReadAll(dir / "out/old.txt"));
  struct stat st;
  // lstat shows that the planted link itself was replaced by a regular file. Written through, the
  // data would have ended up in outside/victim, which must still say "keep".
  ASSERT_EQ(0, lstat((dir / "out/planted").c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("data", ReadAll(dir / "out/planted"));
  EXPECT_EQ("keep", ReadAll(dir / "outside/victim"));

  // Extracting a partly loaded archive writes only the loaded members.
  Opened part(dir / "a.tar");
  // Indexes 1 and 2 are big.bin and the second same.txt. The first same.txt, index 0, isn't
  // loaded, so extraction has to go by position as well as by name.
  ASSERT_TRUE(part.Load(1, 2));
  ASSERT_TRUE(qvtest::ExtractAll(part.arc, dir / "part", part.err)) << part.err.id;
  EXPECT_EQ((std::vector<std::string>{"big.bin", "same.txt"}), qvtest::Tree(dir / "part"));
  EXPECT_EQ("second", ReadAll(dir / "part/same.txt"));
}

}  // namespace
