// Encrypting the members of an existing archive: with traditional encryption, AES-128 and AES-256 the
// result passes 7z t -p and bsdtar --passphrase with the same data; members encrypted with another
// password are copied byte for byte and counted; folders and members already encrypted as asked are
// copied without being counted; nothing to encrypt leaves the archive file alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Edit/QvZipEncryptExisting.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

struct Outcome {
  bool ok = false;
  QvLib::QvErrorInfo err;
  long long encrypted = -1, notEncrypted = -1;
};

// Just one password is set, with no separate present one, so tests that encrypt an archive twice
// keep the same password throughout.
Outcome Encrypt(zipt::Loaded& l, const char* password, QvEncryptionMethodOption method) {
  QvArcEncryptOptions o(l.zip.SupportInfo());
  o.SetPassword(QvLib::QvString(password));
  o.SetEncryptionMethod(method);
  QvArcEncryptResults r(l.zip.SupportInfo());
  Outcome out;
  out.ok = ZipEncryptArchiveWithResults(l.zip, o, r, out.err);
  out.encrypted = r.NumberEncrypted();
  out.notEncrypted = r.NumberNotEncrypted();
  return out;
}

// Every file bsdtar extracts with the passphrase, as "name sha1" lines like edit::Contents.
std::string BsdtarContents(const std::string& zip, const std::string& dir, const char* password) {
  // Names and order come from the archive's directory, which stays readable without the password,
  // while the hashes come from the extracted files. A folder hashes as empty bytes, so the lines
  // can be compared with edit::Contents of the unencrypted archive.
  std::string out;
  std::filesystem::create_directory(dir);
  // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
  // value.
  EXPECT_EQ(zipw::Sh("bsdtar -x -C " + Quote(dir) + " --passphrase " + Quote(password) + " -f " + Quote(zip), &out), 0)
      << out;
  return edit::PyOut(
      "import sys,zipfile,hashlib,os\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "  p=os.path.join(sys.argv[2],i.filename)\n"
      "  print(i.filename, hashlib.sha1(b'' if i.is_dir() else open(p,'rb').read()).hexdigest())\n",
      Quote(zip) + " " + Quote(dir));
}

}  // namespace

// Six runs: three methods, each on a plain and a streamed archive. The contents are recorded
// before encryption and compared with what an independent tool extracts afterwards.
TEST(EditEncrypt, PeersReadEveryMethod) {
  for (QvEncryptionMethodOption method : {kQvEncOptZip20, kQvEncOptAes128, kQvEncOptAes256}) {
    for (bool streamed : {false, true}) {
      zipt::TempDir dir;
      std::string zip = dir / "p.zip";
      edit::MakeArchive(zip, streamed);
      std::string before = edit::Contents(zip);
      zipt::Loaded l(zip);
      ASSERT_TRUE(l.Load());
      Outcome r = Encrypt(l, "s3cret", method);
      ASSERT_TRUE(r.ok) << r.err.id;
      EXPECT_EQ(r.encrypted, 4);  // the folder stays as it is
      EXPECT_EQ(r.notEncrypted, 0);
      std::string out;
      // External readers are used where they are installed; our own extractor below tests the
      // result in every run.
      if (zipw::Have("7z")) {
        EXPECT_EQ(zipw::Sh("7z t -ps3cret " + Quote(zip), &out), 0) << method << out;
        // The wrong password has to fail, otherwise an archive left unencrypted would pass the
        // test above.
        EXPECT_NE(zipw::Sh("7z t -pwrong " + Quote(zip), &out), 0) << method;
      }
      if (zipw::Have("bsdtar")) {
        EXPECT_EQ(BsdtarContents(zip, dir / "x", "s3cret"), before) << method;
      }
      // Limited to the traditional method, because Info-ZIP's unzip does not read AES members.
      if (method == kQvEncOptZip20) {
        EXPECT_EQ(zipw::Sh("unzip -t -P s3cret " + Quote(zip), &out), 0) << out;
      }
      ASSERT_TRUE(l.zip.IsLoaded());
      // Our own reader tests the result with the password too.
      QvExtractSettings t;
      t.testing = true;
      t.password = QvLib::QvString("s3cret");
      QvExtractor test(l.zip, t);
      QvLib::QvErrorInfo terr;
      EXPECT_TRUE(test.Run(terr)) << method << " " << terr.id;
      // Member 0 is the folder, which has no data to encrypt, and member 1 is a file. The flags
      // are read from the reloaded archive.
      EXPECT_TRUE(l.zip.Entry(1)->IsEncrypted());
      EXPECT_FALSE(l.zip.Entry(0)->IsEncrypted());
      EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"p.zip", "x"}));
    }
  }
}

// The added member has the password "other", so the test extraction with "mine" fails for it and
// it goes through unchanged, while the four plain files are encrypted.
TEST(EditEncrypt, OtherPasswordMembersAreCopiedAndCounted) {
  zipt::TempDir dir;
  std::string zip = dir / "o.zip";
  edit::MakeArchive(zip);
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && printf 'locked away %.0s' $(seq 1 100) > locked.txt && "
                     "zip -qP other o.zip locked.txt"),
            0);
  std::string bytes = zipw::ReadAll(zip);
  size_t at = bytes.find("PK\x03\x04\x14\x00\x01\x00");
  ASSERT_NE(at, std::string::npos);
  std::string lockedMember = bytes.substr(at, 30 + zipw::Le16(bytes, at + 26) + zipw::Le16(bytes, at + 28) +
                                                   zipw::Le32(bytes, at + 18));
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  Outcome r = Encrypt(l, "mine", kQvEncOptAes256);
  ASSERT_TRUE(r.ok) << r.err.id;
  EXPECT_EQ(r.encrypted, 4);
  EXPECT_EQ(r.notEncrypted, 1);
  EXPECT_NE(zipw::ReadAll(zip).find(lockedMember), std::string::npos);
  std::string out;
  if (zipw::Have("7z")) {
    // locked.txt is left out here because "mine" does not open it. The next command shows that its
    // former password still does.
    EXPECT_EQ(zipw::Sh("7z t -pmine " + Quote(zip) + " -x!locked.txt", &out), 0) << out;
    EXPECT_EQ(zipw::Sh("7z t -pother " + Quote(zip) + " locked.txt", &out), 0) << out;
  }
}

TEST(EditEncrypt, NothingToDoLeavesTheFileAlone) {
  zipt::TempDir dir;
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && mkdir -p a/b && printf 'x' > t.txt && zip -qr d.zip a && "
                     "zip -qP same e.zip t.txt"),
            0);
  for (const char* name : {"d.zip", "e.zip"}) {
    std::string zip = dir / name;
    std::string bytes = zipw::ReadAll(zip);
    struct stat before {};
    ASSERT_EQ(stat(zip.c_str(), &before), 0);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    Outcome r = Encrypt(l, "same", kQvEncOptZip20);
    ASSERT_TRUE(r.ok) << r.err.id;
    EXPECT_EQ(r.encrypted, 0) << name;
    // Zero and not one: a member that already is as requested is no failure, so it doesn't count
    // as not encrypted.
    EXPECT_EQ(r.notEncrypted, 0) << name;
    struct stat after {};
    ASSERT_EQ(stat(zip.c_str(), &after), 0);
    // The inode shows that the file was not replaced, which equal bytes alone could not.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
  }
  // The listing covers the source files and both archives, so a temporary left by either run would
  // show up.
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"a", "d.zip", "e.zip", "t.txt"}));
}

// The password stays "first" in all three calls and just the method changes, so every member has
// to be decrypted before it is encrypted again.
TEST(EditEncrypt, ReEncryptsWithANewPasswordAndMethod) {
  zipt::TempDir dir;
  std::string zip = dir / "r.zip";
  edit::MakeArchive(zip);
  std::string before = edit::Contents(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  ASSERT_TRUE(Encrypt(l, "first", kQvEncOptAes256).ok);
  // AES-256 to AES-128 under the same password, then to traditional encryption.
  Outcome r = Encrypt(l, "first", kQvEncOptAes128);
  ASSERT_TRUE(r.ok) << r.err.id;
  // All four files count again: the right password with another method is not "already encrypted
  // as asked".
  EXPECT_EQ(r.encrypted, 4);
  std::string out;
  if (zipw::Have("7z")) {
    EXPECT_EQ(zipw::Sh("7z t -pfirst " + Quote(zip), &out), 0) << out;
  }
  r = Encrypt(l, "first", kQvEncOptZip20);
  ASSERT_TRUE(r.ok) << r.err.id;
  // readme.txt is below 20 bytes and so AE-2, which stores no CRC-32: the traditional header's check
  // byte takes the CRC-32 decoded from its data.
  EXPECT_EQ(r.encrypted, 4);
  EXPECT_EQ(r.notEncrypted, 0);
  EXPECT_EQ(zipw::Sh("unzip -t -P first " + Quote(zip), &out), 0) << out;
  if (zipw::Have("bsdtar")) {
    // Compared with the contents from before the first encryption, so damage from any of the three
    // passes would show.
    EXPECT_EQ(BsdtarContents(zip, dir / "x", "first"), before);
  }
}

TEST(EditEncrypt, RefusedRequests) {
  zipt::TempDir dir;
  std::string zip = dir / "f.zip";
  edit::MakeArchive(zip);
  std::string bytes = zipw::ReadAll(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  // An empty password is refused with code 254 before anything is written: the bytes stay equal
  // and no temporary appears.
  Outcome r = Encrypt(l, "", kQvEncOptZip20);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err.id, 254);
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"f.zip"}));
}

// Each command packs the same small tree with another writer, so that local headers of different
// forms pass through the rewrite. One file is repetitive and one random, which gives data that
// compresses well and data that hardly shrinks.
TEST(EditEncrypt, ArchivesOfOtherWriters) {
  const std::vector<std::string> makers = edit::OtherWriters("d");
  for (const std::string& make : makers) {
    for (QvEncryptionMethodOption method : {kQvEncOptZip20, kQvEncOptAes256}) {
      zipt::TempDir dir;
      std::string out;
      ASSERT_TRUE(edit::ShIn(dir.Path(), "mkdir -p d/e && printf 'a %.0s' $(seq 1 500) > d/a.txt && "
                                         "head -c 3000 /dev/urandom > d/e/r.bin && " + make));
      std::string zip = dir / "w.zip";
      std::string before = edit::Contents(zip);
      zipt::Loaded l(zip);
      ASSERT_TRUE(l.Load()) << make;
      Outcome r = Encrypt(l, "pw", method);
      ASSERT_TRUE(r.ok) << make << " " << r.err.id;
      // The two files are counted, and folder entries are not, so the number holds whether or not
      // the writer stored any.
      EXPECT_EQ(r.encrypted, 2) << make;
      if (zipw::Have("7z")) {
        EXPECT_EQ(zipw::Sh("7z t -ppw " + Quote(zip), &out), 0) << make << out;
      }
      if (zipw::Have("bsdtar")) {
        EXPECT_EQ(BsdtarContents(zip, dir / "x", "pw"), before) << make;
      }
    }
  }
}

// Finds the exact limit with three equal archives: the first run measures the size of the result,
// the second is allowed exactly that size and the third one byte less.
TEST(EditEncrypt, NewFileLargerThanAZipFileMayBeIsRefused) {
  zipt::TempDir dir;
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) edit::MakeArchive(dir / name);
  std::string bytes = zipw::ReadAll(dir / "c.zip");
  // The QvZipFile here merely supplies the support info; no archive of that name is created or
  // loaded.
  QvArcEncryptOptions o(QvZipFile(QvLib::FidString("x.zip")).SupportInfo());
  o.SetPassword(QvLib::QvString("size"));
  o.SetEncryptionMethod(kQvEncOptZip20);
  // Traditional encryption adds 12 bytes a member: the size of the result does not depend on the run.
  int64_t size = 0;
  {
    zipt::Loaded l(dir / "a.zip");
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    // No results object is passed, which Run accepts.
    ASSERT_TRUE(QvZipEncryptFiles(l.zip).Run(o, nullptr, err)) << err.id;
    size = static_cast<int64_t>(zipw::ReadAll(dir / "a.zip").size());
  }
  {
    zipt::Loaded l(dir / "b.zip");
    ASSERT_TRUE(l.Load());
    QvZipEncryptFiles run(l.zip);
    // The limit is inclusive: a result of exactly this size must succeed, without message 452.
    run.SetMaxArchiveSize(size);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(run.Run(o, nullptr, err)) << err.id;
    EXPECT_FALSE(l.cb.Saw(452));
  }
  zipt::Loaded l(dir / "c.zip");
  ASSERT_TRUE(l.Load());
  QvZipEncryptFiles run(l.zip);
  // One byte below the known size, so the run must stop with the size error.
  run.SetMaxArchiveSize(size - 1);
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(run.Run(o, nullptr, err));
  EXPECT_EQ(err.id, 231);
  EXPECT_EQ(err.level, QvLib::kQvLevelFatal);
  EXPECT_TRUE(l.cb.Saw(452));
  // The archive is untouched and the temporary is gone.
  EXPECT_EQ(zipw::ReadAll(dir / "c.zip"), bytes);
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"a.zip", "b.zip", "c.zip"}));
  std::string out;
  EXPECT_EQ(zipw::Sh("unzip -t " + Quote(dir / "c.zip"), &out), 0) << out;
}

// MP3 and JPEG members are decoded, checked and encrypted like any other, and come back with the password.
TEST(EditEncrypt, RecompressedMembersAreTestedAndEncrypted) {
  zipt::TempDir dir;
  const std::string src = dir / "src";
  std::filesystem::create_directories(src);
  // The seed makes the picture the same in every run. The mask keeps each sample in a byte: at x =
  // 63, y = 47 with the random part at 25, the sum 638 becomes 126. The sound is 20000 stereo
  // frames of 16 bits, and its amplitudes of 6000 and 4000 fit that range.
  const std::string script =
      "import sys, wave, struct, math, random\n"
      "random.seed(4)\n"
      "open(sys.argv[1] + '/i.ppm', 'wb').write(b'P6 64 48 255\\n' + bytes((x * 6 + y * 5 + random.randint(0, 25)) & 255"
      " for y in range(48) for x in range(64) for c in range(3)))\n"
      "w = wave.open(sys.argv[1] + '/s.wav', 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)\n"
      "w.writeframes(b''.join(struct.pack('<hh', int(6000 * math.sin(i / 7)), int(4000 * math.sin(i / 19)))"
      " for i in range(20000)))\n";
  std::string out;
  const std::string d = Quote(dir.Path());
  // The raw picture and sound stay outside src, which receives just the encoded files. cjpeg and
  // lame must be installed, as the test stops here if either fails.
  ASSERT_EQ(zipw::Sh("python3 -c " + Quote(script) + " " + d + " && cjpeg " + d + "/i.ppm > " + Quote(src + "/photo.jpg") +
                         " && lame --quiet " + d + "/s.wav " + Quote(src + "/song.mp3"),
                     &out),
            0)
      << out;
  const std::string zip = dir / "m.zip";
  {
    // The archive is built by our own writer in an inner scope, so that object is gone before the
    // finished file is loaded anew.
    zipt::Loaded w(zip);
    QvArcAddOptions o(w.zip.SupportInfo());
    for (const char* name : {"photo.jpg", "song.mp3"}) {
      QvArcFilespec s;
      s.fullPath = QvLib::FidString((src + "/" + name).c_str());
      s.basePath = QvLib::FidString(src.c_str());
      s.storePathOption = QvStorePathOption(5);
      o.AddIncludeFilespec(s);
    }
    o.SetCompressionMethod(kQvCompBest);
    o.SetCompressionLevel(0);
    ASSERT_TRUE(w.zip.AddFiles(o, w.err)) << w.err.id;
  }
  // Makes sure the special methods were really used: 94 is MP3 and 96 is JPEG in the Zip format.
  // Otherwise the test could pass with ordinary compression. Python takes the numbers from the
  // directory and needs no decoder, and sorting makes the member order irrelevant.
  EXPECT_NE(edit::PyOut("import sys, zipfile\nprint(sorted(i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist()))\n",
                        Quote(zip))
                .find("[94, 96]"),
            std::string::npos);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  Outcome r = Encrypt(l, "s3cret", kQvEncOptAes256);
  ASSERT_TRUE(r.ok) << r.err.id;
  // Both members can only be counted if the test extraction before encryption was able to decode
  // them.
  EXPECT_EQ(r.encrypted, 2);
  QvExtractSettings x;
  x.targetFolder = dir / "x";
  x.password = QvLib::QvString("s3cret");
  QvExtractor run(l.zip, x);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(run.Run(err)) << err.id;
  EXPECT_TRUE(l.zip.Entry(0)->IsEncrypted());
  // The extracted files must equal the encoder output byte for byte, which checks decryption and
  // decoding together.
  EXPECT_EQ(zipw::ReadAll(dir / "x/photo.jpg"), zipw::ReadAll(src + "/photo.jpg"));
  EXPECT_EQ(zipw::ReadAll(dir / "x/song.mp3"), zipw::ReadAll(src + "/song.mp3"));
}
