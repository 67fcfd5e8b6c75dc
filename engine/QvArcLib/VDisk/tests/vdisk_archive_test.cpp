// The disk-image archive class over NTFS volumes made by mkntfs, ntfscp and an ntfs-3g mount: listing
// and extraction against ntfscat, every cluster size, compressed, fragmented and attribute-list files,
// encrypted files skipped, sparse files extracted with their holes, load ranges and lookups, plain
// folders, and open failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskFile.h"
#include "VdTestImages.h"

using namespace QvArcLib;
using vdtest::Fx;

namespace {

// Tests the disk-image archive class from opening to extracted files, taking ntfscat, ntfsls, 7z
// or diff as the reference. Loaded ties a recording callback to an archive and loads it on
// construction, so a test starts from ok and err and goes on with Names or Extract.
// ExpectAsNtfscat then compares an extracted folder with the raw volume that the image was made
// from. Tests that use the shared fixtures skip when the tools are missing, and those that need a
// mounted volume also skip when it could not be made.
QvLib::FidString F(const std::string& s) { return QvLib::FidString(s.c_str()); }

// Keeps message ids rather than texts, so the tests do not depend on wording. Returning true from
// ProcessMessage lets the archive carry on.
class Recorder : public QvArcCallback {
 public:
  std::vector<int> lines;  // view-line message ids
  int dotDot = kQvPromptNo;
  int dotDotAsked = 0;
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg& m) override {
    messages.push_back(m.id);
    return true;
  }
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& m) override {
    // Option 1 is the view line; status texts for other places are dropped.
    if (option == 1) lines.push_back(m.id);
  }
  int DotDotPrompt(const QvLib::FidString&) override {
    ++dotDotAsked;
    return dotDot;
  }
  std::vector<int> messages;
};

// The default range, 0 to -1, loads all members. A failed load does not stop the constructor, so
// tests look at ok before they use the file.
struct Loaded {
  explicit Loaded(const std::string& path, long long first = 0, long long last = -1) : file(F(path)) {
    file.SetCallbacks(&cb);
    ok = file.Load(first, last, nullptr, err);
  }
  // A member that cannot be read gives an empty name instead of being left out, so positions still
  // equal member indexes and a comparison fails visibly.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (long long i = 0; i < file.GetNumberOfFiles(); ++i) {
      QvFileDetails d;
      QvLib::QvErrorInfo e;
      out.push_back(file.GetFileInArchive(i, d, e) ? std::string(d.Filename().Utf8()) : "");
    }
    return out;
  }
  // Returns the error info and not the success flag, because the tests tell warnings from clean
  // runs by level and id. Overwriting is switched on for all files so that existing targets are
  // replaced.
  QvLib::QvErrorInfo Extract(const std::string& to, bool noPath = false) {
    QvArcExtractOptions o(file.SupportInfo());
    o.SetExtractTo(F(to));
    o.SetProcessAllFiles(true);
    o.SetOverwriteAll(true);
    o.SetNoPath(noPath);
    QvLib::QvErrorInfo e;
    file.ExtractFiles(o, e);
    return e;
  }
  // Declared before file, so it is destroyed after it and the callback pointer stays valid for the
  // archive's whole life.
  Recorder cb;
  QvVDiskFile file;
  QvLib::QvErrorInfo err;
  bool ok = false;
};

// Files below a folder, relative, '/'-joined.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  std::error_code ec;
  // With an error code passed in, a root that cannot be opened gives an empty set and no
  // exception.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::end(it); ++it)
    if (it->is_regular_file()) out.insert(std::filesystem::relative(it->path(), root).string());
  return out;
}

// Each extracted file as ntfscat gives it from the volume (one shell for them all).
void ExpectAsNtfscat(const std::string& volume, const std::string& root, const std::set<std::string>& files) {
  std::string list;
  for (const std::string& f : files) list += f + "\n";
  // The list lies beside the folder and not in it, so a later walk of the folder does not find it.
  qvtest::WriteAll(root + ".list", list);
  // Prints the name of each file that differs, so a failure shows which ones. An empty list prints
  // nothing and passes, which is why callers check the set of files themselves. The quoting and
  // read -r keep spaces and backslashes in names.
  const std::string differ = qvtest::Capture("cd '" + root + "' && while IFS= read -r f; do ntfscat '" + volume +
                                             "' \"$f\" | cmp -s - \"$f\" || echo \"$f\"; done < '" + root + ".list'");
  EXPECT_EQ(differ, "");
}

// The tree volume is filled through a mount, which not every machine allows, so it can be missing
// although the other fixtures are ready.
bool HaveTree() { return std::filesystem::exists(Fx("ntfs/tree.vhd")); }

TEST(VDiskArchive, EveryClusterSizeExtractsAsNtfscat) {
  VD_NEED_FIXTURES();
  // From one sector per cluster up to 128 sectors per cluster.
  for (int cs : {512, 1024, 4096, 65536}) {
    SCOPED_TRACE(cs);
    const std::string img = Fx("ntfs/c" + std::to_string(cs) + ".vhd");
    Loaded l(img);
    ASSERT_TRUE(l.ok) << l.err.id;
    // The exact list also proves that the volume's own metadata files, such as $MFT, are not shown
    // as members.
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"random.bin", "small.txt", "text.txt", "zeros.bin"}));
    qvtest::TempDir out;
    const QvLib::QvErrorInfo e = l.Extract(out.path());
    EXPECT_EQ(e.level, QvLib::kQvLevelNone) << e.id;
    const auto files = FilesBelow(out.path());
    EXPECT_EQ(files.size(), 4u);
    // The archive was read through the VHD, while ntfscat reads the bare volume image with the
    // same content.
    ExpectAsNtfscat(Fx("ntfs/c" + std::to_string(cs) + ".img"), out.path(), files);
    // Only the unnamed stream.
    EXPECT_EQ(qvtest::ReadAll(out / "small.txt"), "small\n");
  }
}

// A file's reader hands out the same bytes whatever the request size: requests that start and end
// inside clusters, and buffers larger than what is left.
TEST(VDiskArchive, FileReadersGiveTheSameBytesForEveryRequestSize) {
  VD_NEED_FIXTURES();
  for (int cs : {512, 4096, 65536}) {
    SCOPED_TRACE(cs);
    const std::string img = Fx("ntfs/c" + std::to_string(cs) + ".vhd");
    // Uses the file system layer directly, since extraction through the archive would not let the
    // test choose the request size.
    auto fs = QvCreateFileSystem(img);
    ASSERT_TRUE(fs);
    auto root = fs->GetRootFolder();
    ASSERT_TRUE(root);
    VDiskLib::QvVFileInfo entry;
    int files = 0;
    while (root->GetNext(entry)) {
      const std::string name = entry.name.Utf8();
      const std::string want = qvtest::Capture("ntfscat '" + Fx("ntfs/c" + std::to_string(cs) + ".img") + "' " + name);
      // 333 is less than a sector, 4097 and 65539 run just past a 4 KiB and a 64 KiB cluster, and
      // 1 MiB exceeds all the cluster sizes here. Each size gets a new reader, which starts at the
      // first byte.
      for (uint32_t request : {333u, 4097u, 65539u, 1u << 20}) {
        auto io = fs->GetFileIO(entry);
        ASSERT_TRUE(io && io->Open()) << name;
        std::string got;
        std::vector<char> buf(request);
        // A read error ends the loop like the end of the file does, and then shows up as missing
        // bytes in the comparison.
        for (int64_t n; (n = io->Read(buf.data(), request)) > 0;) got.append(buf.data(), size_t(n));
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
        EXPECT_TRUE(got == want) << name << " in requests of " << request;
      }
      ++files;
    }
    // Without this count, a folder that lists nothing would pass.
    EXPECT_EQ(files, 4);
  }
}

TEST(VDiskArchive, MountedTreeListsAndExtractsFromEveryImageKind) {
  VD_NEED_FIXTURES();
  if (!HaveTree()) GTEST_SKIP() << "no FUSE here: the mounted tree was not made";
  std::vector<std::string> first;
  // Lives outside the loop because the later images are compared with what the first one
  // extracted.
  qvtest::TempDir base;
  for (const char* img : {"ntfs/tree.vhd", "ntfs/tree-monolithicSparse.vmdk", "ntfs/tree-streamOptimized.vmdk"}) {
    SCOPED_TRACE(img);
    Loaded l(Fx(img));
    ASSERT_TRUE(l.ok) << l.err.id;
    const auto names = l.Names();
    if (first.empty()) first = names;
    EXPECT_EQ(names, first);  // the same tree from every image
    std::set<std::string> seen;
    for (const std::string& n : names) {
      // Each member's folder comes before it.
      const size_t slash = n.rfind('/');
      if (slash != std::string::npos) {
        // For "a/b/c/deep.txt" the name "a/b/c" must have been listed already, so a reader going
        // in order can create folders as they come.
        EXPECT_TRUE(seen.count(n.substr(0, slash))) << n;
      }
      seen.insert(n);
      EXPECT_EQ(n.find('$'), std::string::npos) << n;
    }
    EXPECT_TRUE(seen.count("a/b/c/deep.txt"));
    // The same members as ntfsls -R names ("/dir/:" headers, then the names, folders with "/").
    if (first == names) {
      std::set<std::string> peer;
      std::string folder, line;
      std::istringstream in(qvtest::Capture("ntfsls -R -F " + Fx("ntfs/tree.img") + " 2>/dev/null"));
      while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '/' && line.back() == ':') {
          // Drops the leading slash and the colon: "/a/b/:" becomes "a/b/", ready to be put before
          // a name, and the root's "/:" becomes empty.
          folder = line.substr(1, line.size() - 2);
          continue;
        }
        if (line == "./" || line == "../") continue;
        // The -F option appends "/" to folders and "*" to executables; neither belongs to the
        // name.
        if (line.back() == '/' || line.back() == '*') line.pop_back();
        peer.insert(folder + line);
      }
      EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), peer);
    }
    // rfind with position 0 tests for a prefix only, so the folder "many" itself is not counted.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("many/", 0) == 0; }), 500);
    // Compressed members list as method 46, the encrypted one with encryption 8.
    QvLib::QvErrorInfo e;
    QvFileDetails d;
    // Asked for in upper case to show that the lookup ignores letter case.
    const long long text = l.file.NameToIndex(F("PACKED/TEXT-1048577.BIN"), e);
    // Stops here on failure, because the index is used in the next call.
    ASSERT_GE(text, 0);
    ASSERT_TRUE(l.file.GetFileInArchive(text, d, e));
    EXPECT_EQ(d.CompressionMethod(), kQvMethodDiskImage);
    EXPECT_LT(d.CompressedSize(), d.UncompressedSize());
    ASSERT_TRUE(l.file.GetFileInArchive(l.file.NameToIndex(F("secret.txt"), e), d, e));
    EXPECT_EQ(d.EncryptionMethod(), kQvEncryptionDiskImage);
    ASSERT_TRUE(l.file.GetFileInArchive(l.file.NameToIndex(F("plain.txt"), e), d, e));
    EXPECT_EQ(d.CompressionMethod(), kQvMethodStored);
    // An unknown name gives -1 together with error 32.
    EXPECT_EQ(l.file.NameToIndex(F("nothing.txt"), e), -1);
    EXPECT_EQ(e.id, 32);

    const bool reference = std::string(img) == "ntfs/tree.vhd";
    qvtest::TempDir other;
    const qvtest::TempDir& out = reference ? base : other;
    const QvLib::QvErrorInfo x = l.Extract(out.path());
    EXPECT_EQ(x.id, 2204);
    EXPECT_EQ(x.level, QvLib::kQvLevelWarning);
    EXPECT_TRUE(std::count(l.cb.lines.begin(), l.cb.lines.end(), 2155));
    const auto files = FilesBelow(out.path());
    EXPECT_FALSE(files.count("secret.txt"));
    EXPECT_TRUE(files.count("packed/frag1.bin") && files.count("scattered.bin"));
    // The first image against ntfscat, the others against the first.
    if (reference) ExpectAsNtfscat(Fx("ntfs/tree.img"), out.path(), files);
    else EXPECT_EQ(qvtest::Run("diff -r " + base.path() + " " + out.path()), 0);
  }
}

// Debian's NTFS sample disk through qemu-img's VHD and VMDK forms: the same tree from each, equal to
// ntfscat on its partition, and to what 7z extracts from the VHD.
TEST(VDiskArchive, ForensicsSampleDiskFromEveryImage) {
  const std::string sample = "/usr/share/forensics-samples/fs.ntfs.xz";
  if (!std::filesystem::exists(sample) || !qvtest::Have("xz") || !qvtest::Have("qemu-img") || !qvtest::Have("ntfscat"))
    GTEST_SKIP() << "forensics-samples-ntfs, xz, qemu-img or ntfscat missing";
  qvtest::TempDir t;
  ASSERT_EQ(qvtest::Run("xz -dc " + sample + " > " + t / "fs.raw"), 0);
  // The partition, as the table in sector 0 places it.
  const auto raw = vdtest::Slurp(t / "fs.raw");
  ASSERT_GT(raw.size(), 512u);
  // The first partition entry starts at byte 446, with its first sector at +8 and its sector count
  // at +12, both little-endian. The top byte is widened to unsigned first, so that the shift
  // cannot reach an int's sign bit.
  const uint32_t lba = raw[454] | (raw[455] << 8) | (raw[456] << 16) | (uint32_t(raw[457]) << 24);
  const uint32_t count = raw[458] | (raw[459] << 8) | (raw[460] << 16) | (uint32_t(raw[461]) << 24);
  // ntfscat expects a volume and not a partitioned disk, so the partition is cut out into a file
  // of its own.
  ASSERT_EQ(qvtest::Run("dd if=" + t / "fs.raw" + " of=" + t / "part.img" + " bs=512 skip=" + std::to_string(lba) +
                        " count=" + std::to_string(count)), 0);
  // force_size=on keeps the disk's exact size, where the VHD format would otherwise have it
  // rounded to a cylinder geometry.
  const struct { const char* name; const char* convert; } images[] = {
      {"fs.vhd", "-O vpc -o subformat=dynamic,force_size=on"},
      {"fs-sparse.vmdk", "-O vmdk -o subformat=monolithicSparse"},
      {"fs-stream.vmdk", "-O vmdk -o subformat=streamOptimized"},
  };
  std::vector<std::string> first;
  for (const auto& img : images) {
    SCOPED_TRACE(img.name);
    ASSERT_EQ(qvtest::Run(std::string("qemu-img convert -f raw ") + img.convert + " " + t / "fs.raw" + " " + t / img.name), 0);
    Loaded l(t / img.name);
    ASSERT_TRUE(l.ok) << l.err.id;
    const auto names = l.Names();
    // A lower bound is enough, as the sample's content is not made by this test; it only rules out
    // an almost empty listing.
    EXPECT_GT(names.size(), 10u);
    if (first.empty()) first = names;
    EXPECT_EQ(names, first);
    const std::string out = t / (std::string("out-") + img.name);
    std::filesystem::create_directories(out);
    const QvLib::QvErrorInfo e = l.Extract(out);
    EXPECT_EQ(e.level, QvLib::kQvLevelNone) << e.id;
    const auto files = FilesBelow(out);
    EXPECT_GT(files.size(), 10u);
    ExpectAsNtfscat(t / "part.img", out, files);
    // Removes each image once it is checked, which limits the space used. The extracted folders
    // stay, because the 7z comparison needs the first one.
    std::filesystem::remove_all(t / img.name);
  }
  if (qvtest::Have("7z")) {
    // Made again, since the loop deleted it.
    ASSERT_EQ(qvtest::Run("qemu-img convert -f raw -O vpc -o subformat=dynamic,force_size=on " + t / "fs.raw" + " " + t / "fs.vhd"), 0);
    const std::string seven = t / "7z";
    // The first run unpacks the disk, and the shell loop then unpacks each file that came out of
    // it, as a partition is an archive of its own to 7z. The log of both is kept to find the files
    // 7z failed on.
    const std::string log = qvtest::Capture("cd " + t.path() + " && 7z x -y -o7z fs.vhd 2>&1 && cd 7z && for f in *; do [ -f \"$f\" ] && 7z x -y \"$f\"; done 2>&1");
    // Compare ours with every file 7z extracts without an error of its own (it cannot read the sample's
    // sparse video: "Data Error", an empty file; ntfscat reads it as we do).
    std::set<std::string> matched;
    for (const std::string& f : FilesBelow(t / "out-fs.vhd")) {
      const std::string peer = seven + "/" + f;
      if (log.find("Error : " + f) != std::string::npos) continue;
      if (std::filesystem::exists(peer)) {
        EXPECT_EQ(qvtest::Run("cmp -s " + peer + " '" + t / "out-fs.vhd" + "/" + f + "'"), 0) << f;
        matched.insert(f);
      }
    }
    // Files that 7z lacks or failed on are passed over, so at least one real comparison is
    // required.
    EXPECT_FALSE(matched.empty());
  }
}

// Two names in one folder that differ in case only (POSIX names, as ntfs-3g writes them): each member
// extracts its own file, not the first one a case-blind lookup meets.
TEST(VDiskArchive, NamesDifferingInCaseOnlyKeepTheirOwnData) {
  VD_NEED_FIXTURES();
  if (!std::filesystem::exists(Fx("ntfs/folders.vhd"))) GTEST_SKIP() << "no FUSE here: the folder volume was not made";
  Loaded l(Fx("ntfs/folders.vhd"));
  ASSERT_TRUE(l.ok) << l.err.id;
  const auto names = l.Names();
  // Counting each exact spelling fails both when one name is lost and when one is listed twice.
  EXPECT_EQ(std::count(names.begin(), names.end(), "case/Index.html"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "case/index.html"), 1);
  qvtest::TempDir out;
  EXPECT_EQ(l.Extract(out.path()).level, QvLib::kQvLevelNone);
  // The two files differ in content, so data taken from the wrong one of the pair is noticed.
  EXPECT_EQ(qvtest::ReadAll(out / "case/Index.html"), "upper case\n");
  EXPECT_EQ(qvtest::ReadAll(out / "case/index.html"), "lower\n");
}

// A folder whose record overflowed while it filled (its $INDEX_ROOT in an extension record, reached
// through the attribute list) lists and extracts every file, as ntfscat reads them.
TEST(VDiskArchive, FolderWhoseIndexRootLiesInAnExtensionRecord) {
  VD_NEED_FIXTURES();
  if (!std::filesystem::exists(Fx("ntfs/wide.vhd"))) GTEST_SKIP() << "no FUSE or no /usr/include/linux here";
  // awk keeps the inode number being dumped and the number on the $INDEX_ROOT line. When they are
  // equal the index root is in the base record, and the volume does not show the case under test.
  const std::string where = qvtest::Capture("ntfsinfo -F /linux " + Fx("ntfs/wide.img") +
                                            " 2>/dev/null | awk '/Dumping Inode/ {i = $3} /INDEX_ROOT/ {r = $(NF - 1)}"
                                            " END {print (i == r) ? \"base\" : \"extension\"}'");
  if (where != "extension\n")
    GTEST_SKIP() << "this ntfs-3g kept the folder's index root in its base record";
  Loaded l(Fx("ntfs/wide.vhd"));
  ASSERT_TRUE(l.ok) << l.err.id;
  size_t below = 0;
  // Adds 1 for each name with the prefix, as a true comparison converts to 1.
  for (const std::string& n : l.Names()) below += n.rfind("linux/", 0) == 0;
  std::set<std::string> files;
  std::istringstream in(qvtest::Capture("cd /usr/include && find linux -type f"));
  for (std::string line; std::getline(in, line);) files.insert(line);
  ASSERT_GT(files.size(), 100u);
  // The listing has subfolders as well, while find reports plain files only, so it may be longer
  // but not shorter.
  EXPECT_GE(below, files.size());
  qvtest::TempDir out;
  EXPECT_EQ(l.Extract(out.path()).level, QvLib::kQvLevelNone);
  // Compared as whole sets, so both a missing and an extra file fail.
  EXPECT_EQ(FilesBelow(out.path()), files);
  ExpectAsNtfscat(Fx("ntfs/wide.img"), out.path(), files);
}

TEST(VDiskArchive, LoadRangesLookupsAndNoPath) {
  VD_NEED_FIXTURES();
  const std::string img = Fx("ntfs/c4096.vhd");
  // The range -1 to -1 opens the image but loads no members: the call succeeds while IsLoaded
  // stays false.
  Loaded none(img, -1, -1);
  EXPECT_TRUE(none.ok);
  EXPECT_FALSE(none.file.IsLoaded());
  EXPECT_EQ(none.file.GetNumberOfFiles(), 0);
  // Both ends are included, so this loads members 1 and 2, small.txt and text.txt. The member
  // count still covers all 4.
  Loaded part(img, 1, 2);
  ASSERT_TRUE(part.ok);
  EXPECT_EQ(part.file.GetNumberOfFiles(), 4);
  EXPECT_TRUE(part.file.IsLoaded());
  EXPECT_FALSE(part.file.IsFullyLoaded());
  QvFileDetails d;
  QvLib::QvErrorInfo e;
  EXPECT_FALSE(part.file.GetFileInArchive(0, d, e));
  // Two different errors: member 0 exists but was not loaded (29), while 4 is past the last index,
  // 3 (28).
  EXPECT_EQ(e.id, 29);
  EXPECT_FALSE(part.file.GetFileInArchive(4, d, e));
  EXPECT_EQ(e.id, 28);
  EXPECT_TRUE(part.file.GetFileInArchive(1, d, e));
  EXPECT_EQ(std::string(d.Filename().Utf8()), "small.txt");
  // Only the loaded members are extracted.
  qvtest::TempDir out;
  part.Extract(out.path());
  EXPECT_EQ(FilesBelow(out.path()), (std::set<std::string>{"small.txt", "text.txt"}));
  if (HaveTree()) {
    Loaded tree(Fx("ntfs/tree.vhd"));
    qvtest::TempDir flat;
    // Without paths, a/b/c/deep.txt lands directly in the target and no folder is created for it.
    tree.Extract(flat.path(), true);
    EXPECT_TRUE(std::filesystem::exists(flat / "deep.txt"));
    EXPECT_FALSE(std::filesystem::exists(flat / "a"));
  }
}

TEST(VDiskArchive, PlainFolderExtractsAsItIsLinksSkipped) {
  qvtest::TempDir t;
  const std::string src = t / "src";
  qvtest::WriteAll(src + "/top.txt", "top");
  qvtest::WriteAll(src + "/sub/inner.bin", std::string(100000, 'q'));
  std::filesystem::create_directories(src + "/empty");
  // One link leaves the folder and the other points back at its own folder. Following the first
  // would copy a file from elsewhere, and following the second would descend without end.
  ASSERT_EQ(symlink("/etc/passwd", (src + "/sub/outside").c_str()), 0);
  ASSERT_EQ(symlink(".", (src + "/loop").c_str()), 0);
  Loaded l(src);
  ASSERT_TRUE(l.ok) << l.err.id;
  auto names = l.Names();
  // Sorted because a directory gives its entries in no fixed order.
  std::sort(names.begin(), names.end());
  // The links are listed as members, but nothing is listed below "loop".
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "loop", "sub", "sub/inner.bin", "sub/outside", "top.txt"}));
  const std::string out = t / "out";
  std::filesystem::create_directories(out);
  const QvLib::QvErrorInfo e = l.Extract(out);
  EXPECT_EQ(e.id, 2204);
  EXPECT_EQ(qvtest::Run("diff -r --no-dereference " + src + "/sub/inner.bin " + out + "/sub/inner.bin"), 0);
  EXPECT_EQ(qvtest::ReadAll(out + "/top.txt"), "top");
  EXPECT_TRUE(std::filesystem::is_directory(out + "/empty"));
  // symlink_status looks at the link itself. A plain exists would follow it, and could miss a link
  // that was created but leads nowhere.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out + "/sub/outside")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out + "/loop")));
  // One line for each of the two skipped links.
  EXPECT_EQ(std::count(l.cb.lines.begin(), l.cb.lines.end(), 2102), 2);
}

TEST(VDiskArchive, OverwritingReplacesTargetsAndNeverWritesThroughALink) {
  qvtest::TempDir t;
  const std::string src = t / "src";
  qvtest::WriteAll(src + "/top.txt", "top");
  qvtest::WriteAll(src + "/sub/inner.bin", std::string(100000, 'q'));
  const std::string out = t / "out";
  qvtest::WriteAll(t / "victim", "keep");
  // Longer than the new content, so an old tail left behind after writing 100000 bytes would be
  // seen.
  qvtest::WriteAll(out + "/sub/inner.bin", std::string(300000, 'o'));
  // The target name is already a link to another file. Opening it for writing would change that
  // file, so the link itself has to be replaced.
  ASSERT_EQ(symlink((t / "victim").c_str(), (out + "/top.txt").c_str()), 0);
  Loaded l(src);
  ASSERT_TRUE(l.ok) << l.err.id;
  l.Extract(out);
  EXPECT_EQ(qvtest::ReadAll(t / "victim"), "keep");
  // Checks the entry itself: it must now be a plain file and no longer a link.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out + "/top.txt")));
  EXPECT_EQ(qvtest::ReadAll(out + "/top.txt"), "top");
  EXPECT_EQ(qvtest::ReadAll(out + "/sub/inner.bin"), std::string(100000, 'q'));
}

// A sparse file's holes stay holes in the target: a 1 GiB file of 170 KiB of data (and a compressed
// one whose empty units have no clusters) takes the blocks its data needs, and reads as ntfscat gives it.
TEST(VDiskArchive, SparseFilesExtractWithTheirHoles) {
  VD_NEED_FIXTURES();
  if (!std::filesystem::exists(Fx("ntfs/sparse.vhd"))) GTEST_SKIP() << "no FUSE here: the sparse volume was not made";
  qvtest::TempDir t;
  Loaded l(Fx("ntfs/sparse.vhd"));
  ASSERT_TRUE(l.ok) << l.err.id;
  EXPECT_EQ(l.Extract(t / "out").id, 0);
  // Size is the length the file must report and most the limit on its disk space. The 5 extra
  // bytes make the first file end inside a cluster.
  const struct { const char* name; off_t size; off_t most; } files[] = {
      {"sparse.bin", off_t(1) << 30 | 5, 4 << 20}, {"packed/sparse.bin", 32 << 20, 4 << 20}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    struct stat st {};
    ASSERT_EQ(::stat((t / ("out/" + std::string(f.name))).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, f.size);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 4 MiB allows
    // fewer than 8192 of them. Holes written out as zeros would go far beyond that.
    EXPECT_LT(off_t(st.st_blocks) * 512, f.most);
  }
  // Space used says nothing about content, so the bytes are compared as well.
  ExpectAsNtfscat(Fx("ntfs/sparse.img"), t / "out", {"sparse.bin", "packed/sparse.bin"});
}

TEST(VDiskArchive, OpenFailuresAndTheirMessages) {
  VD_NEED_FIXTURES();
  qvtest::TempDir t;
  qvtest::WriteAll(t / "bad.vhd", std::string(100, 'x'));
  qvtest::WriteAll(t / "bare.vhd", "");
  // Both numbers are needed: the two chain cases share code 15 and differ only in the message.
  const struct { std::string path; int message; int code; } cases[] = {
      {Fx("chain/missing.vhd"), 2161, 15},
      {Fx("chain/wrongid.vhd"), 2162, 15},
      {t / "bad.vhd", 2160, 25},
      {Fx("a-part.img"), 2159, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Loaded l(c.path);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.err.id, c.code);
    EXPECT_EQ(l.err.level, QvLib::kQvLevelFatal);
    // Comparing the whole list also proves that one failure is reported once.
    EXPECT_EQ(l.cb.messages, std::vector<int>{c.message});
  }
  Loaded missing(t / "none.vhd");
  EXPECT_FALSE(missing.ok);
  // A path that does not exist makes Load return false but leaves the error id at 0, unlike the
  // cases above.
  EXPECT_EQ(missing.err.id, 0);
  // A volume of a raw disk that is no NTFS volume.
  qvtest::WriteAll(t / "empty", "");
  Loaded notLoaded(t / "empty");
  QvArcExtractOptions o(notLoaded.file.SupportInfo());
  QvLib::QvErrorInfo e;
  // Extraction must be refused when the load before it did not succeed.
  EXPECT_FALSE(notLoaded.file.ExtractFiles(o, e));
}

}  // namespace
