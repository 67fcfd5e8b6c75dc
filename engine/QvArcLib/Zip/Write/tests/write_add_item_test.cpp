// Members written through QvAddItem into a span output, finished with the central directory, and
// checked by the peers that read them (python's zipfile, unzip -t, 7z t, bsdtar extract) for every
// method and cipher the add path writes; the store decision of the best method, folders, links and
// empty files, files that change size while they are added, Zip64 at exactly the classic limits,
// a corked pipe stopped before its turn, and a write failure in the middle of a member.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Write/QvAddItem.h"
#include "QvArcLib/Zip/Write/QvRecompressCheck.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "QvLib/QvProgress.h"
#include "WriteTestSupport.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

namespace fs = std::filesystem;

// The text is the same on every run, and a shorter result is always a prefix of a longer one.
// Tests rely on both: they call Text again for the expected bytes, and the size-change test takes
// the tail of a longer text to append. Zero gives an empty string.
std::string Text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "member " + std::to_string(i % 313) + " of the add item test, line\n";
  s.resize(n);
  return s;
}

// One archive written member by member through add items, the way the sequence drives them.
class Writer {
 public:
  // partSize counts only for a split output; otherwise 0 is passed whatever the caller gave. The
  // default of 1 << 30 is far above what these tests write, so a split writer without its own size
  // stays on one part.
  explicit Writer(const std::string& zipPath, bool split = false, int64_t partSize = 1 << 30)
      : archive_(QvLib::FidString(zipPath.c_str())),
        options_(archive_.SupportInfo()),
        output_(std::make_shared<QvSpanOutput>()),
        path_(zipPath),
        split_(split) {
    // The archive holds a plain pointer to cb, so every path that ends the Writer has to detach
    // it; the destructor does that first.
    archive_.SetCallbacks(&cb);
    output_->OpenSpanned(QvLib::FidString(zipPath.c_str()), 1, false, false, split, split ? partSize : 0);
    // A split output begins with this signature, so the first member's local header does not start
    // at offset 0 there, as it does in an ordinary archive.
    if (split) ZipPutSig(*output_, kZipSigDescriptor);
  }
  // Runs after Finish as well as in tests that never call it, such as the stopped pipe and the
  // write failure. The result of the close is therefore ignored here, while Finish checks it.
  ~Writer() {
    archive_.SetCallbacks(nullptr);
    output_->CloseSpanned(nullptr, false);
  }

  QvArcAddOptions& Options() { return options_; }
  // Both Add and Finish hand these limits on, so a test that lowers them has to do it before its
  // first Add and leave them alone afterwards.
  QvZip64Settings zip64;
  zipt::RecordingCallback cb;

  // Adds one file; answers the error code (0 when the member was written). between runs after
  // Preliminary (the moment a file may change under the item).
  int Add(const std::string& stored, const std::string& source, const std::function<void()>& between = {},
          QvAddItem* custom = nullptr) {
    // Each call makes a fresh entry, which joins members_ only after CleanUp has succeeded. A
    // failed member is dropped with its entry and never reaches the central directory.
    auto entry = std::make_unique<QvZipEntry>();
    entry->name = QvLib::FidString(stored.c_str());
    entry->externalPath = QvLib::FidString(source.c_str());
    std::unique_ptr<QvAddItem> own;
    QvAddItem* item = custom;
    // A custom item stays the caller's property and must live through the call. The default item
    // gets no owner (its last argument is null), so the duplicate test has to bring items of its
    // own.
    if (item == nullptr) {
      own = std::make_unique<QvAddItem>(&archive_, progress_, QvLib::FidString(path_.c_str()), nullptr, nullptr,
                                        nullptr);
      item = own.get();
    }
    item->SetOutput(output_);
    item->SetProcessorCount(4);
    // The third flag marks a replacement, which changes the status line from adding to updating.
    // The fifth goes with the last number, a method to keep on a replacement; 256 is passed where
    // none is kept.
    item->SetContext(entry.get(), zip64, options_, false, split_, false, !split_, false, 256);
    int code = 0;
    try {
      // The stages must run in this order. between sits after Preliminary has looked at the source
      // and before Prepare starts reading it, so a change made there meets an item that already
      // knows the old size.
      item->Preliminary();
      if (between) between();
      item->Prepare();
      bool again;
      // Process can ask for another round by setting again. The flag is cleared before each call,
      // so an old true cannot keep the loop going, and the status line is written anew for every
      // round.
      do {
        item->WriteStatusLine();
        again = false;
        item->Process(again);
      } while (again);
      item->CleanUp();
      members_.push_back(std::move(entry));
    } catch (const QvLib::QvError& e) {
      // Only QvError is turned into a return code; any other exception leaves Add and fails the
      // test. CleanUp is needed here too, since the error may have come between the stages.
      code = e.GetID();
      item->CleanUp();
    }
    // The queues are emptied on success and on failure alike, the item's first and then the
    // archive's, so a caller can look through the recorded messages as soon as Add returns.
    item->ProcessMessageQueue();
    archive_.ProcessMessageQueues();
    return code;
  }

  // Lists the members in the order they were added. The ASSERT macros return only from Finish, not
  // from the test that called it, so a test runs on after a failure here.
  void Finish() {
    std::vector<QvZipEntry*> list;
    for (auto& m : members_) list.push_back(m.get());
    // The touch time in force now goes with the whole directory, including members added before it
    // was set. A null pointer means that none was chosen.
    const QvLib::QvTimeStamp touch = options_.TouchTime();
    ZipWriteTheCentralAndEndHeaders(*output_, list, touch.IsSet() ? &touch : nullptr, zip64, "", false);
    ASSERT_TRUE(output_->FlushSpanned(kSpanData));
    ASSERT_EQ(output_->CloseSpanned(nullptr, false), 0);
  }
  QvSpanOutput& Output() { return *output_; }
  QvZipFile& Archive() { return archive_; }
  QvLib::QvThreadedProgress& Progress() { return progress_; }
  std::shared_ptr<QvSpanOutput> SharedOutput() { return output_; }
  const std::vector<std::unique_ptr<QvZipEntry>>& Members() const { return members_; }

 private:
  // Must stay declared before options_: members are built in declaration order, and options_ is
  // made from this object's SupportInfo.
  QvZipFile archive_;
  QvArcAddOptions options_;
  std::shared_ptr<QvSpanOutput> output_;
  QvLib::QvThreadedProgress progress_;
  std::string path_;
  bool split_;
  // Held by pointer so that entries keep their address while the vector grows; the duplicate
  // bookkeeping stores raw pointers to them across several adds.
  std::vector<std::unique_ptr<QvZipEntry>> members_;
};

// python's view of the archive: testzip, then each member as "name method size crc flags".
std::string PyCheck(const std::string& zip, const std::string& pw = "") {
  std::string out;
  // testzip returns the name of the first bad member, or None, and does not raise for a wrong
  // checksum. Exit code 0 alone is therefore no proof, and callers must also look for "bad None".
  // The empty password argument is turned into None by the script.
  int rc = Sh("python3 -c " +
                  Quote("import sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1])\n"
                        "pw=sys.argv[2].encode() or None\n"
                        "if pw: z.setpassword(pw)\n"
                        "bad=z.testzip()\n"
                        "print('bad',bad)\n"
                        "for i in z.infolist(): print(i.filename,i.compress_type,i.file_size,i.CRC,i.flag_bits)\n") +
                  " " + Quote(zip) + " " + Quote(pw),
              &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

// The same files as the source tree after extracting with a tool.
void ExpectSameTree(const std::string& tree, const std::string& extracted, const std::string& tool) {
  // The comparison goes both ways, so a file missing from the extracted tree and an extra one both
  // fail. Contents are compared, times are not.
  std::string out;
  EXPECT_EQ(Sh("diff -r " + Quote(tree) + " " + Quote(extracted), &out), 0) << tool << ": " << out;
}

// Holds the two folders on disk but lists only the four files. Tests add "a/" and "a/sub/" by hand
// first, which puts text.txt at member 2, random.bin at 3, small.txt at 4 and empty.txt at 5.
struct Tree {
  zipw::TempDir dir;
  std::string root;
  std::vector<std::pair<std::string, std::string>> files;  // stored name, source path

  Tree() {
    root = dir / "src";
    fs::create_directories(root + "/a/sub");
    // The four contents take different paths: 300000 bytes are above the 128 KiB where Deflate
    // input is shared among threads, random bytes hardly shrink, 4 bytes fall under the 20-byte
    // AES rule, and the empty file is stored.
    Put("a/text.txt", Text(300000));
    Put("a/random.bin", zipw::RandomBytes(70000, 7));
    Put("a/sub/small.txt", "tiny");
    Put("a/empty.txt", "");
  }
  // The order of the Put calls is the order in which tests add the members, and the checks by
  // position depend on it.
  void Put(const std::string& name, const std::string& bytes) {
    zipw::WriteAll(root + "/" + name, bytes);
    files.push_back({name, root + "/" + name});
  }
};

// zipMethod is the number expected in the headers. A peer whose flag is false is not run at all
// for that row, so a false flag says nothing about how the peer would fail.
struct MethodCase {
  const char* label;
  QvCompressionMethodOption option;
  int level;
  int zipMethod;
  bool python, unzip, sevenZip, bsdtar;
};

// One row per method: what the option writes and which peers read that method.
const MethodCase kMethods[] = {
    {"stored", kQvCompStore, 0, 0, true, true, true, true},
    {"deflate1", kQvCompDeflate, 1, 8, true, true, true, true},
    {"deflate6", kQvCompDeflate, 6, 8, true, true, true, true},
    {"deflate9", kQvCompDeflate, 9, 8, true, true, true, true},
    {"deflate64", kQvCompDeflate64, 9, 9, false, true, true, false},
    {"bzip2", kQvCompBzip2, 9, 12, true, true, true, true},
    {"lzma", kQvCompLzma, 6, 14, true, false, true, true},
    {"ppmd", kQvCompPpmd, 6, 98, false, false, true, false},
    {"xz", kQvCompXz, 6, 95, false, false, true, true},
    {"zstd", kQvCompZstd, 3, 93, false, false, false, true},
};

// Reads only the label and the four peer flags of the row; option, level and zipMethod play no
// part. Both extraction folders lie beside t.root, not in it, so they cannot disturb the tree
// comparison.
void CheckWithPeers(const Tree& t, const std::string& zip, const MethodCase& c, const std::string& pw) {
  if (c.python) {
    std::string out = PyCheck(zip, pw);
    EXPECT_NE(out.find("bad None"), std::string::npos) << c.label << out;
  }
  if (c.unzip) {
    std::string out;
    // An empty password leaves out the password switch for unzip, and further down for bsdtar,
    // while 7z is given its switch in either case.
    EXPECT_EQ(Sh("unzip -t " + (pw.empty() ? std::string() : "-P " + Quote(pw) + " ") + Quote(zip), &out), 0)
        << c.label << out;
  }
  if (c.sevenZip) {
    std::string out;
    EXPECT_EQ(Sh("7z t -p" + Quote(pw) + " " + Quote(zip), &out), 0) << c.label << out;
    const std::string x = t.dir / (std::string("x7-") + c.label);
    EXPECT_EQ(Sh("7z x -y -p" + Quote(pw) + " -o" + Quote(x) + " " + Quote(zip), &out), 0) << out;
    ExpectSameTree(t.root, x, std::string("7z ") + c.label);
  }
  if (c.bsdtar) {
    const std::string x = t.dir / (std::string("xb-") + c.label);
    // bsdtar changes into the folder named after -C and needs it to exist, whereas 7z creates its
    // own output folder.
    fs::create_directories(x);
    std::string out;
    EXPECT_EQ(Sh("bsdtar -xf " + Quote(zip) + (pw.empty() ? std::string() : " --passphrase " + Quote(pw)) + " -C " +
                     Quote(x),
                 &out),
              0)
        << c.label << out;
    ExpectSameTree(t.root, x, std::string("bsdtar ") + c.label);
  }
}

// The newline in front keeps a name from matching the end of a longer one, and works for the first
// member too because the "bad" line precedes it. In "bad None\nnoise.dat 0 100000" the match is at
// 8; adding 9 for the name and 2 for the newline and space gives 19, where the "0" stands. An
// absent name gives -1, which is no method number.
int MethodOf(const std::string& py, const std::string& name) {
  size_t at = py.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  // stoi stops at the space after the number, so the rest of the output need not be cut off.
  return std::stoi(py.substr(at + name.size() + 2));
}

}  // namespace

// Every row gets a new Tree, so the archive and the extracted folders of one method cannot hide a
// failure of the next.
TEST(AddItem, EveryMethodIsReadByItsPeers) {
  for (const MethodCase& c : kMethods) {
    Tree t;
    const std::string zip = t.dir / "out.zip";
    {
      // The inner scope ends the Writer before another program opens the file.
      Writer w(zip);
      w.Options().SetCompressionMethod(c.option);
      w.Options().SetCompressionLevel(c.level);
      EXPECT_EQ(w.Add("a/", t.root + "/a/"), 0);
      EXPECT_EQ(w.Add("a/sub/", t.root + "/a/sub/"), 0);
      for (auto& f : t.files) EXPECT_EQ(w.Add(f.first, f.second), 0) << c.label << " " << f.first;
      w.Finish();
      // The text member carries the method asked for (empty files and folders are stored).
      EXPECT_EQ(w.Members()[2]->EffectiveMethod(), static_cast<uint32_t>(c.zipMethod)) << c.label;
      // Member 5 is the empty file, which keeps method 0 even in the rows that ask for bzip2, LZMA
      // or another method.
      EXPECT_EQ(w.Members()[5]->EffectiveMethod(), 0u);
    }
    CheckWithPeers(t, zip, c, "");
  }
}

TEST(AddItem, EncryptedMembersOpenWithThePassword) {
  // There is no field for 7z, because it reads every combination in the table; the flag is set to
  // true when the row is turned into a MethodCase.
  struct Cipher {
    const char* label;
    QvEncryptionMethodOption option;
    QvCompressionMethodOption method;
    bool python, unzip, bsdtar;
  };
  const Cipher ciphers[] = {
      {"zip20-stored", kQvEncOptZip20, kQvCompStore, true, true, true},
      {"zip20-deflate", kQvEncOptZip20, kQvCompDeflate, true, true, true},
      {"aes128-deflate", kQvEncOptAes128, kQvCompDeflate, false, false, true},
      {"aes256-deflate", kQvEncOptAes256, kQvCompDeflate, false, false, true},
      // AE-2; libarchive decrypts only stored and Deflate members.
      {"aes256-bzip2", kQvEncOptAes256, kQvCompBzip2, false, false, false},
      {"aes256-stored", kQvEncOptAes256, kQvCompStore, false, false, true},
  };
  for (const Cipher& c : ciphers) {
    Tree t;
    const std::string zip = t.dir / "enc.zip";
    {
      Writer w(zip);
      w.Options().SetCompressionMethod(c.method);
      w.Options().SetCompressionLevel(6);
      w.Options().SetEncryptionMethodOption(c.option);
      // Must spell the same password as the narrow string handed to the peers below.
      w.Options().SetEncryptionPassword(QvLib::QvString(L"s3cret"));
      EXPECT_EQ(w.Add("a/", t.root + "/a/"), 0);
      EXPECT_EQ(w.Add("a/sub/", t.root + "/a/sub/"), 0);
      for (auto& f : t.files) EXPECT_EQ(w.Add(f.first, f.second), 0) << c.label << " " << f.first;
      w.Finish();
      for (auto& m : w.Members()) {
        // Folders are told by the trailing slash of the stored name and must stay unencrypted. The
        // empty file is not exempt: it has to be encrypted like the others.
        const bool folder = std::string(m->name.Utf8()).back() == '/';
        EXPECT_EQ(m->IsEncrypted(), !folder) << c.label << " " << m->name.Utf8();
        // Set for the AES rows only; the two zip20 rows skip this block and rely on the peers.
        if (m->aes) {
          // AE-2 (no CRC) for bzip2 and for members under 20 bytes; AE-1 otherwise.
          const bool ae2 = c.method == kQvCompBzip2 || m->uncompressedSize < 20;
          // With Deflate, small.txt (4 bytes) and empty.txt (0) must be AE-2 while the two large
          // files are AE-1. With bzip2 all four are AE-2. The zero CRC that goes with AE-2 keeps
          // the header from giving away a checksum of very short contents.
          EXPECT_EQ(m->aes->ae2, ae2) << c.label << " " << m->name.Utf8();
          if (ae2) {
            EXPECT_EQ(m->central.crc32, 0u);
          }
        }
      }
    }
    // The level 6 and the method 0 only fill their places, as CheckWithPeers does not read them.
    MethodCase peers{c.label, c.method, 6, 0, c.python, c.unzip, true, c.bsdtar};
    CheckWithPeers(t, zip, peers, "s3cret");
    std::string out;
    // A test with a wrong password has to fail. Without this, members written in the clear could
    // pass the checks above, since a reader ignores a password it does not need.
    EXPECT_NE(Sh("7z t -pwrong " + Quote(zip), &out), 0) << c.label;
  }
}

// The engine's own extractor is the reader for the WavPack member, and the proof is a
// byte-for-byte comparison with the source. 7z is asked about the bzip2 member by name only.
TEST(AddItem, WavPackMemberRoundTripsThroughTheEngine) {
  zipw::TempDir dir;
  const std::string wav = dir / "tone.wav";
  std::string out;
  // Writes 60000 stereo frames of 16 bits, 240000 bytes of samples. Smooth sine waves are used
  // because the test later requires the packed member to be smaller than its source.
  ASSERT_EQ(Sh("python3 -c " +
                   Quote("import sys,wave,math,struct\n"
                         "w=wave.open(sys.argv[1],'wb');w.setnchannels(2);w.setsampwidth(2);w.setframerate(44100)\n"
                         "w.writeframes(b''.join(struct.pack('<hh',int(8000*math.sin(i/20)),int(6000*math.cos(i/31)))"
                         " for i in range(60000)))\nw.close()\n") +
                   " " + Quote(wav),
               &out),
            0)
      << out;
  zipw::WriteAll(dir / "notes.wav", Text(5000));  // named .wav but no WAV: falls back to bzip2
  const std::string zip = dir / "audio.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompWavPack);
    w.Options().SetCompressionLevel(9);
    EXPECT_EQ(w.Add("tone.wav", wav), 0);
    EXPECT_EQ(w.Add("notes.wav", dir / "notes.wav"), 0);
    // Looked up after both adds, so the message alone does not tell which member fell back; the
    // method numbers below do.
    EXPECT_TRUE(w.cb.Saw(589));
    w.Finish();
    EXPECT_EQ(w.Members()[0]->EffectiveMethod(), 97u);
    EXPECT_EQ(w.Members()[1]->EffectiveMethod(), 12u);
    EXPECT_LT(w.Members()[0]->compressedSize, w.Members()[0]->uncompressedSize);
  }
  zipt::Loaded loaded(zip);
  ASSERT_TRUE(loaded.Load()) << loaded.err.id;
  QvArcExtractOptions options(loaded.zip.SupportInfo());
  options.SetExtractTo(QvLib::FidString((dir / "x").c_str()));
  options.AddIncludeFile(QvExtractFile(QvLib::FidString("*"), 0));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(loaded.zip.ExtractFiles(options, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(dir / "x/tone.wav"), zipw::ReadAll(wav));
  EXPECT_EQ(zipw::ReadAll(dir / "x/notes.wav"), Text(5000));
  // The other peers know bzip2.
  EXPECT_EQ(Sh("7z t " + Quote(zip) + " notes.wav", &out), 0) << out;
}

// Both files are plain text under media names, so neither can be recompressed. The MP3 name falls
// back to bzip2 (12) with message 591 and the JPEG name to Deflate64 (9) with message 590.
TEST(AddItem, RecompressionFallsBackForMp3AndJpeg) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "song.mp3", Text(4000));
  zipw::WriteAll(dir / "photo.jpg", Text(4000));
  const std::string zip = dir / "media.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompBest);
    EXPECT_EQ(w.Add("song.mp3", dir / "song.mp3"), 0);
    EXPECT_EQ(w.Add("photo.jpg", dir / "photo.jpg"), 0);
    EXPECT_TRUE(w.cb.Saw(591));
    EXPECT_TRUE(w.cb.Saw(590));
    w.Finish();
    EXPECT_EQ(w.Members()[0]->EffectiveMethod(), 12u);
    EXPECT_EQ(w.Members()[1]->EffectiveMethod(), 9u);
  }
  std::string out;
  // Both fallback methods are known to 7z and unzip, so here the whole archive can be tested
  // without naming members.
  EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
}

// A JPEG file from cjpeg and an MP3 file from lame in dir, as photo.jpg and song.mp3.
void MakeMedia(const zipw::TempDir& dir) {
  // The seed is fixed, so each run encodes the same picture. Noise is added to the pixels to give
  // the encoder more than a smooth ramp to work on.
  const std::string script =
      "import sys, wave, struct, math, random\n"
      "random.seed(5)\n"
      "open(sys.argv[1] + '/i.ppm', 'wb').write(b'P6 120 80 255\\n' + bytes((x * 5 + y * 3 + random.randint(0, 30)) & 255"
      " for y in range(80) for x in range(120) for c in range(3)))\n"
      "w = wave.open(sys.argv[1] + '/s.wav', 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)\n"
      "w.writeframes(b''.join(struct.pack('<hh', int(7000 * math.sin(i / 9)), int(5000 * math.sin(i / 23)))"
      " for i in range(40000)))\n";
  std::string out;
  const std::string d = Quote(dir.Path());
  // The steps are chained with &&, so a missing cjpeg or lame shows up as a non-zero code. The
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(Sh("python3 -c " + Quote(script) + " " + d + " && cjpeg -quality 80 " + d + "/i.ppm > " + d +
                   "/photo.jpg && lame --quiet " + d + "/s.wav " + d + "/song.mp3 && rm " + d + "/i.ppm " + d + "/s.wav",
               &out),
            0)
      << out;
}

// Extracts every member of zip into target through the core extract options.
struct Extracted {
  // Stays false when the archive cannot even be loaded; err then holds the load error and boxes is
  // empty.
  bool ok = false;
  QvLib::QvErrorInfo err;
  std::vector<int> boxes;  // the message boxes asked (351: keep the damaged file?)
};

// Answers every question at once, so extraction never waits for a user, and notes the ids in order
// so that a test can show a question was really asked.
class BoxCallback : public zipt::RecordingCallback {
 public:
  int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg&, QvMsgBoxOption) override {
    boxes.push_back(m.id);
    return m.id == 351 ? kQvIdNo : kQvIdYes;  // no damaged file kept; go on with the next member
  }
  std::vector<int> boxes;
};

// With testing set nothing is extracted, and target and jpegMetadata are ignored.
Extracted ExtractAll(const std::string& zip, const std::string& target, bool jpegMetadata = false,
                     bool testing = false) {
  Extracted r;
  QvZipFile archive{QvLib::FidString(zip.c_str())};
  // Declared after archive and therefore destroyed before it. That is why both ways out of this
  // function detach the callbacks first; otherwise the archive would be left with a pointer to a
  // dead object.
  BoxCallback cb;
  archive.SetCallbacks(&cb);
  QvLib::QvErrorInfo loadErr;
  if (!archive.Load(0, -1, nullptr, loadErr)) {
    r.err = loadErr;
    archive.SetCallbacks(nullptr);
    return r;
  }
  if (testing) {
    QvArcTestOptions options(archive.SupportInfo());
    r.ok = archive.TestFiles(options, r.err);
  } else {
    QvArcExtractOptions options(archive.SupportInfo());
    options.SetExtractTo(QvLib::FidString(target.c_str()));
    options.AddIncludeFile(QvExtractFile(QvLib::FidString("*"), 0));
    // Lets a second extraction into the same folder replace files without asking.
    options.SetOverwriteAll(true);
    options.SetJpegMetadata(jpegMetadata);
    r.ok = archive.ExtractFiles(options, r.err);
  }
  r.boxes = cb.boxes;
  archive.SetCallbacks(nullptr);
  return r;
}

// Photos and songs on an ordinary archive and a split one: recompressed where the recompressor takes
// the file, refused files on their fallback methods. A packed stream that does not decode to its
// source (one spoilt byte) takes the fallback after a rewind where the output can be cut back; on a
// split archive, already written, the member fails instead of being completed.
TEST(AddItem, Mp3AndJpegMembersAndTheirFallbacksOnOrdinaryAndSplitArchives) {
  zipw::TempDir dir;
  MakeMedia(dir);
  zipw::WriteAll(dir / "fake.jpg", Text(4000));
  zipw::WriteAll(dir / "fake.mp3", Text(5000));
  for (bool split : {false, true}) {
    const std::string zip = dir / (split ? "split.zip" : "plain.zip");
    Writer w(zip, split);
    w.Options().SetCompressionMethod(kQvCompBest);
    w.Options().SetCompressionLevel(0);
    EXPECT_EQ(w.Add("photo.jpg", dir / "photo.jpg"), 0);
    EXPECT_EQ(w.Add("song.mp3", dir / "song.mp3"), 0);
    EXPECT_EQ(w.Add("fake.jpg", dir / "fake.jpg"), 0);
    EXPECT_EQ(w.Add("fake.mp3", dir / "fake.mp3"), 0);
    EXPECT_TRUE(w.cb.Saw(590)) << split;
    EXPECT_TRUE(w.cb.Saw(591)) << split;
    // The methods are checked by position, so the test stops here unless all four ordinary adds
    // succeeded.
    ASSERT_EQ(w.Members().size(), 4u);
    EXPECT_EQ(w.Members()[0]->EffectiveMethod(), 96u) << split;
    EXPECT_EQ(w.Members()[1]->EffectiveMethod(), 94u) << split;
    EXPECT_EQ(w.Members()[2]->EffectiveMethod(), 9u) << split;
    EXPECT_EQ(w.Members()[3]->EffectiveMethod(), 12u) << split;
    for (const char* name : {"photo.jpg", "song.mp3"}) {
      const int method = name[0] == 'p' ? 96 : 94;
      // Cleared so that a message found below belongs to the spoilt member and not to the fake
      // files. Only ids is emptied; after this, positions in ids and in levels no longer
      // correspond.
      w.cb.ids.clear();
      // A static switch that acts on whichever add comes next. It is set back to 0 straight after
      // the call, so that later members and tests are not spoilt too.
      QvRecompressCheck::SpoilForTesting(1);
      const int code = w.Add(std::string("spoilt-") + name, dir / name);
      QvRecompressCheck::SpoilForTesting(0);
      // An ordinary output can be cut back to the start of the member, so the add succeeds with
      // the fallback method. On the split output the add has to report 244 with message 480, and
      // the member is left out of the list.
      if (split) {
        EXPECT_EQ(code, 244) << name;
        EXPECT_TRUE(w.cb.Saw(480)) << name;
      } else {
        EXPECT_EQ(code, 0) << name;
        EXPECT_TRUE(w.cb.Saw(method == 96 ? 590 : 591)) << name;
        EXPECT_EQ(w.Members().back()->EffectiveMethod(), method == 96 ? 9u : 12u) << name;
      }
    }
    w.Finish();
    // The extraction and the checks by other programs below are done on the ordinary archive only,
    // which is why the shell command can name plain.zip directly.
    if (split) continue;
    const Extracted x = ExtractAll(zip, dir / "x");
    EXPECT_TRUE(x.ok) << x.err.id;
    for (const char* name : {"photo.jpg", "song.mp3", "fake.jpg", "fake.mp3"})
      EXPECT_EQ(zipw::ReadAll(dir / (std::string("x/") + name)), zipw::ReadAll(dir / name)) << name;
    EXPECT_EQ(zipw::ReadAll(dir / "x/spoilt-photo.jpg"), zipw::ReadAll(dir / "photo.jpg"));
    EXPECT_EQ(zipw::ReadAll(dir / "x/spoilt-song.mp3"), zipw::ReadAll(dir / "song.mp3"));
    // The peers read the fallback members.
    std::string out;
    // Names only the members with methods 9 and 12; the recompressed photo and song use 96 and 94
    // and are left to the engine. The two cmp calls cover one member of each fallback method.
    EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && mkdir uz && cd uz && unzip -q ../plain.zip fake.jpg fake.mp3 "
                 "spoilt-photo.jpg spoilt-song.mp3 && cmp fake.jpg ../fake.jpg && cmp spoilt-song.mp3 ../song.mp3",
                 &out),
              0)
        << out;
    EXPECT_EQ(Sh("7z t " + Quote(zip) + " fake.jpg fake.mp3 spoilt-photo.jpg spoilt-song.mp3", &out), 0) << out;
  }
}

// Damaged MP3 and JPEG members end with their codes; the JPEG metadata option gives each method 96
// member's bytes through its first SOS segment and leaves every other member's checks in place.
TEST(AddItem, DamagedRecompressedMembersAndTheJpegMetadataOption) {
  zipw::TempDir dir;
  MakeMedia(dir);
  zipw::WriteAll(dir / "notes.txt", Text(30000));
  const std::string zip = dir / "media.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompBest);
    w.Options().SetCompressionLevel(0);
    EXPECT_EQ(w.Add("photo.jpg", dir / "photo.jpg"), 0);
    EXPECT_EQ(w.Add("song.mp3", dir / "song.mp3"), 0);
    // Options are handed over again with every add, so one archive can mix methods: 96, 94 and
    // then 8.
    w.Options().SetCompressionMethod(kQvCompDeflate);
    w.Options().SetCompressionLevel(6);
    EXPECT_EQ(w.Add("notes.txt", dir / "notes.txt"), 0);
    w.Finish();
    ASSERT_EQ(w.Members()[0]->EffectiveMethod(), 96u);
    ASSERT_EQ(w.Members()[1]->EffectiveMethod(), 94u);
    ASSERT_EQ(w.Members()[2]->EffectiveMethod(), 8u);
  }
  const std::string photo = zipw::ReadAll(dir / "photo.jpg");
  // The file through the first SOS segment: marker, length, and the segment.
  const size_t sos = photo.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  // The segment length is big-endian and counts its own two bytes but not the marker. A length of
  // 00 0C, for example, gives sos + 2 + 12, the position just after the segment. The casts keep
  // bytes of 0x80 and more from turning negative.
  const size_t head = sos + 2 + ((static_cast<unsigned char>(photo[sos + 2]) << 8) | static_cast<unsigned char>(photo[sos + 3]));
  {
    const Extracted m = ExtractAll(zip, dir / "meta", true);
    EXPECT_TRUE(m.ok) << m.err.id;
    EXPECT_EQ(zipw::ReadAll(dir / "meta/photo.jpg"), photo.substr(0, head));
    EXPECT_EQ(zipw::ReadAll(dir / "meta/song.mp3"), zipw::ReadAll(dir / "song.mp3"));
    // Compared inside EXPECT_TRUE so that a mismatch does not print 30000 bytes of text.
    EXPECT_TRUE(zipw::ReadAll(dir / "meta/notes.txt") == Text(30000));
  }
  const std::string fixtures = "python3 " + Quote(std::string(QV_SOURCE_DIR) + "/engine/QvArcLib/Zip/Extract/tests/extract_fixtures.py");
  // Halves a member's stored size in both headers: its data ends early.
  const std::string cut =
      "import sys, struct, zipfile\n"
      "i = zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2])\n"
      "b = bytearray(open(sys.argv[1], 'rb').read())\n"
      "n = i.compress_size // 2\n"
      "struct.pack_into('<I', b, i.header_offset + 18, n)\n"
      "p = b.find(b'PK\\x01\\x02')\n"
      "while p >= 0:\n"
      "    k = struct.unpack_from('<H', b, p + 28)[0]\n"
      "    if bytes(b[p + 46:p + 46 + k]) == sys.argv[2].encode(): struct.pack_into('<I', b, p + 20, n)\n"
      "    p = b.find(b'PK\\x01\\x02', p + 4)\n"
      "open(sys.argv[1], 'wb').write(b)\n";
  std::string out;
  {
    // A damaged Deflate member beside the photo still fails with the option set.
    const std::string bad = dir / "bad-text.zip";
    // Each kind of damage is done to a new copy, so the faults cannot add up.
    fs::copy_file(zip, bad);
    ASSERT_EQ(Sh(fixtures + " flip " + Quote(bad) + " notes.txt", &out), 0) << out;
    const Extracted m = ExtractAll(bad, dir / "meta-bad", true);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.err.id, 247);
    // The photo beside the damaged text is still delivered up to its first SOS segment, so the
    // failure comes from notes.txt alone.
    EXPECT_EQ(zipw::ReadAll(dir / "meta-bad/photo.jpg"), photo.substr(0, head));
  }
  for (const char* name : {"photo.jpg", "song.mp3"}) {
    for (bool cutShort : {false, true}) {
      const std::string bad = dir / (std::string(cutShort ? "cut-" : "flip-") + name + ".zip");
      fs::copy_file(zip, bad);
      if (cutShort) {
        // Only the size fields change, at byte 18 of the local header and byte 20 of the central
        // one, which is found by comparing the stored name. No bytes are removed, so the offsets
        // of the other members and of the directory still hold.
        ASSERT_EQ(Sh("python3 -c " + Quote(cut) + " " + Quote(bad) + " " + name, &out), 0) << out;
      } else {
        ASSERT_EQ(Sh(fixtures + " flip " + Quote(bad) + " " + name, &out), 0) << out;
      }
      const Extracted x = ExtractAll(bad, bad + ".out");
      EXPECT_FALSE(x.ok) << name;
      if (cutShort) {
        EXPECT_EQ(x.err.id, 249) << name;
      } else {
        // A flipped byte may end in either code, whereas data that stops early must give exactly
        // 249.
        EXPECT_TRUE(x.err.id == 247 || x.err.id == 249) << name << " " << x.err.id;
      }
      if (!cutShort) {
        // For a flipped byte the question about keeping the damaged file has to come up.
        // BoxCallback answers No to it, and the next check expects no file to be left.
        EXPECT_NE(std::find(x.boxes.begin(), x.boxes.end(), 351), x.boxes.end()) << name;
      }
      EXPECT_FALSE(fs::exists(bad + ".out/" + name)) << name;
      // notes.txt is the last member, so its correct contents show that extraction went on past
      // the damaged one.
      EXPECT_TRUE(zipw::ReadAll(bad + ".out/notes.txt") == Text(30000)) << name << " " << cutShort;
      // The test run writes nothing, hence the empty target, and has to end with the same code as
      // the extraction.
      const Extracted t = ExtractAll(bad, "", false, true);
      EXPECT_FALSE(t.ok) << name;
      EXPECT_EQ(t.err.id, x.err.id) << name;
    }
  }
}

TEST(AddItem, DataThatDoesNotCompressIsStoredUnderTheBestMethod) {
  zipw::TempDir dir;
  const std::string data = zipw::RandomBytes(100000, 11);
  zipw::WriteAll(dir / "noise.dat", data);
  const std::string zip = dir / "best.zip";
  // Carried out of the block because the entry is destroyed with the Writer. The start value of -1
  // cannot be mistaken for a real offset.
  int64_t offset = -1;
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompBest);
    EXPECT_EQ(w.Add("noise.dat", dir / "noise.dat"), 0);
    EXPECT_TRUE(w.cb.Saw(487));
    w.Finish();
    const QvZipEntry& e = *w.Members()[0];
    EXPECT_EQ(e.EffectiveMethod(), 0u);
    EXPECT_EQ(e.compressedSize, static_cast<int64_t>(data.size()));
    offset = e.localHeaderOffset;
  }
  // Written a second time at the same place: nothing of the first attempt stays in the file.
  EXPECT_EQ(offset, 0);
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("bad None"), std::string::npos) << py;
  EXPECT_EQ(MethodOf(py, "noise.dat"), 0) << py;
  // Local header 30 and name 9, then 100000 bytes of data, central header 46 and name 9, and the
  // end record 22, which makes 100116. Any leftover of the first attempt or an extra field would
  // change the sum.
  EXPECT_EQ(fs::file_size(zip), 30 + 9 + data.size() + 46 + 9 + 22);
}

TEST(AddItem, LinksFoldersAndEmptyFiles) {
  zipw::TempDir dir;
  const std::string root = dir / "src";
  fs::create_directories(root + "/d");
  zipw::WriteAll(root + "/d/target.txt", "the target\n");
  // The target is a relative name, so the link also resolves in the folder where the archive is
  // extracted later.
  ASSERT_EQ(::symlink("target.txt", (root + "/d/link").c_str()), 0);
  zipw::WriteAll(root + "/d/zero", "");
  const std::string zip = dir / "misc.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompDeflate);
    w.Options().SetCompressionLevel(6);
    EXPECT_EQ(w.Add("d/", root + "/d/"), 0);
    EXPECT_EQ(w.Add("d/target.txt", root + "/d/target.txt"), 0);
    EXPECT_EQ(w.Add("d/link", root + "/d/link"), 0);
    EXPECT_EQ(w.Add("d/zero", root + "/d/zero"), 0);
    w.Finish();
    const auto& m = w.Members();
    EXPECT_TRUE(m[0]->IsDirectory());
    EXPECT_EQ(m[0]->compressedSize, 0);
    EXPECT_TRUE(m[2]->IsSymlink());
    // The link's own text is stored. Following the link would give 11, the size of the target
    // file.
    EXPECT_EQ(m[2]->uncompressedSize, 10);  // "target.txt"
    EXPECT_EQ(m[3]->EffectiveMethod(), 0u);
    EXPECT_EQ(m[3]->compressedSize, 0);
    // Every header was completed in place: no data descriptors.
    for (auto& e : m) EXPECT_EQ(e->central.flags & kZipFlagDescriptor, 0) << e->name.Utf8();
  }
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("bad None"), std::string::npos) << py;
  const std::string x = dir / "x";
  fs::create_directories(x);
  std::string out;
  ASSERT_EQ(Sh("bsdtar -xf " + Quote(zip) + " -C " + Quote(x), &out), 0) << out;
  EXPECT_TRUE(fs::is_symlink(x + "/d/link"));
  EXPECT_EQ(fs::read_symlink(x + "/d/link").string(), "target.txt");
  EXPECT_TRUE(fs::is_directory(x + "/d"));
  EXPECT_EQ(fs::file_size(x + "/d/zero"), 0u);
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
}

namespace {

// An item whose source counts as one that had to be opened without a lock.
class SharedOpenItem : public QvAddItem {
 public:
  using QvAddItem::QvAddItem;

 protected:
  void OpenAndCheckForSharingIssues() override {
    QvAddItem::OpenAndCheckForSharingIssues();
    // Set after the base class has run, so that its own finding cannot overwrite the flag.
    openedShared_ = true;
  }
};

}  // namespace

// Each case runs twice on one archive: a normal item must refuse the changed file with code 12 and
// a fatal message, then an item that counts as opened without a lock must write it with a warning.
TEST(AddItem, FileThatChangesSizeWhileAddedIsNeverStoredWithAWrongHeader) {
  struct Case {
    const char* label;
    QvCompressionMethodOption method;
    int64_t size;
    int64_t change;  // bytes appended (positive) or cut off (negative)
  };
  // Above 128 KiB the Deflate node splits its input among several coder threads.
  const Case cases[] = {
      {"stored-grow", kQvCompStore, 200000, 5000},
      {"stored-shrink", kQvCompStore, 200000, -5000},
      {"deflate-grow", kQvCompDeflate, 200000, 5000},
      {"deflate-shrink", kQvCompDeflate, 200000, -5000},
      {"deflate-mt-grow", kQvCompDeflate, 1 << 20, 1},
      {"deflate-mt-shrink", kQvCompDeflate, 1 << 20, -1},
      {"bzip2-shrink", kQvCompBzip2, 200000, -70000},
  };
  for (const Case& c : cases) {
    zipw::TempDir dir;
    const std::string src = dir / "moving.txt";
    zipw::WriteAll(src, Text(static_cast<size_t>(c.size)));
    // Passed to Add as its between step, so it runs once in each of the two adds.
    auto change = [&] {
      if (c.change > 0) {
        // Appends exactly the bytes by which the longer text exceeds the shorter one, so the file
        // becomes Text(205000) in the 200000 + 5000 case. The temporary stream is closed at the
        // end of the next statement, before Prepare reads the file.
        std::string more = Text(static_cast<size_t>(c.size + c.change)).substr(static_cast<size_t>(c.size));
        std::ofstream(src, std::ios::binary | std::ios::app) << more;
      } else {
        fs::resize_file(src, static_cast<uintmax_t>(c.size + c.change));
      }
    };
    const std::string zip = dir / "moving.zip";
    Writer w(zip);
    w.Options().SetCompressionMethod(c.method);
    w.Options().SetCompressionLevel(6);
    EXPECT_EQ(w.Add("moving.txt", src, change), 12) << c.label;
    ASSERT_TRUE(w.cb.Saw(448)) << c.label;
    // ids and levels grow in step, so the position of the first 448 in one list gives its level in
    // the other.
    EXPECT_EQ(w.cb.levels[static_cast<size_t>(std::find(w.cb.ids.begin(), w.cb.ids.end(), 448) - w.cb.ids.begin())],
              QvLib::kQvLevelFatal);
    EXPECT_TRUE(w.Members().empty()) << c.label;

    // Opened without a lock: the member goes on with a warning and a header that matches what was
    // read (the Deflate node is told to accept the change).
    zipw::WriteAll(src, Text(static_cast<size_t>(c.size)));
    // Built on the same archive and callbacks as the refused add, so the messages of both attempts
    // end up in one list.
    SharedOpenItem shared(&w.Archive(), w.Progress(), QvLib::FidString(zip.c_str()), nullptr, nullptr, nullptr);
    const int code = w.Add("shared.txt", src, change, &shared);
    EXPECT_EQ(code, 0) << c.label;
    // Searches from the back, because the refused add has already left a 448 in the list. For ids
    // 448, 441, 448 the reverse search stops at once, and 3 - 0 - 1 gives index 2.
    const auto last = std::find(w.cb.ids.rbegin(), w.cb.ids.rend(), 448);
    ASSERT_NE(last, w.cb.ids.rend()) << c.label;
    EXPECT_EQ(w.cb.levels[static_cast<size_t>(w.cb.ids.rend() - last - 1)], QvLib::kQvLevelWarning) << c.label;
    ASSERT_EQ(w.Members().size(), 1u);
    // The header must carry the size that was really read, such as 195000 after 5000 bytes were
    // cut off, and not the size seen in Preliminary.
    EXPECT_EQ(w.Members()[0]->uncompressedSize, c.size + c.change);
    w.Finish();
    std::string py = PyCheck(zip);
    EXPECT_NE(py.find("bad None"), std::string::npos) << c.label << py;
    const int method = c.method == kQvCompStore ? 0 : c.method == kQvCompBzip2 ? 12 : 8;
    EXPECT_EQ(MethodOf(py, "shared.txt"), method) << py;
    // The spaces on both sides make the number match as a whole field and not as part of a longer
    // one.
    EXPECT_NE(py.find(" " + std::to_string(c.size + c.change) + " "), std::string::npos) << py;
  }
}

// Lowers the limits to a few thousand bytes, so the edge cases can be reached without files of 4
// GiB.
TEST(AddItem, SizesAndOffsetsAtTheirClassicLimitTakeZip64) {
  zipw::TempDir dir;
  const std::string a = Text(5000), b = Text(3000);
  zipw::WriteAll(dir / "a.txt", a);
  zipw::WriteAll(dir / "b.txt", b);
  const std::string zip = dir / "limits.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompStore);
    // A size equal to the limit already needs the Zip64 field; one below does not.
    w.zip64.maxFileSize = a.size();
    // 30 for the header, 5 for the name, 20 for the Zip64 field (4 of heading and two 8-byte
    // sizes) and 5000 of data give 5055. A check below confirms that b really starts there, so the
    // offset is tested at the limit itself and not near it.
    w.zip64.maxOffset = 30 + 5 + 20 + a.size();  // b's header starts exactly here (a has a Zip64 field)
    EXPECT_EQ(w.Add("a.txt", dir / "a.txt"), 0);
    EXPECT_EQ(w.Add("b.txt", dir / "b.txt"), 0);
    w.Finish();
    EXPECT_TRUE(w.Members()[0]->zip64);
    EXPECT_EQ(static_cast<uint64_t>(w.Members()[1]->localHeaderOffset), w.zip64.maxOffset);
  }
  const std::string bytes = zipw::ReadAll(zip);
  // The first local header is at offset 0, so its size fields are at 18 and 22. All ones there
  // sends a reader to the Zip64 field; python then reporting 5000 shows that the field holds the
  // true size.
  EXPECT_EQ(zipw::Le32(bytes, 18), 0xFFFFFFFFu);  // a's local compressed size
  EXPECT_EQ(zipw::Le32(bytes, 22), 0xFFFFFFFFu);
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("bad None"), std::string::npos) << py;
  EXPECT_NE(py.find("a.txt 0 5000 "), std::string::npos) << py;
  std::string out;
  EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
}

TEST(AddItem, SplitOutputKeepsDescriptorsOnlyForEncryptedMembers) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "plain.txt", Text(20000));
  zipw::WriteAll(dir / "secret.txt", Text(30000));
  const std::string zip = dir / "set.zip";
  {
    Writer w(zip, true);  // one part: the set's marker becomes "PK00" when it closes
    w.Options().SetCompressionMethod(kQvCompDeflate);
    w.Options().SetCompressionLevel(6);
    EXPECT_EQ(w.Add("plain.txt", dir / "plain.txt"), 0);
    w.Options().SetEncryptionMethodOption(kQvEncOptAes256);
    w.Options().SetEncryptionPassword(QvLib::QvString(L"pw"));
    // The options changed since the first add apply from here on; plain.txt was written before
    // them and stays unencrypted.
    EXPECT_EQ(w.Add("secret.txt", dir / "secret.txt"), 0);
    // Traditional encryption checks against the time when the CRC follows the data: the touch time
    // that replaces the member's in the header.
    w.Options().SetEncryptionMethodOption(kQvEncOptZip20);
    w.Options().SetTouchTime(QvLib::QvTimeStamp(2021, 6, 1, 10, 31, 0, 0));
    // The same source under a second name. The password set for the AES member is still in force.
    EXPECT_EQ(w.Add("old.txt", dir / "plain.txt"), 0);
    w.Finish();
    EXPECT_EQ(w.Members()[0]->central.flags & kZipFlagDescriptor, 0);
    // On a split output the encrypted members keep the descriptor flag, while plain.txt has it
    // cleared.
    EXPECT_NE(w.Members()[1]->central.flags & kZipFlagDescriptor, 0);
    EXPECT_NE(w.Members()[2]->central.flags & kZipFlagDescriptor, 0);
  }
  std::string out;
  EXPECT_EQ(Sh("7z t -ppw " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(zipw::ReadAll(zip).substr(0, 4), "PK00");
  // unzip cannot read AES members, so secret.txt is left out here; 7z has already tested all
  // three.
  EXPECT_EQ(Sh("unzip -t -P pw " + Quote(zip) + " plain.txt old.txt", &out), 0) << out;
}

TEST(AddItem, MemberOnThePartAtTheLimitTakesZip64) {
  zipw::TempDir dir;
  const std::string big = zipw::RandomBytes(150000, 21), small = Text(4000);
  zipw::WriteAll(dir / "big.bin", big);
  zipw::WriteAll(dir / "small.txt", small);
  const std::string zip = dir / "parts.zip";
  {
    // With 65536 bytes to a part, two parts hold 131072, less than the 150000 of big.bin. It
    // therefore ends on the third part, number 2, and small.txt starts there.
    Writer w(zip, true, 65536);
    w.zip64.maxParts = 2;  // the third part's number is the limit
    w.Options().SetCompressionMethod(kQvCompStore);
    EXPECT_EQ(w.Add("big.bin", dir / "big.bin"), 0);
    EXPECT_EQ(w.Add("small.txt", dir / "small.txt"), 0);
    w.Finish();
    EXPECT_EQ(w.Members()[0]->partNumber, 0u);
    // big.bin counts by the part its header is on, part 0, although its data runs on to part 2.
    EXPECT_FALSE(w.Members()[0]->zip64);
    EXPECT_EQ(w.Members()[1]->partNumber, 2u);
    EXPECT_TRUE(w.Members()[1]->zip64);
  }
  // The earlier parts take the numbered names and the last one keeps the .zip name, so three parts
  // give .z01, .z02 and parts.zip.
  EXPECT_TRUE(fs::exists(dir / "parts.z01"));
  EXPECT_TRUE(fs::exists(dir / "parts.z02"));
  std::string out;
  EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(Sh("7z x -y -o" + Quote(dir / "x") + " " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(zipw::ReadAll(dir / "x/big.bin"), big);
  EXPECT_EQ(zipw::ReadAll(dir / "x/small.txt"), small);
}

TEST(AddItem, ACorkedPipeStoppedBeforeItsTurnWritesNothing) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "big.bin", zipw::RandomBytes(5 << 20, 3));
  const std::string zip = dir / "stopped.zip";
  Writer w(zip);
  w.Options().SetCompressionMethod(kQvCompDeflate);
  w.Options().SetCompressionLevel(6);
  // Declared outside the inner block, because the item holds a pointer to it and must be destroyed
  // first.
  QvZipEntry entry;
  entry.name = QvLib::FidString("big.bin");
  entry.externalPath = QvLib::FidString((dir / "big.bin").c_str());
  {
    QvAddItem item(&w.Archive(), w.Progress(), QvLib::FidString(zip.c_str()), nullptr, nullptr, nullptr);
    item.SetOutput(w.SharedOutput());
    item.SetContext(&entry, w.zip64, w.Options(), false, false, false, true, false, 256);
    item.Preliminary();
    item.Prepare();  // the pipe now reads and compresses, corked
    item.CleanUp();
  }  // destroyed before its process stage
  // Nothing may have reached the output, neither its buffer nor the file. The file itself exists,
  // since opening the output created it, and must still be empty.
  EXPECT_EQ(w.Output().Buffered(), 0u);
  EXPECT_EQ(w.Output().FileOffset(), 0);
  EXPECT_EQ(fs::file_size(zip), 0u);
}

TEST(AddItem, WriteFailureInTheMiddleOfAMemberStopsIt) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "big.bin", zipw::RandomBytes(3 << 20, 5));
  const std::string zip = dir / "full.zip";
  Writer w(zip);
  w.Options().SetCompressionMethod(kQvCompStore);
  // The limit of 1 MiB falls inside the 3 MiB member, which is stored so that the data cannot
  // shrink below it.
  w.Output().InjectWriteFailureAfter(1 << 20);
  // The injected failure is a full medium: pipe code 7008 becomes 24 with message 433 naming the
  // output, and 437 naming the source.
  EXPECT_EQ(w.Add("big.bin", dir / "big.bin"), 24);
  EXPECT_TRUE(w.cb.Saw(433));
  EXPECT_TRUE(w.cb.Saw(437));
  EXPECT_TRUE(w.Members().empty());
}

TEST(AddItem, MissingSourceIsRefusedBeforeAnythingIsWritten) {
  zipw::TempDir dir;
  const std::string zip = dir / "none.zip";
  Writer w(zip);
  EXPECT_EQ(w.Add("gone.txt", dir / "gone.txt"), 15);
  // Flushed and buffered bytes are added up, so a header still waiting in the buffer would be
  // noticed too.
  EXPECT_EQ(w.Output().FileOffset() + static_cast<int64_t>(w.Output().Buffered()), 0);
}

TEST(AddItem, SpanningToRemovableDisksIsRefusedAndErasesNothing) {
  zipw::TempDir dir;
  const std::string zip = dir / "span.zip";
  zipw::WriteAll(zip, "existing contents");
  // Used directly instead of through Writer, whose constructor opens the output and would pass the
  // exception on to the test.
  QvSpanOutput out;
  int code = 0;
  try {
    out.OpenSpanned(QvLib::FidString(zip.c_str()), 1, true, false, false, 0);
  } catch (const QvLib::QvError& e) {
    code = e.GetID();
  }
  EXPECT_EQ(code, 252);
  // The refusal has to come before the file is opened for writing, or the old contents would
  // already be gone.
  EXPECT_EQ(zipw::ReadAll(zip), "existing contents");
}

namespace {

// The orchestrator's duplicate bookkeeping over the archive being written.
class DuplicateOwner : public QvAddItemOwner {
 public:
  explicit DuplicateOwner(const std::string& zip)
      : refs_([zip](const QvZipEntry& m, int64_t offset, void* buf, size_t n) {
          // Opens the archive anew for every read while it is still being written, so it sees only
          // bytes that the output has already put in the file. The path is captured by value and
          // does not depend on the caller's string.
          std::ifstream f(zip, std::ios::binary);
          f.seekg(m.localHeaderOffset + ZipLocalHeaderSize(m) + offset);
          f.read(static_cast<char*>(buf), static_cast<std::streamsize>(n));
          // A short read counts as a failure, so a member whose data is not yet complete on disk
          // cannot be taken for a match.
          return static_cast<size_t>(f.gcount()) == n;
        }) {}
  QvZipEntry* DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuid) override {
    return refs_.DuplicateFileExists(fresh, uuid);
  }
  bool UuidIsAlreadyUsed(const QvLib::QvUUID& id) override { return refs_.UuidIsAlreadyUsed(id); }
  // Only notes the entry; no source file is moved or deleted.
  void AddMoveToTrashItem(QvZipEntry& entry) override { done.push_back(&entry); }
  // Borrowed pointers: the entries belong to the Writer and are gone once it is destroyed.
  std::vector<QvZipEntry*> done;

 private:
  QvZipDuplicateRefs refs_;
};

}  // namespace

TEST(AddItem, IdenticalFileBecomesAReferenceToTheFirst) {
  zipw::TempDir dir;
  const std::string data = Text(50000);
  zipw::WriteAll(dir / "one.txt", data);
  zipw::WriteAll(dir / "two.txt", data);
  // One extra byte makes this file differ from the other two, so it must be compressed in full.
  zipw::WriteAll(dir / "three.txt", data + "x");
  const std::string zip = dir / "dups.zip";
  // Declared before the Writer and the items, so it is destroyed after everything that points to
  // it.
  DuplicateOwner owner(zip);
  Writer w(zip);
  w.Options().SetCompressionMethod(kQvCompDeflate);
  w.Options().SetCompressionLevel(6);
  w.Options().SetDuplicateReferences(true);
  auto item = [&] {
    return std::make_unique<QvAddItem>(&w.Archive(), w.Progress(), QvLib::FidString(zip.c_str()), nullptr, nullptr,
                                       &owner);
  };
  auto a = item(), b = item(), c = item();
  // The order matters: a reference can only point to a member already written, so one.txt has to
  // come before two.txt.
  EXPECT_EQ(w.Add("one.txt", dir / "one.txt", {}, a.get()), 0);
  EXPECT_EQ(w.Add("two.txt", dir / "two.txt", {}, b.get()), 0);
  EXPECT_EQ(w.Add("three.txt", dir / "three.txt", {}, c.get()), 0);
  w.Finish();
  ASSERT_EQ(w.Members().size(), 3u);
  const QvZipEntry& first = *w.Members()[0];
  const QvZipEntry& second = *w.Members()[1];
  EXPECT_EQ(first.central.method, 8);
  EXPECT_FALSE(first.uuid.IsNil());
  EXPECT_EQ(second.central.method, kZipMethodReference);
  // The stored data is just the 20 bytes of a SHA-1 digest, while the uncompressed size and the
  // CRC still describe the real file.
  EXPECT_EQ(second.compressedSize, 20);
  EXPECT_EQ(second.uncompressedSize, static_cast<int64_t>(data.size()));
  EXPECT_EQ(second.central.crc32, first.central.crc32);
  // The shared id ties the reference to the member that holds the data. Compare returns 0 for
  // equal ids.
  EXPECT_EQ(second.uuid.Compare(second.uuid.Get(), first.uuid.Get()), 0);
  EXPECT_EQ(w.Members()[2]->central.method, 8);
  // All three adds reported their entry to the owner, the one that became a reference included.
  EXPECT_EQ(owner.done.size(), 3u);
  // The reference's data is the SHA-1 of the file, right after its local header.
  const std::string bytes = zipw::ReadAll(zip);
  const size_t at = static_cast<size_t>(second.localHeaderOffset + ZipLocalHeaderSize(second));
  std::string sha, out;
  ASSERT_EQ(Sh("python3 -c " + Quote("import sys,hashlib;print(hashlib.sha1(open(sys.argv[1],'rb').read()).hexdigest())") +
                   " " + Quote(dir / "one.txt"),
               &sha),
            0);
  std::string hex;
  for (size_t i = 0; i < 20; ++i) {
    char b2[3];
    // The cast matters: a negative char would be widened and print as ffffff.. instead of two
    // digits. The buffer holds two digits and the final zero.
    snprintf(b2, sizeof b2, "%02x", static_cast<unsigned char>(bytes[at + i]));
    hex += b2;
  }
  EXPECT_EQ(hex + "\n", sha);
  // The third member follows the reference directly: nothing of the cut-back data is left.
  EXPECT_EQ(w.Members()[2]->localHeaderOffset, static_cast<int64_t>(at + 20));
}

TEST(AddItem, HeaderOptionsReachThePeers) {
  zipw::TempDir dir;
  const std::string root = dir / "src";
  fs::create_directories(root);
  const std::string uname = "r\xC3\xA9sum\xC3\xA9.txt";  // résumé.txt
  zipw::WriteAll(root + "/" + uname, Text(8000));
  // An odd second: only the extended time field keeps it (DOS times count in two-second steps).
  struct timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (root + "/" + uname).c_str(), times, 0), 0);
  const std::string zip = dir / "opts.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompDeflate);
    w.Options().SetCompressionLevel(6);
    w.Options().SetStoreExtendedTimes(true);
    w.Options().SetStoreUnicodeFilenames(true);
    EXPECT_EQ(w.Add(uname, root + "/" + uname), 0);
    w.Finish();
    // The name contains bytes outside ASCII, so the flag must be set for readers to take it as
    // UTF-8.
    EXPECT_NE(w.Members()[0]->central.flags & kZipFlagUtf8, 0);
  }
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("bad None"), std::string::npos) << py;
  EXPECT_NE(py.find(uname + " 8 8000 "), std::string::npos) << py;
  const std::string x = dir / "x";
  fs::create_directories(x);
  std::string out;
  ASSERT_EQ(Sh("cd " + Quote(x) + " && unzip -q " + Quote(zip), &out), 0) << out;
  struct stat st;
  ASSERT_EQ(::stat((x + "/" + uname).c_str(), &st), 0);
  // The exact odd second shows that unzip took the extended field, since the DOS time could give
  // only an even one.
  EXPECT_EQ(st.st_mtime, 1700000001);
  EXPECT_EQ(zipw::ReadAll(x + "/" + uname), Text(8000));
}

// Drives the item by hand, because Add passes fixed flags and no method to keep. The options ask
// for Deflate, so finding 12 in the header shows that the kept method wins.
TEST(AddItem, KeptMethodIsWrittenAsAskedOnAReplacement) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "kept.txt", Text(9000));
  const std::string zip = dir / "kept.zip";
  {
    Writer w(zip);
    w.Options().SetCompressionMethod(kQvCompDeflate);
    w.Options().SetCompressionLevel(6);
    auto entry = std::make_unique<QvZipEntry>();
    entry->name = QvLib::FidString("kept.txt");
    entry->externalPath = QvLib::FidString((dir / "kept.txt").c_str());
    QvAddItem item(&w.Archive(), w.Progress(), QvLib::FidString(zip.c_str()), nullptr, nullptr, nullptr);
    item.SetOutput(w.SharedOutput());
    item.SetContext(entry.get(), w.zip64, w.Options(), false, false, true, true, true, 12);
    item.Preliminary();
    item.Prepare();
    bool again = false;
    item.WriteStatusLine();
    item.Process(again);
    EXPECT_FALSE(again);
    item.CleanUp();
    EXPECT_EQ(entry->EffectiveMethod(), 12u);
    std::vector<QvZipEntry*> list{entry.get()};
    // Finish would write a directory without this entry, as only Add fills the Writer's own list.
    // The directory is therefore written from a local list, and the Writer's destructor closes the
    // file before python reads it.
    ZipWriteTheCentralAndEndHeaders(w.Output(), list, nullptr, w.zip64, "", false);
    ASSERT_TRUE(w.Output().FlushSpanned(kSpanData));
  }
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("bad None"), std::string::npos) << py;
  EXPECT_EQ(MethodOf(py, "kept.txt"), 12) << py;
}

TEST(AddItem, StatusLinesNameTheMemberBeingWritten) {
  // Records each call as option and message id, so one comparison checks the texts, their targets
  // and their order.
  struct StatusCallback : zipt::RecordingCallback {
    void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& m) override {
      lines.push_back(std::to_string(option) + ":" + std::to_string(m.id));
    }
    std::vector<std::string> lines;
  };
  zipw::TempDir dir;
  fs::create_directories(dir / "docs");
  zipw::WriteAll(dir / "docs/new.txt", Text(3000));
  const std::string zip = dir / "status.zip";
  Writer w(zip);
  StatusCallback status;
  // Takes the place of the Writer's own callback, so from here on w.cb receives nothing from the
  // archive.
  w.Archive().SetCallbacks(&status);
  w.Options().SetCompressionMethod(kQvCompDeflate);
  w.Options().SetCompressionLevel(6);
  EXPECT_EQ(w.Add("docs/new.txt", dir / "docs/new.txt"), 0);
  auto entry = std::make_unique<QvZipEntry>();
  entry->name = QvLib::FidString("docs/new.txt");
  entry->externalPath = QvLib::FidString((dir / "docs/new.txt").c_str());
  QvAddItem item(&w.Archive(), w.Progress(), QvLib::FidString(zip.c_str()), nullptr, nullptr, nullptr);
  item.SetOutput(w.SharedOutput());
  // Same name and source as the member just added, but with the replacement flag set; this is what
  // turns message 441 into 435.
  item.SetContext(entry.get(), w.zip64, w.Options(), false, false, true, true, false, 256);
  item.Preliminary();
  item.Prepare();
  item.WriteStatusLine();
  bool again = false;
  item.Process(again);
  item.CleanUp();
  // Adding (441) and then updating (435): the status line and the log line each time.
  const std::vector<std::string> expected{"0:441", "1:441", "0:435", "1:435"};
  EXPECT_EQ(status.lines, expected);
  // status is declared after w and destroyed before it, so the archive is pointed back to a
  // callback that is still alive.
  w.Archive().SetCallbacks(&w.cb);
}
