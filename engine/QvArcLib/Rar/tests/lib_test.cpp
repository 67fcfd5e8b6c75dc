// The RAR library interface over the shared sample archives: listings against bsdtar, extraction
// contents against "bsdtar -xO", encrypted archives and members refused, volumes found and offered to
// the callback, damaged archives ending with their error codes and nothing written outside the target.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "QvArcLib/Rar/QvRarLib.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvRawUtf8.h"
#include "rar_test_support.h"

using namespace QvArcLib;
using namespace QvArcLib::QvRarLib;
using namespace qvrartest;

// libarchive answers some damaged headers with an allocation it cannot get; it handles the null.
// Each sanitizer reads only its own options.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Member names arrive wide, while bsdtar's output and the paths built here are UTF-8.
std::string Utf8(const std::wstring& w) { return QvLib::QvRawUtf8(w); }

// What the library told the callback during one open archive. The tests fill in relocate
// themselves; the callback only reads it.
struct Calls {
  int volumeAsks = 0;
  int volumeNotes = 0;
  int passwordAsks = 0;
  uint64_t bytes = 0;
  std::vector<std::wstring> relocate;  // folders tried for a missing volume; none: cancel
};

// Stands in for the program behind the library. The answer 1 means go on, -1 means cancel, and 0
// is given for messages it does not handle. The user pointer is the Calls object set in Opened.
int Callback(unsigned msg, void* user, intptr_t p1, intptr_t p2) {
  auto* c = static_cast<Calls*>(user);
  if (msg == kUcmProcessData) {
    // p2 is the number of bytes just unpacked, so the sum shows that data passed through the
    // callback.
    c->bytes += static_cast<uint64_t>(p2);
    return 1;
  }
  // Refuses a password but counts the request, so that a test can require that none was made.
  if (msg == kUcmNeedPasswordW) {
    ++c->passwordAsks;
    return -1;
  }
  if (msg == kUcmChangeVolumeW) {
    // p1 is a buffer the library reads again afterwards: the callback answers with a new path by
    // writing over the old one.
    auto* name = reinterpret_cast<wchar_t*>(p1);
    // The notice says that a volume was found, and 1 lets the work go on. Otherwise the volume is
    // missing and a place for it is wanted.
    if (p2 == kRarVolNotify) {
      ++c->volumeNotes;
      return 1;
    }
    ++c->volumeAsks;
    std::wstring n(name);
    for (const auto& folder : c->relocate) {
      // The part from the last slash on is kept, so /x/here/a.part03.rar with folder /x/moved
      // becomes /x/moved/a.part03.rar. The name must contain a slash, as substr throws otherwise.
      const std::wstring moved = folder + n.substr(n.rfind(L'/'));
      if (fs::exists(fs::path(moved))) {
        // wcsncpy fills the rest with zeros up to its limit, and the limit stays one character
        // below the buffer's size.
        wcsncpy(name, moved.c_str(), kVolumeNameChars - 1);
        return 1;
      }
    }
    return -1;
  }
  return 0;
}

// Owns the handle and closes it at the end of the scope, on a failed ASSERT too. It has to stay
// where it was built: userData points to its own calls member, and a copy would close the same
// handle again.
struct Opened {
  QvRarHandle* h = nullptr;
  QvRarOpenArchiveData data;
  Calls calls;
  // Only fills in the request. Opening is a separate step because it may already call the
  // callback, so relocate has to be set in between.
  Opened(const fs::path& archive, int mode) {
    data.arcName = archive.wstring();
    data.openMode = mode;
    data.callback = Callback;
    data.userData = &calls;
  }
  bool Open() {
    // A null handle means failure, and the reason is then in data.openResult.
    h = RAROpenArchiveEx(data);
    return h != nullptr;
  }
  ~Opened() {
    if (h != nullptr) RARCloseArchive(h);
  }
};

// name -> size from "bsdtar -tv" (the size column), for the regular files only.
std::map<std::string, uint64_t> PeerSizes(const fs::path& archive) {
  std::map<std::string, uint64_t> out;
  std::istringstream lines(Capture("bsdtar -tvf " + Quote(archive) + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    // The first character of the mode column is a dash for regular files, so directories and links
    // drop out here.
    if (line.empty() || line[0] != '-') continue;
    std::istringstream f(line);
    std::string mode, links, user, group, size, mon, day, year;
    // Eight columns separated by blanks come before the name, the last three being the date. The
    // name is read as the rest of the line, since it may contain blanks itself.
    f >> mode >> links >> user >> group >> size >> mon >> day >> year;
    std::string name;
    std::getline(f, name);
    // Takes off only the one blank that separates the date from the name, so further leading
    // blanks remain part of the name.
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    out[name] = std::stoull(size);
  }
  return out;
}

}  // namespace

// The second argument of RARGetVolumeNumber asks for the old r00 style, while that of
// RARNextVolumeName asks for the partN style, so the two flags have opposite meanings.
TEST(RarLib, VolumeNumbersAndNames) {
  EXPECT_EQ(RARGetVolumeNumber(L"/a/b/arc.part01.rar", false), 1);
  EXPECT_EQ(RARGetVolumeNumber(L"arc.part0012.rar", false), 12);
  // The number is taken as written in the name: part01 gives 1, r00 gives 0, and a name without a
  // number gives -1.
  EXPECT_EQ(RARGetVolumeNumber(L"arc.r00", true), 0);
  EXPECT_EQ(RARGetVolumeNumber(L"arc.r07", true), 7);
  EXPECT_EQ(RARGetVolumeNumber(L"arc.rar", true), -1);
  EXPECT_EQ(RARGetVolumeNumber(L"arc.rar", false), -1);
  EXPECT_EQ(RARGetVolumeNumber(L"arc", true), -1);
  EXPECT_EQ(RARNextVolumeName(L"/x/arc.part01.rar", true), L"/x/arc.part02.rar");
  EXPECT_EQ(RARNextVolumeName(L"arc.part09.rar", true), L"arc.part10.rar");
  // Leading zeros keep their width while there is room, so 09 becomes 10, and the number grows by
  // a digit after 99.
  EXPECT_EQ(RARNextVolumeName(L"arc.part99.rar", true), L"arc.part100.rar");
  EXPECT_EQ(RARNextVolumeName(L"arc.part1.rar", true), L"arc.part2.rar");
  // In the old style the first volume ends in .rar and the second in .r00. After r99 the letter
  // moves on, which gives s00.
  EXPECT_EQ(RARNextVolumeName(L"arc.rar", false), L"arc.r00");
  EXPECT_EQ(RARNextVolumeName(L"arc.r00", false), L"arc.r01");
  EXPECT_EQ(RARNextVolumeName(L"arc.r99", false), L"arc.s00");
  // In the partN style a name without a part number has no successor, and the empty name says so.
  EXPECT_EQ(RARNextVolumeName(L"arc.rar", true), L"");
  EXPECT_EQ(RARGetDllVersion(), 6);
}

TEST(RarLib, ListingsMatchThePeer) {
  QV_REQUIRE_SAMPLES();
  // The whole test rests on the comparison, so it is skipped where there is no bsdtar.
  if (std::system("command -v bsdtar >/dev/null 2>&1") != 0) GTEST_SKIP() << "bsdtar not installed";
  for (const char* name : {"rar.rar", "rar5_stored.rar", "rar5_compressed.rar", "rar_unicode.rar",
                           "rar_windows.rar", "rar5_symlink.rar", "rar_sfx.exe", "rar5_multiple_files.rar",
                           "rar5_multiple_files_solid.rar", "rar_compress_best.rar", "rar5_win32.rar"}) {
    SCOPED_TRACE(name);
    const auto peer = PeerSizes(Sample(name));
    Opened o(Sample(name), kRarOmList);
    ASSERT_TRUE(o.Open()) << o.data.openResult;
    std::map<std::string, uint64_t> ours;
    QvRarHeaderDataEx hd;
    int r;
    while ((r = RARReadHeaderEx(o.h, hd)) == kErarSuccess) {
      // PeerSizes lists regular files only, so directories and links have to be left out on this
      // side too.
      if ((hd.flags & kRarFileDirectory) == 0 && !hd.symlink)
        ours[Utf8(hd.fileName)] = (static_cast<uint64_t>(hd.unpSizeHigh) << 32) | hd.unpSize;
      // Each header is followed by a process call, in list mode as well: the skip moves on to the
      // next member.
      ASSERT_EQ(RARProcessFile(o.h, kRarSkip, ""), kErarSuccess);
    }
    // The loop stops at any code but success, so this separates a full listing from one broken off
    // by an error.
    EXPECT_EQ(r, kErarEndArchive);
    // Comparing whole maps finds missing names, extra names and wrong sizes alike.
    EXPECT_EQ(ours, peer);
  }
}

TEST(RarLib, ExtractionMatchesThePeer) {
  QV_REQUIRE_SAMPLES();
  if (std::system("command -v bsdtar >/dev/null 2>&1") != 0) GTEST_SKIP() << "bsdtar not installed";
  for (const char* name : {"rar.rar", "rar5_compressed.rar", "rar_unicode.rar", "rar_windows.rar",
                           "rar5_multiple_files_solid.rar", "rar_compress_best.rar", "rar_filter.rar",
                           "rar_sfx.exe"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    Opened o(Sample(name), kRarOmExtract);
    ASSERT_TRUE(o.Open()) << o.data.openResult;
    QvRarHeaderDataEx hd;
    std::vector<std::string> files;
    while (RARReadHeaderEx(o.h, hd) == kErarSuccess) {
      const std::string member = Utf8(hd.fileName);
      // Links are passed over because the comparison below is about file contents.
      if (hd.symlink) {
        EXPECT_EQ(RARProcessFile(o.h, kRarSkip, ""), kErarSuccess);
        continue;
      }
      const fs::path target = dir.path / member;
      // The library is given the full target path, and the folders above it are made here first.
      fs::create_directories(target.parent_path());
      ASSERT_EQ(RARProcessFile(o.h, kRarExtract, target.string()), kErarSuccess) << member;
      if ((hd.flags & kRarFileDirectory) == 0) files.push_back(member);
    }
    ASSERT_FALSE(files.empty());
    // The contents are compared after the loop, when all members have been written, so a later
    // member that damaged an earlier file would be noticed.
    for (const auto& member : files) {
      const std::string expected = Capture("bsdtar -xOf " + Quote(Sample(name)) + " " + Quote(member) + " 2>/dev/null");
      EXPECT_EQ(Slurp(dir.path / member), expected) << member;
    }
    EXPECT_GT(o.calls.bytes, 0u);
  }
}

// The peer reads one file at a time: volume sets are checked against the sizes and CRCs their headers
// declare (the last part of a split member carries the whole member's CRC).
TEST(RarLib, VolumeSetsExtractWhole) {
  QV_REQUIRE_SAMPLES();
  for (const char* name : {"rar5_multiarchive.part01.rar", "rar5_multiarchive_solid.part01.rar",
                           "rar_multivolume_multiple_files.part1.rar", "rar_multivolume_single_file.part1.rar",
                           "rar_multivolume_uncompressed_files.part01.rar"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    Opened o(Sample(name), kRarOmExtract);
    ASSERT_TRUE(o.Open()) << o.data.openResult;
    EXPECT_NE(o.data.flags & kRarArcVolume, 0u);
    // The notices are there before any header is read, because opening already goes through the
    // following volumes.
    EXPECT_GT(o.calls.volumeNotes, 0);
    QvRarHeaderDataEx hd;
    int n = 0;
    int r;
    while ((r = RARReadHeaderEx(o.h, hd)) == kErarSuccess) {
      if ((hd.flags & kRarFileDirectory) != 0 || hd.symlink) {
        RARProcessFile(o.h, kRarSkip, "");
        continue;
      }
      // Numbered names keep the targets flat, so no folders are needed and equal member names
      // cannot collide.
      const fs::path out = dir.path / ("f" + std::to_string(n++));
      ASSERT_EQ(RARProcessFile(o.h, kRarExtract, out.string()), kErarSuccess) << Utf8(hd.fileName);
      const std::string body = Slurp(out);
      // The size comes in two halves of 32 bits: a high half of 1 and a low half of 5 make
      // 4,294,967,301 bytes. The cast must come before the shift to have room for it.
      EXPECT_EQ(body.size(), (static_cast<uint64_t>(hd.unpSizeHigh) << 32) | hd.unpSize);
      EXPECT_EQ(QvLib::QvCrc32Update(0, body.data(), body.size()), hd.fileCrc) << Utf8(hd.fileName);
    }
    EXPECT_EQ(r, kErarEndArchive);
    EXPECT_GT(n, 0);
  }
}

// The first group hides even the headers: such an archive opens, but reading its first header is
// refused. In the second group the headers can be read and the members are refused one by one.
TEST(RarLib, EncryptedArchivesAreRefused) {
  QV_REQUIRE_SAMPLES();
  for (const char* name : {"rar_encryption_header.rar", "rar4_encrypted_filenames.rar",
                           "rar5_encrypted_filenames.rar", "rar4_solid_encrypted_filenames.rar"}) {
    SCOPED_TRACE(name);
    Opened o(Sample(name), kRarOmList);
    ASSERT_TRUE(o.Open()) << o.data.openResult;
    EXPECT_NE(o.data.flags & kRarArcEncryptedHeaders, 0u);
    QvRarHeaderDataEx hd;
    EXPECT_EQ(RARReadHeaderEx(o.h, hd), kErarEncryptionUnsupported);
    EXPECT_EQ(o.calls.passwordAsks, 0);  // no prompt for a password that could not be used
  }
  EXPECT_NE(std::string(RAREncryptionUnsupportedText()).find("encrypted"), std::string::npos);
  for (const char* name : {"rar4_encrypted.rar", "rar5_encrypted.rar", "rar_encryption_data.rar",
                           "rar4_solid_encrypted.rar", "rar5_solid_encrypted.rar", "rar_encryption_partially.rar"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    Opened o(Sample(name), kRarOmExtract);
    ASSERT_TRUE(o.Open()) << o.data.openResult;
    QvRarHeaderDataEx hd;
    int refused = 0;
    int index = 0;
    int r;
    // A refused member does not end the loop, since the headers after it can often still be read.
    while ((r = RARReadHeaderEx(o.h, hd)) == kErarSuccess) {
      const fs::path target = dir.path / ("m" + std::to_string(index++) + ".out");
      const int p = RARProcessFile(o.h, kRarExtract, target.string());
      if ((hd.flags & kRarFileEncrypted) != 0) {
        EXPECT_EQ(p, kErarEncryptionUnsupported);
        // The refusal has to come before the target is created, or at least leave nothing behind.
        EXPECT_FALSE(fs::exists(target));
        ++refused;
      }
    }
    // An archive may be read to its end or be refused while a header is read; other codes count as
    // failures.
    EXPECT_TRUE(r == kErarEndArchive || r == kErarEncryptionUnsupported) << r;
    // The comparison adds 1 when the refusal came from the header call, so one refusal by either
    // way is enough.
    EXPECT_GT(refused + (r == kErarEncryptionUnsupported), 0);
  }
}

TEST(RarLib, MissingVolumeIsAskedForAndNeverShort) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  fs::create_directories(dir.path / "here");
  fs::create_directories(dir.path / "moved");
  // Links to the samples (nothing copied), one volume put in another folder.
  for (int i = 1; i <= 8; ++i) {
    const std::string n = "rar5_multiarchive.part0" + std::to_string(i) + ".rar";
    // Only the third volume is put in the other folder.
    fs::create_symlink(Sample(n), dir.path / (i == 3 ? "moved" : "here") / n);
  }
  const fs::path first = dir.path / "here" / "rar5_multiarchive.part01.rar";
  {
    Opened o(first, kRarOmList);
    // With no relocate folders the callback cancels, and opening fails already, after a single
    // ask, even for a listing.
    EXPECT_FALSE(o.Open());
    EXPECT_EQ(o.data.openResult, kErarAborted);
    EXPECT_EQ(o.calls.volumeAsks, 1);
  }
  Opened o(first, kRarOmExtract);
  // Set before Open, which asks for the volumes. The order matters little, as the callback takes
  // the first folder that really has the volume.
  o.calls.relocate = {(dir.path / "moved").wstring(), (dir.path / "here").wstring()};
  ASSERT_TRUE(o.Open()) << o.data.openResult;
  EXPECT_EQ(o.calls.volumeAsks, 2);  // the third volume, then the fourth back in the first folder
  // The set has eight volumes, and the first was opened by name, which leaves seven notices.
  EXPECT_EQ(o.calls.volumeNotes, 7);
  QvRarHeaderDataEx hd;
  ASSERT_EQ(RARReadHeaderEx(o.h, hd), kErarSuccess);
  const fs::path out = dir.path / "out.bin";
  ASSERT_EQ(RARProcessFile(o.h, kRarExtract, out.string()), kErarSuccess);
  EXPECT_EQ(fs::file_size(out), (static_cast<uint64_t>(hd.unpSizeHigh) << 32) | hd.unpSize);
}

TEST(RarLib, TruncatedVolumeSetIsAnError) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  // A set whose last volumes are gone and whose first volume is cut short: the member cannot be whole.
  const std::string body = Slurp(Sample("rar5_multiarchive.part01.rar"));
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before it is opened below.
  std::ofstream(dir.path / "cut.part01.rar", std::ios::binary) << body.substr(0, body.size() - 1000);
  Opened o(dir.path / "cut.part01.rar", kRarOmExtract);
  // The damage may show at opening, at the header or at extraction, so the test accepts an error
  // at each of the three and goes on only while there was none. The relocate list is empty, so a
  // missing volume is cancelled.
  if (!o.Open()) {
    EXPECT_NE(o.data.openResult, kErarSuccess);
    return;
  }
  QvRarHeaderDataEx hd;
  if (RARReadHeaderEx(o.h, hd) != kErarSuccess) return;
  const fs::path out = dir.path / "out.bin";
  EXPECT_NE(RARProcessFile(o.h, kRarExtract, out.string()), kErarSuccess);
  EXPECT_FALSE(fs::exists(out));  // broken files are not kept unless asked
}

TEST(RarLib, KeepBrokenKeepsThePartialFile) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  std::string body = Slurp(Sample("rar5_stored.rar"));
  const size_t at = body.find("hello");
  ASSERT_NE(at, std::string::npos);
  body.erase(at + 10, 10);  // cut the stored data short
  std::ofstream(dir.path / "short.rar", std::ios::binary) << body;
  for (int keep : {0, 1}) {
    Opened o(dir.path / "short.rar", kRarOmExtract);
    if (!o.Open()) continue;
    // The option is set on the open handle, so each round opens the archive anew and sets it
    // before the member is processed.
    RARSetKeepBrokenOption(o.h, keep);
    QvRarHeaderDataEx hd;
    if (RARReadHeaderEx(o.h, hd) != kErarSuccess) continue;
    const fs::path out = dir.path / ("k" + std::to_string(keep));
    EXPECT_NE(RARProcessFile(o.h, kRarExtract, out.string()), kErarSuccess);
    // Extraction fails in both rounds; the option decides only whether the file is left.
    EXPECT_EQ(fs::exists(out), keep == 1);
  }
}

TEST(RarLib, DamagedSamplesEndWithErrors) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  const fs::path target = dir.path / "inner";
  fs::create_directories(target);
  // Collects the error codes met at opening, header reading and processing. A single sample may
  // fail in its own way, and only the whole set is judged at the end.
  std::set<int> seen;
  for (const auto& e : fs::directory_iterator(Samples())) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || e.file_size() > (8u << 20) || name.find("multivolume.part") != std::string::npos)
      continue;
    SCOPED_TRACE(name);
    // With the variable set, the name is printed before the sample is opened, so after a crash the
    // last line tells which one it was.
    if (std::getenv("QV_RAR_TRACE")) std::fprintf(stderr, "sample %s\n", name.c_str());
    Opened o(e.path(), kRarOmExtract);
    if (!o.Open()) {
      seen.insert(o.data.openResult);
      continue;
    }
    QvRarHeaderDataEx hd;
    int r;
    int n = 0;
    // The limit on n ends the loop even if a damaged archive kept yielding headers.
    while ((r = RARReadHeaderEx(o.h, hd)) == kErarSuccess && n < 100000) {
      std::string member = Utf8(hd.fileName);
      // Plain names only here: the archive class makes the real target names.
      for (auto& c : member)
        if (c == '/' || c == '\\') c = '_';
      // A member ../a has become .._a by now, still holds two dots and is renamed to x with its
      // number, such as x0. An empty name would make the target folder itself the output path.
      if (member.find("..") != std::string::npos || member.empty()) member = "x" + std::to_string(n);
      const fs::path out = target / member;
      // Links are only tested, so none is created in the target folder that a later member could
      // be written through.
      const int p = RARProcessFile(o.h, hd.symlink ? kRarTest : kRarExtract, out.string());
      // An error in one member is noted and the loop tries the next header.
      if (p != kErarSuccess) seen.insert(p);
      ++n;
    }
    if (r != kErarEndArchive) seen.insert(r);
  }
  // Only the target folder exists beside nothing else.
  for (const auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path(), target);
  // At least one of the two codes for damage must have turned up, so a run in which every sample
  // was read whole does not pass.
  EXPECT_TRUE(seen.count(kErarBadData) || seen.count(kErarBadArchive));
}
