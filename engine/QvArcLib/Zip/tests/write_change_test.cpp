// Changing archives through the archive object: delete, add, update, freshen and move against what
// zip does to the same archive and tree, with the results read back by python, unzip and 7z; what a
// failed or refused change leaves behind (nothing new, the old archive byte for byte); and the copy
// item's own checks on a member's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/QvCopyItem.h"
#include "QvArcLib/Zip/QvSpanOutput.h"
#include "QvArcLib/Zip/QvZipAddFiles.h"
#include "QvArcLib/Zip/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/QvZipRewrite.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvProgress.h"

using namespace QvArcLib;
using zipc::Quote;
using zipc::Sh;

namespace {

// zip -r of root's tree (names relative to root), with its own extra fields.
std::string ZipTree(const zipw::TempDir& dir, const std::string& name) {
  // Running in root makes the member names start with "tree/". If the archive exists, zip updates
  // it, as happens to fresh.zip from the second case on.
  std::string zip = dir / name;
  std::string out;
  EXPECT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree", &out), 0) << out;
  return zip;
}

// Overwrites the target and returns its path, so a copy can be made and named in one statement.
std::string Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

}  // namespace

TEST(WriteChange, DeleteGivesWhatZipDeleteGives) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string ours = ZipTree(dir, "ours.zip");
  std::string peer = Copy(ours, dir / "peer.zip");
  // zip's local headers carry longer extra fields than its central ones: the copy must go by the
  // local header's own lengths.
  std::string out;
  // Checks the premise: bytes 26 to 30 of a local header hold its name and extra lengths, and at
  // least one member must differ there from its central entry. If none did, a copy using the
  // central length would pass unnoticed.
  ASSERT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile,struct\n"
                         "d=open(sys.argv[1],'rb').read()\n"
                         "diff=0\n"
                         "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                         "  n,e=struct.unpack('<HH',d[i.header_offset+26:i.header_offset+30])\n"
                         "  diff+= e!=len(i.extra)\n"
                         "assert diff>0\n") +
                   " " + Quote(ours),
               &out),
            0)
      << out;
  // Patterns given alike to zip and to the archive object: a plain name, a wildcard with a second
  // name, and two names, one of them hidden.
  struct Case {
    std::vector<std::string> names;
  } cases[] = {{{"tree/b.bin"}}, {{"tree/sub/deep/*", "tree/empty"}}, {{"tree/.hidden", "tree/a.txt"}}};
  for (const Case& c : cases) {
    // The previous case removed members from ours, so each case starts from a full archive. The
    // peer is then copied from it, so both deletions work on identical bytes.
    Copy(ZipTree(dir, "fresh.zip"), ours);
    Copy(ours, peer);
    std::string args;
    for (const std::string& n : c.names) args += " " + Quote(n);
    ASSERT_EQ(Sh("zip -qd " + Quote(peer) + args, &out), 0) << out;
    zipc::Archive a(ours);
    ASSERT_TRUE(a.Load());
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, c.names);
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
    EXPECT_EQ(zipc::Compare(peer, ours), "same") << args;
    zipc::ExpectPeersAccept(ours);
    // Members are copied as they were: the whole file is the one zip writes.
    EXPECT_EQ(zipw::ReadAll(ours), zipw::ReadAll(peer)) << args;
    // The object describes the new archive.
    EXPECT_EQ(a.zip.GetNumberOfFiles(), static_cast<long long>(zipc::Names(peer).size()));
    EXPECT_TRUE(a.zip.IsLoaded());
  }
  // Besides the files made here nothing may remain, so a leftover temporary would show.
  EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"fresh.zip", "ours.zip", "peer.zip", "root"}));
}

TEST(WriteChange, DataDescriptorsAndEveryMemberDeleted) {
  zipw::TempDir dir;
  std::string zip = dir / "s.zip", want = dir / "want.zip";
  // The data is drawn before the skip test, so leaving out m3 still uses up its random numbers,
  // and m4 and m5 get the same bytes in both archives. m0 has no data at all, which covers the
  // empty member.
  const char* make =
      "import sys,zipfile,random\n"
      "random.seed(9)\n"
      "skip=sys.argv[1] if len(sys.argv)>1 else ''\n"
      "z=zipfile.ZipFile(sys.stdout.buffer,'w')\n"
      "for i in range(6):\n"
      "  n='m%d' % i\n"
      "  data=bytes(random.getrandbits(8) for _ in range(3000*i))\n"
      "  if n!=skip: z.writestr(n, data, zipfile.ZIP_DEFLATED if i%2 else 0)\n"
      "z.close()\n";
  // Written to a pipe, python gives every member a data descriptor.
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " | cat > " + Quote(zip)), 0);
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " m3 | cat > " + Quote(want)), 0);
  {
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    // Guards the premise that the source really uses descriptors.
    ASSERT_TRUE(a.zip.Entry(0)->central.flags & kZipFlagDescriptor);
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"m3"});
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
    EXPECT_EQ(zipc::Compare(want, zip), "same");
    zipc::ExpectPeersAccept(zip);
    // The descriptors went with their members.
    std::string bytes = zipw::ReadAll(zip);
    // Of six members m3 is gone, so five signatures must remain, the empty m0's among them.
    size_t n = 0;
    for (size_t at = bytes.find("PK\x07\x08"); at != std::string::npos; at = bytes.find("PK\x07\x08", at + 1)) ++n;
    EXPECT_EQ(n, 5u);
    // A second change on the same object works from the new file.
    QvArcDeleteOptions all = zipc::DeleteOptions(a.zip, {"*"});
    // Works only if the object took on the offsets and entries of the archive it has just written.
    ASSERT_TRUE(a.zip.DeleteFiles(all, a.err)) << a.err.id;
    EXPECT_EQ(a.zip.GetNumberOfFiles(), 0);
  }
  // Deleting every member leaves only an end record.
  std::string bytes = zipw::ReadAll(zip);
  // An end record is 22 bytes: a 4-byte signature and 18 bytes of counts, sizes, offset and
  // comment length, all zero when there are no members.
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes.compare(0, 4, "PK\x05\x06"), 0);
  EXPECT_EQ(bytes.substr(4), std::string(18, '\0'));
  EXPECT_TRUE(zipc::Names(zip).empty());
}

TEST(WriteChange, FailedOrRefusedChangesLeaveTheArchiveAlone) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = ZipTree(dir, "a.zip");
  // Contents and listing are recorded once, and each refused change below is measured against
  // them.
  const std::string before = zipw::ReadAll(zip);
  const std::set<std::string> files = zipc::Listing(dir.Path());
  {
    // Nothing matches: 228, nothing written.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"no/such/member"});
    EXPECT_FALSE(a.zip.DeleteFiles(o, a.err));
    EXPECT_EQ(a.err.id, 228);
  }
  EXPECT_EQ(zipw::ReadAll(zip), before);
  EXPECT_EQ(zipc::Listing(dir.Path()), files);
  for (int after : {0, 1, 3}) {
    // An abort at the first, second or fourth question: code 8, no messages kept, nothing written.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    a.cb.abortAfter = after;
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/a.txt"});
    EXPECT_FALSE(a.zip.DeleteFiles(o, a.err));
    EXPECT_EQ(a.err.id, 8) << after;
    // After an abort the object is no longer loaded although the file is intact, so each round
    // needs a new one.
    EXPECT_FALSE(a.zip.IsLoaded());
    EXPECT_EQ(zipw::ReadAll(zip), before);
    EXPECT_EQ(zipc::Listing(dir.Path()), files);
  }
  {
    // Spanning erases removable volumes: refused before anything is touched.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/tree/a.txt"));
    o.SetSpanning(true);
    EXPECT_FALSE(a.zip.AddFiles(o, a.err));
    EXPECT_EQ(a.err.id, 252);
    EXPECT_TRUE(a.cb.Saw(490));
    // The same refusal for an archive that does not exist yet: it must come before the file is
    // created.
    std::string fresh = dir / "new.zip";
    zipc::Archive b(fresh);
    QvArcAddOptions p(b.zip.SupportInfo());
    p.AddIncludeFilespec(zipc::Spec(dir / "root/tree/a.txt"));
    p.SetSpanning(true);
    EXPECT_FALSE(b.zip.AddFiles(p, b.err));
    EXPECT_EQ(b.err.id, 252);
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
  EXPECT_EQ(zipw::ReadAll(zip), before);
  EXPECT_EQ(zipc::Listing(dir.Path()), files);
}

TEST(WriteChange, DeleteIntoANewArchiveLeavesTheOldOne) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = ZipTree(dir, "a.zip");
  std::string peer = Copy(zip, dir / "peer.zip");
  const std::string before = zipw::ReadAll(zip);
  // The result gets its own folder, so the listing at the end shows anything left beside it.
  std::filesystem::create_directory(dir / "out");
  std::string fresh = dir / "out/b.zip";
  ASSERT_EQ(Sh("zip -qd " + Quote(peer) + " tree/sub/c.txt"), 0);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/sub/c.txt"});
  o.SetNewArchiveName(QvLib::FidString(fresh.c_str()));
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  EXPECT_TRUE(a.cb.Saw(543));
  // The object moves on to the archive it wrote; later calls on it refer to the new file, not the
  // source.
  EXPECT_EQ(std::string(a.zip.ArchiveName().Utf8()), fresh);
  EXPECT_EQ(zipw::ReadAll(zip), before);
  EXPECT_EQ(zipc::Compare(peer, fresh), "same");
  EXPECT_EQ(zipc::Listing(dir / "out"), (std::set<std::string>{"b.zip"}));
}

TEST(WriteChange, CopyItemChecksTheBytesItCopied) {
  zipw::TempDir dir;
  std::string src = dir / "s.zip";
  ASSERT_EQ(Sh("python3 -c " +
               Quote("import sys,zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                     "  z.writestr(zipfile.ZipInfo('one',(2020,1,2,3,4,6)), 'x'*5000)\n"
                     "  z.writestr('two', 'y'*10)\n") +
               " " + Quote(src)),
            0);
  // Pairs a correct and an oversized member with and without a new time, as both ways of copying
  // must notice input that runs out.
  struct Case {
    // The source is little more than 5000 bytes long, so adding 1048576 makes the copy run past
    // its end and fail with 12.
    int64_t extra;  // added to the member's compressed size
    bool touch;
    int code;
  } cases[] = {{0, false, 0}, {0, true, 0}, {1 << 20, false, 12}, {1 << 20, true, 12}};
  for (const Case& c : cases) {
    zipc::Archive a(src);
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(a.zip.OpenSpannedInputFile());
    // Reads the local headers while the input is open, so the entry is complete before the item
    // gets it.
    a.zip.ProcessLocalZipFileHeaders();
    a.zip.CloseSpannedInputFile();
    QvZipEntry& e = *a.zip.Entry(0);
    // Changes the loaded entry itself, which is why each case loads the archive again.
    e.compressedSize += c.extra;
    QvLib::QvThreadedProgress progress;
    QvItemPool<QvCopyItem> pool;
    QvCopyItem item(a.zip, progress, pool);
    QvLib::QvFileIO input{QvLib::FidString(src.c_str())};
    ASSERT_TRUE(input.Open(L"rb"));
    std::string to = dir / "o.zip";
    auto out = std::make_shared<QvSpanOutput>();
    out->OpenSpanned(QvLib::FidString(to.c_str()), 2, false, false, false, 0);
    // Left at its default, the time means "keep the member's own".
    QvLib::QvTimeStamp touch;
    if (c.touch) touch = QvLib::QvTimeStamp(2023, 7, 8, 9, 10, 12, 0);
    item.SetContext(&e, touch, QvZip64Settings(), false, &input, out);
    item.Prepare();
    int code = 0;
    bool again = false;
    try {
      item.Process(again);
    } catch (const QvLib::QvError& x) {
      code = x.GetID();
    }
    EXPECT_EQ(code, c.code) << c.extra << c.touch;
    // A failed copy leaves exactly one message in the item's queue; a good one leaves none.
    EXPECT_EQ(item.QueuedMessages(), c.code ? 1 : 0);
    if (code == 0) {
      // Only the first member was copied, so the central directory lists it alone. The touch time
      // is passed here too, so that the central entry carries the same time as the local header.
      std::vector<QvZipEntry*> members{&e};
      ZipWriteTheCentralAndEndHeaders(*out, members, c.touch ? &touch : nullptr, QvZip64Settings(), "", false);
      EXPECT_EQ(out->CloseSpanned(nullptr, true), 0);
      std::string got;
      EXPECT_EQ(Sh("python3 -c " +
                       Quote("import sys,zipfile\n"
                             "z=zipfile.ZipFile(sys.argv[1]); i=z.infolist()[0]\n"
                             "assert z.read('one')==b'x'*5000\n"
                             "print(i.date_time)\n") +
                       " " + Quote(to),
                   &got),
                0)
          << got;
      // Both times have even seconds because ZIP's DOS time counts in steps of two; an odd one
      // would not come back unchanged.
      EXPECT_NE(got.find(c.touch ? "(2023, 7, 8, 9, 10, 12)" : "(2020, 1, 2, 3, 4, 6)"), std::string::npos) << got;
    } else {
      out->CloseSpanned(nullptr, false);
    }
  }
}

// The values fit one and a half pipes per processor, rounded up: 1 gives 1.5 and so 2, 2 gives 3,
// and 8 gives 12.
TEST(WriteChange, MaxPipesFollowsTheProcessorCount) {
  EXPECT_EQ(QvZipAddFiles::MaxPipes(1), 2);
  EXPECT_EQ(QvZipAddFiles::MaxPipes(2), 3);
  EXPECT_EQ(QvZipAddFiles::MaxPipes(8), 12);
}
