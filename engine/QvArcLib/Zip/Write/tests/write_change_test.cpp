// Changing archives through the archive object: delete, add, update, freshen and move against what
// zip does to the same archive and tree, with the results read back by python, unzip and 7z; what a
// failed or refused change leaves behind (nothing new, the old archive byte for byte); and the copy
// item's own checks on a member's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Write/QvCopyItem.h"
#include "QvArcLib/Zip/Write/QvRecompressCheck.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvZipAddFiles.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvProgress.h"
#include "testsupport/QvTestZone.h"

using namespace QvArcLib;
using zipc::Quote;
using zipc::Sh;

namespace {

// zip -r of root's tree (names relative to root), with its own extra fields.
std::string ZipTree(const zipw::TempDir& dir, const std::string& name) {
  // The cd puts tree at the front of each stored name, as in tree/a.txt. When the archive is
  // already there, zip updates it in place, so a second call on an unchanged tree gives the same
  // members again.
  std::string zip = dir / name;
  std::string out;
  // EXPECT and not ASSERT, because a gtest ASSERT can only leave a function that returns void.
  // After a failed zip the caller goes on with a path that may have no file behind it.
  EXPECT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree", &out), 0) << out;
  return zip;
}

// Replaces whatever is at the target and hands the target path back, so that a call can initialise
// a variable. A copy that fails throws out of the test.
std::string Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

}  // namespace

// The same delete is done twice, by zip -d on one copy and by the archive object on another that
// starts with equal bytes. The two results must then agree as listings and as whole files.
TEST(WriteChange, DeleteGivesWhatZipDeleteGives) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string ours = ZipTree(dir, "ours.zip");
  std::string peer = Copy(ours, dir / "peer.zip");
  // zip's local headers carry longer extra fields than its central ones: the copy must go by the
  // local header's own lengths.
  std::string out;
  // Checks the precondition for the rest of the test. Bytes 26 to 29 of a local header hold its
  // name length and extra length; at least one extra length must differ from the central one, or a
  // copy that went by central lengths would give the same result.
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
  // The three cases delete one member by its full name, a wildcard pattern together with a plain
  // name, and two plain names in one call.
  struct Case {
    std::vector<std::string> names;
  } cases[] = {{{"tree/b.bin"}}, {{"tree/sub/deep/*", "tree/empty"}}, {{"tree/.hidden", "tree/a.txt"}}};
  for (const Case& c : cases) {
    // Each round starts from the full archive again, since the round before deleted members from
    // both copies. This has to come before the object is made and loaded, so that Load reads the
    // restored file.
    Copy(ZipTree(dir, "fresh.zip"), ours);
    Copy(ours, peer);
    std::string args;
    // Quoting keeps the shell from expanding the asterisk, so zip matches the pattern against
    // member names just as the archive object does.
    for (const std::string& n : c.names) args += " " + Quote(n);
    ASSERT_EQ(Sh("zip -qd " + Quote(peer) + args, &out), 0) << out;
    zipc::Archive a(ours);
    ASSERT_TRUE(a.Load());
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, c.names);
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
    EXPECT_EQ(zipc::Compare(peer, ours), "same") << args;
    zipc::ExpectPeersAccept(ours);
    // Members are copied as they were: the whole file is the one zip writes.
    EXPECT_TRUE(zipw::ReadAll(ours) == zipw::ReadAll(peer)) << args;
    // The object describes the new archive.
    EXPECT_EQ(a.zip.GetNumberOfFiles(), static_cast<long long>(zipc::Names(peer).size()));
    // A change that succeeds leaves the object loaded and ready for the next one; the failing
    // changes further down expect the opposite.
    EXPECT_TRUE(a.zip.IsLoaded());
  }
  // fresh.zip comes from ZipTree inside the loop. A temporary file left by one of the deletes
  // would show up here as an extra name.
  EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"fresh.zip", "ours.zip", "peer.zip", "root"}));
}

// Starts from an archive whose sizes and checksums follow the member data, deletes one member and
// then all the rest through the same object, so the second delete depends on the offsets the
// object holds after the first.
TEST(WriteChange, DataDescriptorsAndEveryMemberDeleted) {
  zipw::TempDir dir;
  std::string zip = dir / "s.zip", want = dir / "want.zip";
  // The optional argument names a member to leave out. Its random data is drawn before that test,
  // so the members after it get the same bytes whether or not it is written. Sizes run from 0 for
  // m0 to 15,000 for m5, even members stored and odd ones deflated.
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
  // The expected archive never held m3, so it shows what the delete must arrive at without relying
  // on another tool's delete.
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " m3 | cat > " + Quote(want)), 0);
  {
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    // Guards the setup: without the descriptor flag on the first member, the count of descriptors
    // below would prove nothing.
    ASSERT_TRUE(a.zip.Entry(0)->central.flags & kZipFlagDescriptor);
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"m3"});
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
    EXPECT_EQ(zipc::Compare(want, zip), "same");
    zipc::ExpectPeersAccept(zip);
    // The descriptors went with their members.
    std::string bytes = zipw::ReadAll(zip);
    // One signature is expected for each member that is left: six less m3 makes five. A descriptor
    // left over from m3 would give six, and one lost from a kept member would give four.
    size_t n = 0;
    for (size_t at = bytes.find("PK\x07\x08"); at != std::string::npos; at = bytes.find("PK\x07\x08", at + 1)) ++n;
    EXPECT_EQ(n, 5u);
    // A second change on the same object works from the new file.
    QvArcDeleteOptions all = zipc::DeleteOptions(a.zip, {"*"});
    // The object is not loaded again between the two deletes. It has to find the five members
    // where the first delete put them in the rewritten file.
    ASSERT_TRUE(a.zip.DeleteFiles(all, a.err)) << a.err.id;
    EXPECT_EQ(a.zip.GetNumberOfFiles(), 0);
  }
  // Deleting every member leaves only an end record.
  std::string bytes = zipw::ReadAll(zip);
  // An end record without a comment is 22 bytes: the 4-byte signature and 18 bytes of disk
  // numbers, entry counts, directory size, directory offset and comment length. With no members
  // and no comment all of those are zero.
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes.compare(0, 4, "PK\x05\x06"), 0);
  EXPECT_EQ(bytes.substr(4), std::string(18, '\0'));
  EXPECT_TRUE(zipc::Names(zip).empty());
}

// Each block makes a change that must not happen, and the archive's bytes and the folder's listing
// are compared with the two snapshots taken first. Every block makes its own object, as a failed
// change leaves the object unloaded.
TEST(WriteChange, FailedOrRefusedChangesLeaveTheArchiveAlone) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = ZipTree(dir, "a.zip");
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
  // Checked after the block has closed, so whatever the object does when it is destroyed is
  // covered as well.
  EXPECT_TRUE(zipw::ReadAll(zip) == before);
  EXPECT_EQ(zipc::Listing(dir.Path()), files);
  // Filled by a trial run of the same delete that the loop repeats, so the count fits. A different
  // member or option here could change the number of questions and leave some abort points
  // untried.
  int questions = 0;
  {
    // How often a delete asks whether to abort; the copy is thrown away.
    std::string probe = dir / "probe.zip";
    std::filesystem::copy_file(zip, probe);
    zipc::Archive a(probe);
    ASSERT_TRUE(a.Load());
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/a.txt"});
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err));
    questions = a.cb.asked.load();
    // The listing taken at the start has no probe.zip, so the copy has to be gone before the loop
    // compares listings.
    std::filesystem::remove(probe);
  }
  // With a count of zero the loop below would not run at all and the test would pass without
  // having aborted anything.
  ASSERT_GT(questions, 0);
  // If the trial run asked five times, the rounds set abortAfter to 0, 1, 2, 3 and 4, which takes
  // the abort from the first question to the last.
  for (int after = 0; after < questions; ++after) {
    // An abort at any question: code 8, nothing written.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    a.cb.abortAfter = after;
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/a.txt"});
    EXPECT_FALSE(a.zip.DeleteFiles(o, a.err));
    EXPECT_EQ(a.err.id, 8) << after;
    // After an abort the object no longer describes the archive, although the file itself is
    // intact. It must be loaded again before further use, which is why each round makes a new one.
    EXPECT_FALSE(a.zip.IsLoaded());
    EXPECT_TRUE(zipw::ReadAll(zip) == before);
    EXPECT_EQ(zipc::Listing(dir.Path()), files);
  }
  {
    // Spanning erases removable volumes: refused before anything is touched.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/tree/a.txt"));
    // Tried on an archive that exists and then on one that does not, since the two have different
    // things to preserve: the old bytes in the first case, and the absence of a file in the
    // second.
    o.SetSpanning(true);
    EXPECT_FALSE(a.zip.AddFiles(o, a.err));
    EXPECT_EQ(a.err.id, 252);
    EXPECT_TRUE(a.cb.Saw(490));
    std::string fresh = dir / "new.zip";
    zipc::Archive b(fresh);
    QvArcAddOptions p(b.zip.SupportInfo());
    p.AddIncludeFilespec(zipc::Spec(dir / "root/tree/a.txt"));
    p.SetSpanning(true);
    EXPECT_FALSE(b.zip.AddFiles(p, b.err));
    EXPECT_EQ(b.err.id, 252);
    // The refusal has to come before the output is created; otherwise an empty or partial new.zip
    // would be left here.
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
  EXPECT_TRUE(zipw::ReadAll(zip) == before);
  EXPECT_EQ(zipc::Listing(dir.Path()), files);
}

// With a new archive name set, the delete writes its result there and only reads the old file. zip
// works in place, so the peer is a copy that zip may change.
TEST(WriteChange, DeleteIntoANewArchiveLeavesTheOldOne) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = ZipTree(dir, "a.zip");
  std::string peer = Copy(zip, dir / "peer.zip");
  const std::string before = zipw::ReadAll(zip);
  // The new archive gets a folder of its own, so the last check can ask for b.zip alone and would
  // notice a temporary file left beside it.
  std::filesystem::create_directory(dir / "out");
  std::string fresh = dir / "out/b.zip";
  ASSERT_EQ(Sh("zip -qd " + Quote(peer) + " tree/sub/c.txt"), 0);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/sub/c.txt"});
  o.SetNewArchiveName(QvLib::FidString(fresh.c_str()));
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  EXPECT_TRUE(a.cb.Saw(543));
  // The object has moved on to the new archive: a later change through it would work on b.zip and
  // not on a.zip.
  EXPECT_EQ(std::string(a.zip.ArchiveName().Utf8()), fresh);
  EXPECT_TRUE(zipw::ReadAll(zip) == before);
  EXPECT_EQ(zipc::Compare(peer, fresh), "same");
  EXPECT_EQ(zipc::Listing(dir / "out"), (std::set<std::string>{"b.zip"}));
}

// Runs one copy item by hand, without a rewrite around it: load, process the local headers, give
// the item its context, prepare, process, then close the output. The archive object only supplies
// the entry.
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
  // An extra of 0 leaves the true size and must succeed. 1 << 20 turns the 5,000 bytes of member
  // one into 1,053,576, far more than the whole file holds, and must end in code 12 with or
  // without a touch time.
  struct Case {
    int64_t extra;  // added to the member's compressed size
    bool touch;
    int code;
  } cases[] = {{0, false, 0}, {0, true, 0}, {1 << 20, false, 12}, {1 << 20, true, 12}};
  for (const Case& c : cases) {
    zipc::Archive a(src);
    ASSERT_TRUE(a.Load());
    // The local headers are gone through while the entry still has its true size. The wrong size
    // goes in afterwards, so the item is the one that meets it.
    ASSERT_TRUE(a.zip.OpenSpannedInputFile());
    a.zip.ProcessLocalZipFileHeaders();
    a.zip.CloseSpannedInputFile();
    QvZipEntry& e = *a.zip.Entry(0);
    // This changes the loaded entry itself, not a copy. Every round loads a new archive object, so
    // a size spoilt in one round does not reach the next.
    e.compressedSize += c.extra;
    QvLib::QvThreadedProgress progress;
    QvItemPool<QvCopyItem> pool;
    QvCopyItem item(a.zip, progress, pool);
    QvLib::QvFileIO input{QvLib::FidString(src.c_str())};
    ASSERT_TRUE(input.Open(L"rb"));
    std::string to = dir / "o.zip";
    auto out = std::make_shared<QvSpanOutput>();
    out->OpenSpanned(QvLib::FidString(to.c_str()), 2, false, false, false, 0);
    // Left as constructed when the case has no touch time; the output must then keep the member's
    // own date.
    QvLib::QvTimeStamp touch;
    if (c.touch) touch = QvLib::QvTimeStamp(2023, 7, 8, 9, 10, 12, 0);
    item.SetContext(&e, touch, QvZip64Settings(), false, &input, out);
    item.Prepare();
    int code = 0;
    bool again = false;
    // Process reports a failure by throwing, and the error's ID becomes the code to compare. When
    // nothing is thrown the code stays 0.
    try {
      item.Process(again);
    } catch (const QvLib::QvError& x) {
      code = x.GetID();
    }
    EXPECT_EQ(code, c.code) << c.extra << c.touch;
    // A failing item holds its message in its queue and does not just throw: exactly one message
    // for a bad size, none for a good copy.
    EXPECT_EQ(item.QueuedMessages(), c.code ? 1 : 0);
    if (code == 0) {
      std::vector<QvZipEntry*> members{&e};
      // The item writes one member and no directory. Central and end headers for that single entry
      // make the output an archive python can open; the touch time is passed here too, because
      // python reads its date from the central header.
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
      // Both expected times have even seconds, 12 and 6, since the DOS time in the headers counts
      // in steps of two seconds.
      EXPECT_NE(got.find(c.touch ? "(2023, 7, 8, 9, 10, 12)" : "(2020, 1, 2, 3, 4, 6)"), std::string::npos) << got;
    } else {
      // A failed round still closes its output, this time with false, and o.zip is not read
      // afterwards.
      out->CloseSpanned(nullptr, false);
    }
  }
}

// One and a half pipes for each processor fits all three values: 1.5 becomes 2, two processors
// give 3 and eight give 12.
TEST(WriteChange, MaxPipesFollowsTheProcessorCount) {
  EXPECT_EQ(QvZipAddFiles::MaxPipes(1), 2);
  EXPECT_EQ(QvZipAddFiles::MaxPipes(2), 3);
  EXPECT_EQ(QvZipAddFiles::MaxPipes(8), 12);
}

namespace {

// Both copies of the tree get the same times: every file is from 2020 until a test changes it.
void MakeTwinTrees(const zipw::TempDir& dir) {
  // Each tool gets a tree of its own because a move deletes its source. The -h makes touch set the
  // time of a symbolic link itself and not that of the file it points to.
  for (const char* root : {"rootA", "rootB"}) {
    zipc::MakeTree(dir / (std::string(root) + "/tree"));
    ASSERT_EQ(Sh("find " + Quote(dir / root) + " -exec touch -h -d '2020-03-04 05:06:08' {} +"), 0);
  }
}

// Add options over root/tree as zip -r run in root names it: "tree/...", folders included.
QvArcAddOptions TreeOptions(QvZipFile& zip, const std::string& root) {
  // The second path given to Spec is the folder the stored names start from, so a file under
  // root/tree is stored as tree/... with nothing of the temporary folder in its name.
  QvArcAddOptions o(zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(root + "/tree", true, 5, root));
  // zip -r takes names that begin with a dot. Without this option they are left out, as the move
  // test below relies on, and the comparison with zip would fail.
  o.SetIncludeHiddenSystem(true);
  o.SetCompressionMethod(kQvCompDeflate);
  o.SetCompressionLevel(6);
  return o;
}

// A newer a.txt in both trees, and a file the archive does not hold.
void ChangeTwinTrees(const zipw::TempDir& dir, bool newFile) {
  // Both trees must get the same edits, or the archives made from them could not match. The new
  // date is a year after the one MakeTwinTrees sets, which makes a.txt newer than its archived
  // member.
  for (const char* root : {"rootA", "rootB"}) {
    std::string t = dir / (std::string(root) + "/tree");
    zipc::Touch(t + "/a.txt", "new contents of a\n");
    ASSERT_EQ(Sh("touch -d '2021-03-04 05:06:08' " + Quote(t + "/a.txt")), 0);
    // An update case gets no new file: zip -u would add it, while UpdateFiles only replaces
    // members that are already there, and the two results would differ.
    if (!newFile) continue;
    zipc::Touch(t + "/sub/new.txt", "a file the archive does not hold\n");
    ASSERT_EQ(Sh("touch -d '2021-03-04 05:06:08' " + Quote(t + "/sub/new.txt")), 0);
  }
}

}  // namespace

TEST(WriteChange, AddUpdateFreshenAndMoveGiveWhatZipGives) {
  // Each case pairs a zip option with the method that should do the same. zip works on rootB and
  // peer.zip, the archive object on rootA and ours.zip. The move case has the add type, so its
  // move field is what tells the two apart.
  struct Case {
    const char* name;
    const char* zipFlags;  // zip's own option for the same change
    QvChangeType type;
    bool move;
    bool startEmpty;
    bool newFile;  // an update here only replaces members, so it is given no new file (zip -u would add it)
  } cases[] = {
      {"add", "-r", kQvChangeAdd, false, true, false},
      {"add to existing", "-r", kQvChangeAdd, false, false, true},
      {"update", "-ru", kQvChangeUpdate, false, false, false},
      {"freshen", "-rf", kQvChangeFreshen, false, false, true},
      {"move", "-rm", kQvChangeAdd, true, true, false},
  };
  for (const Case& c : cases) {
    zipw::TempDir dir;
    MakeTwinTrees(dir);
    std::string ours = dir / "ours.zip", peer = dir / "peer.zip";
    if (!c.startEmpty) {
      ASSERT_EQ(Sh("cd " + Quote(dir / "rootB") + " && zip -qr " + Quote(peer) + " tree"), 0);
      // Copied before the trees change, so both archives hold the old contents and start with
      // equal bytes. Only then do the edits give update and freshen something to replace.
      Copy(peer, ours);
      ChangeTwinTrees(dir, c.newFile);
    }
    std::string out;
    ASSERT_EQ(Sh("cd " + Quote(dir / "rootB") + " && zip -q " + c.zipFlags + " " + Quote(peer) + " tree", &out), 0)
        << c.name << out;
    zipc::Archive a(ours);
    // In the cases that start empty there is no ours.zip yet, so there is nothing to load and the
    // call has to create the file.
    if (!c.startEmpty) {
      ASSERT_TRUE(a.Load());
    }
    QvArcAddOptions o = TreeOptions(a.zip, dir / "rootA");
    // The move field is looked at first, because the type of that case is kQvChangeAdd and would
    // otherwise lead to AddFiles.
    bool ok = c.move ? a.zip.MoveFiles(o, a.err)
              : c.type == kQvChangeUpdate ? a.zip.UpdateFiles(o, a.err)
              : c.type == kQvChangeFreshen ? a.zip.FreshenFiles(o, a.err)
                                            : a.zip.AddFiles(o, a.err);
    ASSERT_TRUE(ok) << c.name << " " << a.err.id;
    EXPECT_EQ(zipc::Compare(peer, ours), "same") << c.name;
    zipc::ExpectPeersAccept(ours);
    // The trees' own folders stay even after a move, which takes only the tree folder below them.
    // Any other name here would be a leftover of the change.
    EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"ours.zip", "peer.zip", "rootA", "rootB"})) << c.name;
    if (c.move) {
      // Both moved everything: the trees are gone.
      EXPECT_FALSE(std::filesystem::exists(dir / "rootB/tree"));
      EXPECT_FALSE(std::filesystem::exists(dir / "rootA/tree")) << c.name;
    }
  }
}

TEST(WriteChange, MoveRemovesOnlyWhatWasArchived) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  zipc::Touch(dir / "root/tree/sub/skip.o", "object\n");
  zipc::Archive a(dir / "m.zip");
  // The options are built here and not by TreeOptions, which would switch hidden files on and so
  // archive .hidden and remove it.
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
  o.AddExcludeFilespec(zipc::Spec("*.o"));
  o.SetCompressionMethod(kQvCompDeflate);
  // The folders that still hold what was left out simply stay: no message 481, no failure.
  EXPECT_TRUE(a.zip.MoveFiles(o, a.err)) << a.err.id;
  EXPECT_EQ(a.err.id, 0);
  EXPECT_FALSE(a.cb.Saw(481));
  EXPECT_FALSE(a.cb.Saw(482));
  std::vector<std::string> names = zipc::Names(dir / "m.zip");
  EXPECT_EQ(std::count(names.begin(), names.end(), "tree/sub/deep/d.txt"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tree/.hidden"), 0);
  // The hidden file and the excluded one stay, so do the folders that hold them; the rest is gone.
  EXPECT_TRUE(std::filesystem::exists(dir / "root/tree/.hidden"));
  EXPECT_TRUE(std::filesystem::exists(dir / "root/tree/sub/skip.o"));
  EXPECT_FALSE(std::filesystem::exists(dir / "root/tree/a.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "root/tree/sub/c.txt"));
  // Everything under deep was archived, so that folder is empty and goes as well, while its parent
  // sub stays because it still holds skip.o.
  EXPECT_FALSE(std::filesystem::exists(dir / "root/tree/sub/deep"));
}

// A move of photos and songs whose recompressed data does not come back (one spoilt byte): on an
// ordinary archive the member takes its fallback method and the source goes only with that member in
// place; on a split archive the member, already written, fails the run and no source is removed.
TEST(WriteChange, MoveKeepsSourcesWhoseRecompressedMemberDoesNotComeBack) {
  // Both rounds make the same media and spoil one byte in the same way; only the split setting
  // differs. A fresh temporary folder for each round keeps the first round's missing sources from
  // mattering to the second.
  for (bool split : {false, true}) {
    zipw::TempDir dir;
    const std::string root = dir / "root/media";
    std::filesystem::create_directories(root);
    // Makes small inputs for the encoders: a 64 by 48 picture, a gradient with noise and 9,216
    // bytes of pixels, and 20,000 mono 16-bit samples of a sine tone, a little under half a second
    // at 44,100 a second. The seed fixes the noise.
    const std::string script =
        "import sys, wave, struct, math, random\n"
        "random.seed(2)\n"
        "open(sys.argv[1] + '/i.ppm', 'wb').write(b'P6 64 48 255\\n' + bytes((x * 9 + y * 4 + random.randint(0, 25)) & 255"
        " for y in range(48) for x in range(64) for c in range(3)))\n"
        "w = wave.open(sys.argv[1] + '/s.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
        "w.writeframes(b''.join(struct.pack('<h', int(6000 * math.sin(i / 7))) for i in range(20000)))\n";
    std::string out;
    const std::string d = Quote(dir.Path());
    ASSERT_EQ(Sh("python3 -c " + Quote(script) + " " + d + " && cjpeg " + d + "/i.ppm > " + Quote(root + "/photo.jpg") +
                     " && lame --quiet " + d + "/s.wav " + Quote(root + "/song.mp3"),
                 &out),
              0)
        << out;
    // The originals are kept in memory because a successful move removes the files, and the
    // extracted copies are compared with these strings at the end.
    const std::string photo = zipw::ReadAll(root + "/photo.jpg");
    const std::string song = zipw::ReadAll(root + "/song.mp3");
    std::filesystem::create_directories(dir / "out");
    const std::string zip = dir / "out/m.zip";
    zipc::Archive a(zip);
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(root, true, 5, dir / "root"));
    o.SetCompressionMethod(kQvCompBest);
    o.SetCompressionLevel(0);
    // The raw inputs come to about 49,000 bytes, so the archive stays far below one part of
    // 1,048,576. The split setting itself makes the difference, not a second part.
    if (split) {
      QvAddSplitOptions parts(a.zip.SupportInfo());
      parts.SetSplitOn(true);
      parts.SetSplitSize(1 << 20);
      o.SetSplitOptions(parts);
    }
    // This setting belongs to the class and not to one archive, so it would reach later tests too.
    // It is put back to 0 right after the move, before any check can leave the test early.
    QvRecompressCheck::SpoilForTesting(1);
    const bool ok = a.zip.MoveFiles(o, a.err);
    QvRecompressCheck::SpoilForTesting(0);
    const bool photoLeft = std::filesystem::exists(root + "/photo.jpg");
    const bool songLeft = std::filesystem::exists(root + "/song.mp3");
    // With split output both sources must stay, including the one whose member was not spoilt: a
    // run that fails removes nothing.
    if (split) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(a.cb.Saw(480));
      EXPECT_TRUE(photoLeft);
      EXPECT_TRUE(songLeft);
      continue;
    }
    ASSERT_TRUE(ok) << a.err.id;
    // Which of the two members gets the spoilt byte is not fixed, so either message will do.
    EXPECT_TRUE(a.cb.Saw(590) || a.cb.Saw(591));
    EXPECT_FALSE(photoLeft);
    EXPECT_FALSE(songLeft);
    // Both come back: the spoilt one from its fallback member.
    EXPECT_EQ(Sh("python3 -c " +
                     Quote("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                           "print(sorted(i.compress_type for i in z.infolist() if not i.is_dir()))\n") +
                     " " + Quote(zip),
                 &out),
              0)
        << out;
    // Methods 94 and 96 are the recompressed MP3 and JPEG. [9, 94] means the song kept its method
    // and the photo fell back to Deflate64; [12, 96] means the photo kept its method and the song
    // fell back to bzip2. Two recompressed members would print [94, 96] and fail.
    EXPECT_TRUE(out.find("[9, 94]") != std::string::npos || out.find("[12, 96]") != std::string::npos) << out;
    zipc::Archive back(zip);
    ASSERT_TRUE(back.Load()) << back.err.id;
    QvArcExtractOptions x(back.zip.SupportInfo());
    x.SetExtractTo(QvLib::FidString((dir / "x").c_str()));
    x.AddIncludeFile(QvExtractFile(QvLib::FidString("*"), 0));
    // The archive is read back through the library, as python's zipfile can list methods 94 and 96
    // but cannot unpack them.
    ASSERT_TRUE(back.zip.ExtractFiles(x, back.err)) << back.err.id;
    EXPECT_EQ(zipw::ReadAll(dir / "x/media/photo.jpg"), photo);
    EXPECT_EQ(zipw::ReadAll(dir / "x/media/song.mp3"), song);
  }
}

// Two names that differ only in case are two files on a case-sensitive file system. Matching them
// without regard to case would drop one as a duplicate; the different contents also show whether
// each name kept its own data.
TEST(WriteChange, NamesDifferingOnlyInCaseAreBothAdded) {
  zipw::TempDir dir;
  zipc::Touch(dir / "root/inc/xt_CONNMARK.h", "upper\n");
  zipc::Touch(dir / "root/inc/xt_connmark.h", "lower\n");
  zipc::Archive a(dir / "c.zip");
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(dir / "root/inc", true, 5, dir / "root"));
  o.SetCompressionMethod(kQvCompDeflate);
  ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
  std::string out;
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                         "assert z.read('inc/xt_CONNMARK.h')==b'upper\\n'\n"
                         "assert z.read('inc/xt_connmark.h')==b'lower\\n'\n") +
                   " " + Quote(dir / "c.zip"),
               &out),
            0)
      << out;
}

// Two kinds of nothing to do, a path that matches no file and an update without a newer file, end
// in the same code and leave the disk as it was.
TEST(WriteChange, NothingToDoWritesNothing) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  {
    // A new archive with nothing to add: 228 and no file.
    zipc::Archive a(dir / "new.zip");
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/no-such-file"));
    EXPECT_FALSE(a.zip.AddFiles(o, a.err));
    EXPECT_EQ(a.err.id, 228);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.zip"));
  }
  // An update where nothing is newer: 228, the archive as it was.
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(dir / "old.zip") + " tree"), 0);
  // Runs after the archive is made, so the files on disk are now years older than their members
  // and an update has no reason to replace one.
  ASSERT_EQ(Sh("find " + Quote(dir / "root") + " -exec touch -h -d '2001-01-01' {} +"), 0);
  const std::string before = zipw::ReadAll(dir / "old.zip");
  zipc::Archive a(dir / "old.zip");
  ASSERT_TRUE(a.Load());
  QvArcAddOptions o = TreeOptions(a.zip, dir / "root");
  EXPECT_FALSE(a.zip.UpdateFiles(o, a.err));
  EXPECT_EQ(a.err.id, 228);
  EXPECT_TRUE(zipw::ReadAll(dir / "old.zip") == before);
  EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"old.zip", "root"}));
}

// Begins one entry above the boundary and deletes one to land on it exactly. 65,535 would still
// fit in 16 bits, but that value is taken as the marker.
TEST(WriteChange, AnEntryCountOf65535AlreadyNeedsZip64) {
  zipw::TempDir dir;
  std::string zip = dir / "many.zip";
  ASSERT_EQ(Sh("python3 -c " +
               Quote("import sys,zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                     "  for i in range(65536): z.writestr('m%05d' % i, b'')\n") +
               " " + Quote(zip)),
            0);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"m00007"});
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  // 65,535 members: the classic count field holds 0xFFFF, which means "see the Zip64 record".
  std::string bytes = zipw::ReadAll(zip);
  // Guards the read further down, which counts back 12 bytes from the end of the file.
  ASSERT_GE(bytes.size(), 22u);
  EXPECT_NE(bytes.find("PK\x06\x06"), std::string::npos);
  // The end record has no comment here and so fills the last 22 bytes. Its total entry count is at
  // offset 10, which is 22 - 10 = 12 bytes before the end.
  EXPECT_EQ(zipw::Le16(bytes, bytes.size() - 12), 0xFFFF);
  std::string out;
  // Python goes by the Zip64 record to get the full count. With m00007 gone, index 7 must hold
  // m00008, which shows that the order was kept and the gap closed.
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\nn=zipfile.ZipFile(sys.argv[1]).namelist()\n"
                         "assert len(n)==65535 and 'm00007' not in n and n[7]=='m00008'\n") +
                   " " + Quote(zip),
               &out),
            0)
      << out;
  EXPECT_EQ(Sh("unzip -tq " + Quote(zip), &out), 0) << out;
}

// Covers three outcomes of a split add: finished parts, a write that fails in a later part, and a
// part size that is refused. Only the first may leave files behind.
TEST(WriteChange, SplitAddWritesPartsOfTheGivenSize) {
  zipw::TempDir dir;
  // 300,000 stored bytes would fill three parts of 100,000 on their own. The headers and small.txt
  // come on top, so a fourth part is needed, and that last one has the .zip name. Random data and
  // the store method keep this sum predictable.
  zipc::Touch(dir / "root/tree/big.bin", zipw::RandomBytes(300000, 8));
  zipc::Touch(dir / "root/tree/small.txt", "small\n");
  std::string zip = dir / "out/s.zip";
  std::filesystem::create_directories(dir / "out");
  zipc::Archive a(zip);
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
  o.SetCompressionMethod(kQvCompStore);
  QvAddSplitOptions split(a.zip.SupportInfo());
  split.SetSplitOn(true);
  split.SetSplitSize(100000);
  o.SetSplitOptions(split);
  ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
  EXPECT_TRUE(a.cb.Saw(453));
  std::set<std::string> parts = zipc::Listing(dir / "out");
  EXPECT_EQ(parts, (std::set<std::string>{"s.z01", "s.z02", "s.z03", "s.zip"}));
  // The first two parts must be filled to the exact byte. The sizes of the last two are not
  // checked.
  for (const char* p : {"s.z01", "s.z02"}) EXPECT_EQ(std::filesystem::file_size(dir / (std::string("out/") + p)), 100000u) << p;
  if (zipw::Have("7z")) {
    std::string out;
    EXPECT_EQ(Sh("cd " + Quote(dir / "out") + " && 7z t s.zip", &out), 0) << out;
  }
  // A split add that fails half way leaves no part behind.
  {
    zipc::Archive f(dir / "fail/f.zip");
    std::filesystem::create_directories(dir / "fail");
    QvArcAddOptions q(f.zip.SupportInfo());
    q.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
    q.SetCompressionMethod(kQvCompStore);
    q.SetSplitOptions(split);
    // 250,000 bytes lie in the third part of 100,000, so two parts are already complete when the
    // write fails. All of them have to be removed, not just the one being written.
    f.zip.changeOutputHook = [](QvSpanOutput& out) { out.InjectWriteFailureAfter(250000); };
    EXPECT_FALSE(f.zip.AddFiles(q, f.err));
    EXPECT_TRUE(f.err.id == 24 || f.err.id == 13) << f.err.id;
    EXPECT_TRUE(zipc::Listing(dir / "fail").empty());
  }
  // A part size below 65,536 is refused before anything is written.
  zipc::Archive b(dir / "out/t.zip");
  QvArcAddOptions p(b.zip.SupportInfo());
  p.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
  QvAddSplitOptions tiny(b.zip.SupportInfo());
  tiny.SetSplitOn(true);
  // One byte below the limit, so this checks the boundary itself.
  tiny.SetSplitSize(65535);
  p.SetSplitOptions(tiny);
  EXPECT_FALSE(b.zip.AddFiles(p, b.err));
  EXPECT_EQ(b.err.id, 1);
  EXPECT_TRUE(b.cb.Saw(379));
  // The listing must still be the four parts of s.zip, with no file for t.zip.
  EXPECT_EQ(zipc::Listing(dir / "out"), parts);
}

namespace {

// Removes the file it is told about just before it is added, as if it vanished.
class VanishingCallback : public zipc::Callback {
 public:
  // Looks for vanish at the end of the path; the size check comes first so that the subtraction
  // cannot wrap round. Returning true lets the add continue, and it then finds the file gone. An
  // empty vanish is the end of every path, so it has to be set before the run.
  bool PreAddNotification(const QvLib::FidString& file) override {
    std::string p = file.Utf8();
    if (p.size() >= vanish.size() && p.compare(p.size() - vanish.size(), vanish.size(), vanish) == 0)
      std::filesystem::remove(p);
    return true;
  }
  std::string vanish;
};

}  // namespace

// Two members are due for replacement, and one source disappears after it was chosen but before it
// is read. The update must go on, replace the other and keep the old copy of the first.
TEST(WriteChange, AReplacementThatCannotBeReadKeepsTheOldMember) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  ASSERT_EQ(Sh("find " + Quote(dir / "root") + " -exec touch -h -d '2020-03-04 05:06:08' {} +"), 0);
  std::string zip = dir / "a.zip", keep = dir / "keep.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree"), 0);
  // Keeps the archive as it was, so that names, order and the old a.txt can be compared after the
  // update has rewritten a.zip.
  std::filesystem::copy_file(zip, keep);
  for (const char* f : {"a.txt", "sub/c.txt"}) {
    zipc::Touch(dir / (std::string("root/tree/") + f), "newer\n");
    ASSERT_EQ(Sh("touch -d '2021-01-01' " + Quote(dir / (std::string("root/tree/") + f))), 0);
  }
  // Declared ahead of the archive object, so it is destroyed after it and the pointer given to
  // SetCallbacks stays good for as long as the object lives.
  VanishingCallback cb;
  cb.vanish = "/tree/a.txt";
  QvZipFile z{QvLib::FidString(zip.c_str())};
  z.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(z.Load(0, -1, nullptr, err));
  QvArcAddOptions o = TreeOptions(z, dir / "root");
  // The update as a whole succeeds although one file could not be read; the problem is reported
  // through the messages checked next.
  ASSERT_TRUE(z.UpdateFiles(o, err)) << err.id;
  EXPECT_TRUE(cb.Saw(438));
  EXPECT_TRUE(cb.Saw(439));
  std::string out;
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\n"
                         "a=zipfile.ZipFile(sys.argv[1]); k=zipfile.ZipFile(sys.argv[2])\n"
                         "assert a.namelist()==k.namelist()\n"
                         "assert a.read('tree/a.txt')==k.read('tree/a.txt')\n"
                         "assert a.read('tree/sub/c.txt')==b'newer\\n'\n") +
                   " " + Quote(zip) + " " + Quote(keep),
               &out),
            0)
      << out;
}

TEST(WriteChange, DeletingAReferentHandsItsDataToTheReference) {
  zipw::TempDir dir;
  const std::string data = zipw::RandomBytes(20000, 11);
  zipc::Touch(dir / "root/tree/a.bin", data);
  zipc::Touch(dir / "root/tree/b.bin", data);
  zipc::Touch(dir / "root/tree/c.txt", "other\n");
  std::string zip = dir / "d.zip";
  {
    zipc::Archive a(zip);
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
    o.SetCompressionMethod(kQvCompDeflate);
    o.SetDuplicateReferences(true);
    ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
  }
  std::string out;
  // Checks the setup: method 92 marks b.bin as the reference. For a.bin both 0 and 8 are allowed,
  // since random bytes gain nothing from Deflate and may be stored.
  ASSERT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\n"
                         "m={i.filename:i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist()}\n"
                         "assert m['tree/a.bin'] in (0, 8) and m['tree/b.bin']==92, m\n") +
                   " " + Quote(zip),
               &out),
            0)
      << out;
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/a.bin"});
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  // The reference became an ordinary member holding the data every reader can take.
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\n"
                         "z=zipfile.ZipFile(sys.argv[1])\n"
                         "assert 'tree/a.bin' not in z.namelist()\n"
                         "assert z.getinfo('tree/b.bin').compress_type in (0, 8)\n"
                         "assert z.read('tree/b.bin')==open(sys.argv[2],'rb').read()\n"
                         "assert z.testzip() is None\n") +
                   " " + Quote(zip) + " " + Quote(dir / "root/tree/b.bin"),
               &out),
            0)
      << out;
  zipc::ExpectPeersAccept(zip);
}

namespace {

class ListingCallback : public zipc::Callback {
 public:
  // Each call to Next moves the list on and gives false at its end, so the loop uses up the list
  // it was given. The names are added to those already held.
  bool FileList(QvLib::FidList& list) override {
    QvLib::FidString name;
    while (list.Next(name)) names.push_back(name.Utf8());
    return true;
  }
  std::vector<std::string> names;
};

}  // namespace

// Three options on related archives: a touch time during a delete, an archive date that is kept,
// and a run that only lists names. Later blocks depend on earlier ones: b.bin is missing from
// a.zip when the list is made, though it is still on disk.
TEST(WriteChange, TouchTimeDateOptionAndFileListOnly) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = dir / "a.zip", peer = dir / "peer.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree"), 0);
  ASSERT_EQ(Sh("touch -d '2015-06-07 08:09:10' " + Quote(zip)), 0);
  std::filesystem::copy_file(zip, peer);
  ASSERT_EQ(Sh("zip -qd " + Quote(peer) + " tree/b.bin"), 0);
  {
    // A touch time gives every copied member new local and central headers with that time; the data
    // stays as it was.
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/b.bin"});
    o.SetTouchTime(QvLib::QvTimeStamp(2022, 2, 3, 4, 5, 6, 0));
    ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
    EXPECT_EQ(zipc::Compare(peer, zip), "same");
    zipc::ExpectPeersAccept(zip);
    std::string out;
    // Python takes date_time from the central header, so the local date is read separately from
    // bytes 12 and 13 of each local header. 2022-02-03 packs as (42 << 9) + (2 << 5) + 3 = 21,571.
    EXPECT_EQ(Sh("python3 -c " +
                     Quote("import sys,zipfile,struct\n"
                           "z=zipfile.ZipFile(sys.argv[1]); d=open(sys.argv[1],'rb').read()\n"
                           "for i in z.infolist():\n"
                           "  assert i.date_time==(2022,2,3,4,5,6), (i.filename, i.date_time)\n"
                           "  t,dd=struct.unpack('<HH', d[i.header_offset+10:i.header_offset+14])\n"
                           "  assert dd==((2022-1980)<<9)|(2<<5)|3, i.filename\n") +
                     " " + Quote(zip),
                 &out),
              0)
        << out;
  }
  {
    // Archive-date option 2 keeps the old archive's time.
    std::string keep = dir / "keep.zip";
    ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(keep) + " tree"), 0);
    ASSERT_EQ(Sh("touch -d '2015-06-07 08:09:10' " + Quote(keep)), 0);
    // Taken after touch has set the 2015 date and before the add, which rewrites the file and
    // would otherwise leave it with the current time.
    const auto before = std::filesystem::last_write_time(keep);
    zipc::Touch(dir / "root/extra.txt", "extra\n");
    zipc::Archive a(keep);
    ASSERT_TRUE(a.Load());
    QvArcAddOptions o(a.zip.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/extra.txt", false, 1));
    o.SetCompressionMethod(kQvCompDeflate);
    o.SetArchiveDateOption(QvArchiveDateOption(2));
    ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
    EXPECT_TRUE(std::filesystem::last_write_time(keep) == before);
    std::vector<std::string> names = zipc::Names(keep);
    // The new member comes after the copied ones: by name extra.txt would sort ahead of tree/.
    EXPECT_EQ(names.back(), "extra.txt");
  }
  {
    // File list only: the names that would change reach the callback; nothing is written.
    const std::string before = zipw::ReadAll(zip);
    ListingCallback cb;
    QvZipFile z{QvLib::FidString(zip.c_str())};
    z.SetCallbacks(&cb);
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(z.Load(0, -1, nullptr, err));
    QvArcAddOptions o(z.SupportInfo());
    o.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
    o.SetFileListOnly(true);
    ASSERT_TRUE(z.AddFiles(o, err)) << err.id;
    // b.bin would be added and a.txt replaced, and both must be listed exactly once. The call
    // reports success although the archive stays as it is.
    EXPECT_EQ(std::count(cb.names.begin(), cb.names.end(), "tree/b.bin"), 1);
    EXPECT_EQ(std::count(cb.names.begin(), cb.names.end(), "tree/a.txt"), 1);
    EXPECT_TRUE(zipw::ReadAll(zip) == before);
    EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"a.zip", "keep.zip", "peer.zip", "root"}));
  }
}

// Runs a delete and an update against an output that fails at each of three points. The old
// archive must stay byte for byte, which requires that it is not replaced until the new one is
// complete.
TEST(WriteChange, AFailedWriteLeavesTheOldArchiveAndNoTemporary) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = dir / "a.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree"), 0);
  zipc::Touch(dir / "root/tree/a.txt", "changed\n");
  // An hour ahead puts a.txt clearly past the time of its member, so the update finds work to do.
  // Otherwise it could end with nothing to do and never reach the write that is meant to fail.
  ASSERT_EQ(Sh("touch -d '+1 hour' " + Quote(dir / "root/tree/a.txt")), 0);
  const std::string before = zipw::ReadAll(zip);
  const std::set<std::string> files = zipc::Listing(dir.Path());
  // The medium fills up early, in the middle, or while the central directory is written.
  for (int64_t after : {int64_t(0), int64_t(40000), int64_t(static_cast<int64_t>(before.size()) - 200)}) {
    for (bool update : {false, true}) {
      zipc::Archive a(zip);
      ASSERT_TRUE(a.Load());
      // Set before the change starts and captured by value. The limit has to stay below the size
      // of the new archive, or the output would be finished before the failure came and the change
      // would succeed.
      a.zip.changeOutputHook = [after](QvSpanOutput& out) { out.InjectWriteFailureAfter(after); };
      bool ok;
      if (update) {
        QvArcAddOptions o = TreeOptions(a.zip, dir / "root");
        ok = a.zip.UpdateFiles(o, a.err);
      } else {
        QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/empty"});
        ok = a.zip.DeleteFiles(o, a.err);
      }
      EXPECT_FALSE(ok) << after << update;
      EXPECT_TRUE(a.err.id == 24 || a.err.id == 13) << a.err.id << " " << after << update;
      EXPECT_FALSE(a.zip.IsLoaded());
      EXPECT_TRUE(zipw::ReadAll(zip) == before) << after << update;
      EXPECT_EQ(zipc::Listing(dir.Path()), files) << after << update;
    }
  }
}

namespace {

// What a fresh load of the file says about every member, as text.
std::string Describe(QvZipFile& z) {
  // One line for each member, in archive order, so a difference in order shows up as well as one
  // in a value. Offsets and overheads are included because they are what a rewrite moves.
  std::string s;
  for (long long i = 0; i < z.GetNumberOfFiles(); ++i) {
    QvFileDetails d;
    QvLib::QvErrorInfo err;
    // A lookup that fails replaces the whole text with the member's index, so a mismatch in the
    // test output names the member.
    if (!z.GetFileInArchive(i, d, err)) return "no details for " + std::to_string(i);
    s += std::string(d.Filename().Utf8()) + " " + std::to_string(d.Offset()) + " " +
         std::to_string(d.CompressedSize()) + " " + std::to_string(d.UncompressedSize()) + " " +
         std::to_string(d.Crc32()) + " " + std::to_string(d.CompressionMethod()) + " " +
         std::to_string(d.EncryptionMethod()) + " " + std::to_string(d.Overhead()) + " " +
         std::to_string(d.TimeStamp().GetInstant()) + " " + std::to_string(d.InternalAttributes()) + " " +
         std::to_string(d.FileAttributes().Directory()) + "\n";
  }
  return s;
}

}  // namespace

// The steps share one object and one archive, each working on the result of the one before, with
// no new load between them. After each step a second object loads the file from disk, and the two
// descriptions must be equal.
TEST(WriteChange, TheObjectDescribesTheNewArchiveAfterAChange) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = dir / "a.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(zip) + " tree"), 0);
  zipc::Touch(dir / "root/more/x.txt", std::string(5000, 'x'));
  zipc::Touch(dir / "root/more/y.bin", zipw::RandomBytes(3000, 2));
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  // The same two files are added in three of the steps, so they are replaced first by encrypted
  // members and at the end by plain ones with extended times. The delete between them takes x.txt
  // away while it is encrypted and leaves y.bin encrypted.
  struct Step {
    const char* what;
    int kind;  // 0 add deflated, 1 add with AES, 2 delete, 3 add with extended times
  } steps[] = {{"add", 0}, {"add encrypted", 1}, {"delete", 2}, {"add with times", 3}};
  for (const Step& st : steps) {
    bool ok;
    if (st.kind == 2) {
      QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"tree/a.txt", "more/x.txt"});
      ok = a.zip.DeleteFiles(o, a.err);
    } else {
      QvArcAddOptions o(a.zip.SupportInfo());
      o.AddIncludeFilespec(zipc::Spec(dir / "root/more", true, 5, dir / "root"));
      o.SetCompressionMethod(kQvCompDeflate);
      if (st.kind == 3) o.SetStoreExtendedTimes(true);
      if (st.kind == 1) {
        o.SetEncryptionMethodOption(kQvEncOptAes256);
        o.SetEncryptionPassword(QvLib::QvString("secret"));
      }
      ok = a.zip.AddFiles(o, a.err);
    }
    ASSERT_TRUE(ok) << st.what << " " << a.err.id;
    ASSERT_TRUE(a.zip.IsLoaded());
    zipc::Archive fresh(zip);
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(Describe(a.zip), Describe(fresh.zip)) << st.what;
    // The same object reads its members back.
    QvArcTestOptions t(a.zip.SupportInfo());
    // Given at every step, since which members are encrypted changes as the steps go on: both
    // files after the second, only y.bin after the third.
    t.SetEncryptionPassword(QvLib::QvString("secret"));
    EXPECT_TRUE(a.zip.TestFiles(t, a.err)) << st.what << " " << a.err.id;
  }
}

namespace {

// Keeps every status line with the status window it went to.
class StatusCallback : public zipc::Callback {
 public:
  // Only message 440 is kept. It is turned into text at once, so nothing depends on the message
  // object after the call.
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& m) override {
    if (m.id == 440) preserving.emplace_back(option, std::string(m.Render().Utf8()));
  }
  std::vector<std::pair<QvStatusWindowOption, std::string>> preserving;
};

// Gives the last part of a stored name, with a folder's end slash taken off first: tree/sub/
// becomes sub and tree/a.txt becomes a.txt. A name without a slash comes back whole.
std::string FileNameOf(std::string stored) {
  while (!stored.empty() && stored.back() == '/') stored.pop_back();
  size_t slash = stored.rfind('/');
  return slash == std::string::npos ? stored : stored.substr(slash + 1);
}

}  // namespace

TEST(WriteChange, PreservingLinesNameTheMemberBeingCopied) {
  zipw::TempDir dir;
  zipc::MakeTree(dir / "root/tree");
  std::string zip = ZipTree(dir, "a.zip");
  const std::vector<std::string> before = zipc::Names(zip);
  // With at least four names the middle index leaves members on both sides. The walk below it
  // stops at the last name but one, so gone + 1 is still a valid index when it is used at the end.
  ASSERT_GE(before.size(), 4u);
  // A member in the middle: the kept ones travel as the run before it and the run after it.
  size_t gone = before.size() / 2;
  while (gone + 2 < before.size() && before[gone].back() == '/') ++gone;
  // The walk may end on a folder if no file comes in time; the test then stops here and does not
  // go on to delete a folder.
  ASSERT_NE(before[gone].back(), '/');
  // Declared before the archive object so that it outlives it, as the object holds a pointer to
  // it.
  StatusCallback cb;
  QvZipFile a{QvLib::FidString(zip.c_str())};
  a.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(a.Load(0, -1, nullptr, err));
  QvArcDeleteOptions o = zipc::DeleteOptions(a, {before[gone]});
  ASSERT_TRUE(a.DeleteFiles(o, err)) << err.id;
  ASSERT_EQ(zipc::Names(zip).size(), before.size() - 1);
  ASSERT_FALSE(cb.preserving.empty());
  // A set, because members in different folders can share the same last name.
  std::set<std::string> kept;
  for (size_t i = 0; i < before.size(); ++i)
    if (i != gone) kept.insert(FileNameOf(before[i]));
  for (const auto& [option, text] : cb.preserving) {
    // Status line 0 with the file name and extension alone (a folder without its separator).
    EXPECT_EQ(option, kQvStatusLine) << text;
    // rfind with position 0 matches only at the start of the text. It is an ASSERT because the
    // next check cuts off the 11 characters of this prefix, and substr throws on a shorter text.
    ASSERT_EQ(text.rfind("Preserving ", 0), 0u) << text;
    EXPECT_TRUE(kept.count(text.substr(11))) << text;
  }
  // An upper limit only: several members may be copied without a line for each, but no member may
  // get more lines than there are kept members.
  EXPECT_LE(cb.preserving.size(), before.size() - 1);
  EXPECT_EQ(cb.preserving.front().second, "Preserving " + FileNameOf(before[0]));
  // The first kept member after the gap begins a new run of copied members, so it must have a line
  // of its own, just as the first member of the archive does.
  bool next = false;
  for (const auto& line : cb.preserving) next = next || line.second == "Preserving " + FileNameOf(before[gone + 1]);
  EXPECT_TRUE(next) << "no line for the first member after the deleted one";
}

// A local name that ends in NUL bytes (the central one does not): the copy goes by the local header's
// stored name length, so the kept member's record, data included, comes through byte for byte.
TEST(WriteChange, ALocalNameEndingInNulKeepsItsLength) {
  zipw::TempDir dir;
  std::string zip = dir / "n.zip", out;
  // The archive is packed by hand to give local and central names different lengths. For b.txt the
  // local length is 7 and the central one 5, so its record is 30 + 7 + 16 = 53 bytes; going by the
  // central length would give 51 and cut off the last two bytes of data.
  ASSERT_EQ(Sh("python3 -c " +
                   Quote("import struct, zlib, sys\n"
                         "out = b''; central = b''\n"
                         "ms = [(b'a.txt', b'a.txt', b'hello a\\n'), (b'b.txt', b'b.txt\\0\\0', b'the last member\\n'),\n"
                         "      (b'c.txt', b'c.txt\\0', b'one more\\n')]\n"
                         "for name, lname, data in ms:\n"
                         "  crc = zlib.crc32(data); off = len(out)\n"
                         "  out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0x21, crc, len(data), len(data),\n"
                         "                     len(lname), 0) + lname + data\n"
                         "  central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 0, 0, 0x21, crc, len(data),\n"
                         "                         len(data), len(name), 0, 0, 0, 0, 0, off) + name\n"
                         "cd = len(out)\n"
                         "out += central + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 3, 3, len(central), cd, 0)\n"
                         "open(sys.argv[1], 'wb').write(out)\n") +
                   " " + Quote(zip),
               &out),
            0)
      << out;
  // Each kept member's record (local header and data) as bytes, found by its central offset.
  auto records = [](const std::string& path) {
    // Cuts the part before the central directory at each local header signature; a record runs to
    // the next one, and the last to the directory. This works only because the data is short
    // stored text that contains no signature. When no more is found, npos is not below end and the
    // loop stops.
    std::string d = zipw::ReadAll(path);
    std::vector<std::string> v;
    size_t end = d.find("PK\x01\x02");
    std::vector<size_t> starts;
    for (size_t at = d.find("PK\x03\x04"); at < end; at = d.find("PK\x03\x04", at + 4)) starts.push_back(at);
    for (size_t i = 0; i < starts.size(); ++i) v.push_back(d.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : end) - starts[i]));
    return v;
  };
  const std::vector<std::string> before = records(zip);
  ASSERT_EQ(before.size(), 3u);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"a.txt"});
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  const std::vector<std::string> after = records(zip);
  ASSERT_EQ(after.size(), 2u);
  // A local header holds no offset, so a record can move forward in the file without a single byte
  // changing. b.txt, second before the delete, is now first.
  EXPECT_TRUE(after[0] == before[1]);
  EXPECT_TRUE(after[1] == before[2]);
  // Loads the result again, so the check of the members' data rests on the file as written and not
  // on what the first object remembers.
  zipc::Archive b(zip);
  ASSERT_TRUE(b.Load());
  QvArcTestOptions t(b.zip.SupportInfo());
  EXPECT_TRUE(b.zip.TestFiles(t, b.err)) << b.err.id;
}

// The headers' DOS time is the file's local time, as zip writes it, in every zone; unzip then gives
// the file its time back, and an update compares it with the file's local time.
TEST(WriteChange, DosTimesAreLocalTimeInEveryZone) {
  // UTC, a zone on each side of it with summer time, and one with a half-hour offset. The June
  // file at 12:00 UTC is 14:00 in Berlin and 17:30 in Kolkata; the January file at 08:30 is 09:30
  // and 14:00, so Berlin needs a different offset for each file.
  for (const char* tz : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
    SCOPED_TRACE(tz);
    // Sets the zone for this process for one round. It must come before the archive is made, since
    // the local time is worked out while adding.
    qvtest::ZoneScope zone(tz);
    zipw::TempDir dir;
    zipc::Touch(dir / "root/tree/a.txt", "summer\n");
    zipc::Touch(dir / "root/tree/b.txt", "winter\n");
    // The instants are given in UTC, so the files have the same times in every round and only
    // their local form changes.
    ASSERT_EQ(Sh("touch -d '2024-06-01 12:00:00 UTC' " + Quote(dir / "root/tree/a.txt") +
                 " && touch -d '2024-01-15 08:30:00 UTC' " + Quote(dir / "root/tree/b.txt")),
              0);
    const std::string ours = dir / "ours.zip", peer = dir / "peer.zip";
    {
      zipc::Archive a(ours);
      QvArcAddOptions o = TreeOptions(a.zip, dir / "root");
      ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
    }
    // zip and, further down, unzip get the zone by name on the command line, so they use the same
    // one as the library. The -X leaves out zip's extra file fields.
    ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && TZ=" + tz + " zip -qrX " + Quote(peer) + " tree"), 0);
    const std::string times = "import sys,zipfile\n"
                              "for n in ('tree/a.txt','tree/b.txt'): print(zipfile.ZipFile(sys.argv[1]).getinfo(n).date_time)\n";
    std::string mine, theirs;
    ASSERT_EQ(Sh("python3 -c " + Quote(times) + " " + Quote(ours), &mine), 0);
    ASSERT_EQ(Sh("python3 -c " + Quote(times) + " " + Quote(peer), &theirs), 0);
    EXPECT_EQ(mine, theirs);
    std::string extracted;
    ASSERT_EQ(Sh("cd " + Quote(dir.Path()) + " && TZ=" + tz + " unzip -qo " + Quote(ours) + " -d out && stat -c %Y out/tree/a.txt out/tree/b.txt", &extracted), 0);
    // The two instants as seconds since 1970: 2024-06-01 12:00 and 2024-01-15 08:30, both UTC.
    // They are the same in every zone, and with seconds of zero the two-second steps of DOS time
    // lose nothing.
    EXPECT_EQ(extracted, "1717243200\n1705307400\n");
    // Nothing changed on disk: an update finds every member up to date and writes nothing new.
    zipc::Archive u(ours);
    ASSERT_TRUE(u.Load());
    const std::string before = zipw::ReadAll(ours);
    QvArcAddOptions o = TreeOptions(u.zip, dir / "root");
    // The result is not looked at here, as an update with nothing to do reports failure. What
    // counts is that the archive keeps its bytes, which a member time read in the wrong zone could
    // upset by making files look newer.
    u.zip.UpdateFiles(o, u.err);
    EXPECT_EQ(zipw::ReadAll(ours), before);
  }
}
