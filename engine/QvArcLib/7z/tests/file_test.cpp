// The 7z archive class over archives the 7z tool makes at test time: load ranges, member records,
// extraction through the overwrite and parent-reference checks, passwords, testing and its options.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "QvArcLib/7z/Qv7zFile.h"
#include "QvArcLib/7z/Qv7zMessages.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvLib/QvArcLibString.h"
#include "QvArcLib/Core/QvArcCallback.h"
#include "SevenZipTestSupport.h"

using namespace QvArcLib;
namespace fs = std::filesystem;
using sevenztest::Quote;
using sevenztest::Shell;
using sevenztest::Slurp;
using sevenztest::TempDir;

namespace {

// Answers the engine's prompts from plain fields that a test sets before the call. Open hands the
// same object to each Qv7zFile of a test, so counters and answers carry over from one call to the
// next unless the test resets them.
struct Callback : QvArcCallback {
  int dotdot = 1;  // skip
  int passwordAnswer = 0;
  std::string password;
  int passwordAsks = 0;
  int abortAfter = -1;  // polls answered "go on" before an abort; -1 never
  // The count is used up by polling: with abortAfter = 1 the first poll compares 1 with 0, goes on
  // and leaves 0; the second matches, aborts and leaves -1. From then on the first condition
  // fails, so the abort is reported once and the count goes no lower.
  bool AbortByUser() override { return abortAfter >= 0 && abortAfter-- == 0; }
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
  int DotDotPrompt(const QvLib::FidString&) override { return dotdot; }
  // The password is filled in whatever the answer is; the return value decides its fate. The
  // Passwords test uses 1 to go on with it and 2 to cancel.
  int IncorrectPassword(const QvLib::FidString&, QvLib::QvString& pw, QvPasswordPromptOption) override {
    ++passwordAsks;
    pw = QvLib::QvString(password.c_str());
    return passwordAnswer;
  }
};

class SevenZipFile : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running. The engine path has to be
  // set before a test calls Open, because the Qv7zFile constructor throws 1400 when it finds no
  // module.
  void SetUp() override {
    if (!sevenztest::Have7z()) GTEST_SKIP() << "7z not installed";
    QvSetEngineBinPath(QV_BINARY_DIR "/lib");
    fs::create_directories(dir_.path / "src" / "sub");
    // Each temporary stream is destroyed at the end of its statement, so the file is flushed and
    // closed before the 7z tool reads it.
    std::ofstream(dir_.path / "src" / "a.txt") << std::string(5000, 'a');
    std::ofstream(dir_.path / "src" / "sub" / "b.txt") << "bee\n";
    std::ofstream(dir_.path / "src" / "sub" / "c.bin") << std::string(70000, '\x07');
  }
  // Works from inside src so that members are stored relative to it, such as sub/b.txt. A failing
  // tool is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
  // The "a" command would update an archive that is already there, so each call in a test needs a
  // new name.
  fs::path Make(const std::string& name, const std::string& sw) {
    const fs::path a = dir_.path / name;
    EXPECT_EQ(Shell("cd " + Quote(dir_.path / "src") + " && 7z a -bd " + sw + " " + Quote(a) + " ."), 0);
    return a;
  }
  // Constructs the object without loading records; the test calls Load itself. The file is given a
  // pointer to the fixture's callback, and as a local of the test body it is gone before the
  // fixture is.
  std::unique_ptr<Qv7zFile> Open(const fs::path& a) {
    auto f = std::make_unique<Qv7zFile>(QvLib::FidString(a.c_str()));
    f->SetCallbacks(&cb_);
    return f;
  }
  // Selects every loaded record. Overwriting is switched on because a test may extract into the
  // same folder more than once, as Passwords does with out2. The target folder is left for the
  // caller to make.
  QvArcExtractOptions AllTo(Qv7zFile& f, const fs::path& to) {
    QvArcExtractOptions o(f.SupportInfo());
    o.SetProcessAllFiles(true);
    o.SetOverwriteAll(true);
    o.SetExtractTo(QvLib::FidString(to.c_str()));
    return o;
  }
  TempDir dir_;
  Callback cb_;
};

}  // namespace

TEST_F(SevenZipFile, LoadListsRecords) {
  auto f = Open(Make("a.7z", "-m0=LZMA2"));
  QvLib::QvErrorInfo err;
  // The range -1, -1 checks the archive but keeps no records, so success here still leaves
  // IsLoaded false. An end of -1 with a start of 0 means up to the last record.
  ASSERT_TRUE(f->Load(-1, -1, nullptr, err)) << err.id;
  EXPECT_FALSE(f->IsLoaded());
  ASSERT_TRUE(f->Load(0, -1, nullptr, err)) << err.id;
  EXPECT_TRUE(f->IsFullyLoaded());
  EXPECT_EQ(f->GetArchiveType(), kQvArcType7z);
  EXPECT_EQ(f->GetNumberOfFiles(), 4);  // sub, a.txt, sub/b.txt, sub/c.bin
  // The stored name is sub/b.txt, so finding it in capitals shows that the lookup ignores case.
  const long long i = f->NameToIndex(QvLib::FidString("SUB/B.TXT"), err);
  ASSERT_GE(i, 0);
  QvFileDetails d;
  ASSERT_TRUE(f->GetFileInArchive(i, d, err));
  EXPECT_EQ(d.UncompressedSize(), 4);
  EXPECT_EQ(d.CompressionMethod(), kQvMethodLzma2);
  EXPECT_EQ(d.EncryptionMethod(), kQvEncryptionNone);
  EXPECT_TRUE(d.HasTimeStamp());
  // Two failures are kept apart: index 9 lies beyond the four records and gives 28, while index 0
  // after loading only 1 to 2 exists in the archive but is not loaded and gives 29. Indices
  // therefore count from the start of the archive, not of the loaded range.
  EXPECT_FALSE(f->GetFileInArchive(9, d, err));
  EXPECT_EQ(err.id, 28);
  ASSERT_TRUE(f->Load(1, 2, nullptr, err));
  EXPECT_FALSE(f->IsFullyLoaded());
  EXPECT_FALSE(f->GetFileInArchive(0, d, err));
  EXPECT_EQ(err.id, 29);
}

TEST_F(SevenZipFile, MethodNames) {
  EXPECT_EQ(Qv7zFile::MethodFromName(L"LZMA2:24"), kQvMethodLzma2);
  // A filter in front of the compression method is passed over, and the parameters after a colon
  // are ignored.
  EXPECT_EQ(Qv7zFile::MethodFromName(L"BCJ LZMA:24"), kQvMethodLzma);
  EXPECT_EQ(Qv7zFile::MethodFromName(L"Copy"), kQvMethodCopy7z);
  EXPECT_EQ(Qv7zFile::MethodFromName(L"PPMD:o6:mem24"), kQvMethodPpmd);
  // A filter name with no compression method beside it falls to the catch-all value.
  EXPECT_EQ(Qv7zFile::MethodFromName(L"ARM64"), kQvMethodOther);
  // "Deflate" is a prefix of this name, so matching by prefix alone could report the wrong method.
  EXPECT_EQ(Qv7zFile::MethodFromName(L"Deflate64"), kQvMethodDeflate64);
}

TEST_F(SevenZipFile, ExtractsAndTests) {
  auto f = Open(Make("x.7z", "-ms=on"));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f->Load(0, -1, nullptr, err));
  auto o = AllTo(*f, dir_.path / "out");
  fs::create_directories(dir_.path / "out");
  ASSERT_TRUE(f->ExtractFiles(o, err)) << err.id;
  EXPECT_EQ(Slurp(dir_.path / "out" / "sub" / "c.bin"), Slurp(dir_.path / "src" / "sub" / "c.bin"));
  EXPECT_EQ(Slurp(dir_.path / "out" / "a.txt"), Slurp(dir_.path / "src" / "a.txt"));
  QvArcTestOptions t(f->SupportInfo());
  t.SetTestOption(QvTestOption(1));
  EXPECT_TRUE(f->TestFiles(t, err)) << err.id;
  t.SetTestOption(QvTestOption(0));
  EXPECT_TRUE(f->TestFiles(t, err));
  // The setter itself rejects a value out of range, before TestFiles is involved.
  EXPECT_THROW(t.SetTestOption(QvTestOption(2)), QvLib::QvError);
  // Only the loaded range is extracted.
  ASSERT_TRUE(f->Load(1, 1, nullptr, err));
  auto o2 = AllTo(*f, dir_.path / "out2");
  fs::create_directories(dir_.path / "out2");
  ASSERT_TRUE(f->ExtractFiles(o2, err)) << err.id;
  size_t files = 0;
  // Adds 1 for a regular file and 0 for a folder. The expected total of 1 therefore needs record 1
  // to be a file, and any record extracted from outside the range would raise it.
  for (const auto& e : fs::recursive_directory_iterator(dir_.path / "out2")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(SevenZipFile, NotLoadedAndEmpty) {
  auto f = Open(Make("y.7z", ""));
  QvLib::QvErrorInfo err;
  auto o = AllTo(*f, dir_.path / "out");
  // Options can be built from an unloaded archive; the missing Load is noticed only on extraction,
  // as error 6.
  EXPECT_FALSE(f->ExtractFiles(o, err));
  EXPECT_EQ(err.id, 6);
  std::ofstream(dir_.path / "junk.7z") << "junk";
  auto j = Open(dir_.path / "junk.7z");
  // The load that keeps no records rejects a foreign file with the same code as a full load.
  EXPECT_FALSE(j->Load(-1, -1, nullptr, err));
  EXPECT_EQ(err.id, 25);
  EXPECT_FALSE(j->Load(0, -1, nullptr, err));
  EXPECT_EQ(err.id, 25);
}

TEST_F(SevenZipFile, Passwords) {
  auto h = Open(Make("h.7z", "-psecret -mhe=on"));
  QvLib::QvErrorInfo err;
  // With -mhe=on the item list is encrypted too, so Load needs the password. It fails with 34 and
  // does not turn to the callback, which the zero count confirms.
  EXPECT_FALSE(h->Load(0, -1, nullptr, err));
  EXPECT_EQ(err.id, 34);
  EXPECT_EQ(cb_.passwordAsks, 0);
  const QvLib::QvString pw("secret");
  ASSERT_TRUE(h->Load(0, -1, &pw, err)) << err.id;
  auto o = AllTo(*h, dir_.path / "out");
  fs::create_directories(dir_.path / "out");
  ASSERT_TRUE(h->ExtractFiles(o, err)) << err.id;  // the stored password is reused
  EXPECT_EQ(Slurp(dir_.path / "out" / "sub" / "b.txt"), "bee\n");

  auto d = Open(Make("d.7z", "-psecret"));
  // Without -mhe=on the headers stay readable: loading works with no password and the request
  // comes during extraction.
  ASSERT_TRUE(d->Load(0, -1, nullptr, err));
  EXPECT_TRUE(d->EncryptedFilesAreLoaded());
  auto o2 = AllTo(*d, dir_.path / "out2");
  fs::create_directories(dir_.path / "out2");
  cb_.passwordAnswer = 2;  // cancel
  EXPECT_FALSE(d->ExtractFiles(o2, err));
  EXPECT_EQ(err.id, 8);
  cb_.passwordAnswer = 1;
  cb_.password = "wrong";
  // The cancelled run above has already been counted. After the reset, one request has to serve
  // all the encrypted files, and a wrong answer ends the run without a second try.
  cb_.passwordAsks = 0;
  EXPECT_FALSE(d->ExtractFiles(o2, err));
  EXPECT_EQ(err.id, 34);
  EXPECT_EQ(cb_.passwordAsks, 1);
  cb_.password = "secret";
  // The object was loaded without a password, so "secret" can reach it only through a new request.
  // Success shows that the earlier wrong answer was not kept.
  ASSERT_TRUE(d->ExtractFiles(o2, err)) << err.id;
  EXPECT_EQ(Slurp(dir_.path / "out2" / "a.txt"), std::string(5000, 'a'));
}

TEST_F(SevenZipFile, ParentReferenceCheckedBeforeFolders) {
  fs::create_directories(dir_.path / "e" / "a");
  std::ofstream(dir_.path / "e" / "x" ) << "x";
  fs::create_directories(dir_.path / "e" / "deep");
  std::ofstream(dir_.path / "e" / "deep" / "y") << "y";
  const fs::path a = dir_.path / "evil.7z";
  // Run from e/a, the names ../x and ../deep/y point at real files, and -spf stores them with the
  // parent reference. Make does not fit here because it archives "." from src.
  if (Shell("cd " + Quote(dir_.path / "e" / "a") + " && 7z a -bd -spf " + Quote(a) + " ../x ../deep/y") != 0)
    GTEST_SKIP() << "7z could not store parent references";
  auto f = Open(a);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f->Load(0, -1, nullptr, err)) << err.id;
  // The target lies one level below t, so an escaping member would land in t, still inside the
  // temporary folder, where the checks below can see it.
  const fs::path target = dir_.path / "t" / "in";
  fs::create_directories(target);
  auto o = AllTo(*f, target);
  cb_.dotdot = 1;  // skip
  // Skipping every member still counts as success; only the stop answer turns the run into error
  // 8.
  EXPECT_TRUE(f->ExtractFiles(o, err)) << err.id;
  EXPECT_FALSE(fs::exists(dir_.path / "t" / "x"));
  EXPECT_FALSE(fs::exists(dir_.path / "t" / "deep"));  // no folder made for a skipped member
  cb_.dotdot = 4;  // stop
  EXPECT_FALSE(f->ExtractFiles(o, err));
  EXPECT_EQ(err.id, 8);
  EXPECT_FALSE(fs::exists(dir_.path / "t" / "deep"));
}

TEST(SevenZipFileModule, MissingModuleIs1400) {
  const char* old = std::getenv("QV_ENGINE_BIN_PATH");
  // Copied into a string because the pointer from getenv may no longer be valid once the
  // environment changes.
  const std::string keep = old ? old : "";
  QvSetEngineBinPath("/nonexistent");
  try {
    Qv7zFile f(QvLib::FidString("x.7z"));
    // Without this line a constructor that does not throw would let the test pass unnoticed. The
    // name x.7z need not exist, since the module is looked for first.
    ADD_FAILURE() << "made without its module";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 1400);
  }
  if (!keep.empty()) QvSetEngineBinPath(keep);
}

TEST_F(SevenZipFile, MessagesAndRegistration) {
  auto f = Open(Make("m.7z", ""));
  QvLib::QvMsg msg;
  // Engine error numbers and message numbers are separate ranges: error 1400 maps to message 1330,
  // and error 34 to message 133.
  EXPECT_TRUE(f->GetErrorMessage(QvLib::QvErrorInfo(1400, QvLib::kQvLevelFatal), msg));
  EXPECT_EQ(msg.id, 1330);
  EXPECT_EQ(QvGetArcLibString(1330), QvLib::QvString("Unable to load library.\n"));
  EXPECT_EQ(QvGetArcLibString(1302), QvLib::QvString("Extracting %1%"));
  EXPECT_TRUE(f->GetErrorMessage(QvLib::QvErrorInfo(34, QvLib::kQvLevelFatal), msg));
  EXPECT_EQ(msg.id, 133);
  // Registration comes before the lookup, which is expected to return a creator only for a known
  // format. The creator returns a raw pointer that the caller owns.
  QvRegister7zFormat();
  QvArchiveCreator create = QvArchiveFormatCreator(kQvArcType7z);
  ASSERT_NE(create, nullptr);
  std::unique_ptr<QvArchive> made(create(QvLib::FidString("x.7z")));
  EXPECT_EQ(made->GetArchiveType(), kQvArcType7z);
}

TEST_F(SevenZipFile, AbortRemovesThePartialFile) {
  std::ofstream(dir_.path / "src" / "big.bin") << std::string(8 << 20, 'z');
  auto f = Open(Make("big.7z", "-m0=Copy"));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f->Load(0, -1, nullptr, err));
  const fs::path out = dir_.path / "out";
  fs::create_directories(out);
  auto o = AllTo(*f, out);
  // The second poll aborts. Where it falls in the extraction is not fixed, so big.bin may be
  // absent or complete afterwards; a size other than 8388608 bytes (8 << 20) means a partial file
  // was left.
  cb_.abortAfter = 1;
  EXPECT_FALSE(f->ExtractFiles(o, err));
  EXPECT_EQ(err.id, 8);
  if (fs::exists(out / "big.bin")) {
    EXPECT_EQ(fs::file_size(out / "big.bin"), 8u << 20);  // only a whole file stays
  }
}

TEST_F(SevenZipFile, IncludeListAndVolumes) {
  auto f = Open(Make("inc.7z", ""));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f->Load(0, -1, nullptr, err));
  // Built without AllTo, which would select all files and leave the include list without effect.
  QvArcExtractOptions o(f->SupportInfo());
  o.SetExtractTo(QvLib::FidString((dir_.path / "none").c_str()));
  // A pattern that matches nothing is a success, and the target folder is not even created.
  o.AddIncludeFile(QvExtractFile(QvLib::FidString("nothing*"), 0));
  EXPECT_TRUE(f->ExtractFiles(o, err)) << err.id;
  EXPECT_FALSE(fs::exists(dir_.path / "none"));
  QvArcExtractOptions one(f->SupportInfo());
  one.SetExtractTo(QvLib::FidString((dir_.path / "one").c_str()));
  // A bare file name matches a member in a subfolder, and the member keeps its folder: the result
  // is one/sub/b.txt. Neither folder exists beforehand.
  one.AddIncludeFile(QvExtractFile(QvLib::FidString("b.txt"), 0));
  ASSERT_TRUE(f->ExtractFiles(one, err)) << err.id;
  EXPECT_EQ(Slurp(dir_.path / "one" / "sub" / "b.txt"), "bee\n");
  EXPECT_FALSE(fs::exists(dir_.path / "one" / "a.txt"));
  // Stored without compression, the 70000 bytes of c.bin exceed two volumes of 30720 bytes, so
  // reading it back crosses at least two volume boundaries. Make's return value is ignored because
  // the tool writes vol.7z.001 and its successors, not vol.7z.
  Make("vol.7z", "-mx=0 -v30k");
  auto v = Open(dir_.path / "vol.7z.001");
  ASSERT_TRUE(v->Load(0, -1, nullptr, err)) << err.id;
  EXPECT_EQ(v->GetNumberOfParts(), -1);
  auto ov = AllTo(*v, dir_.path / "vout");
  fs::create_directories(dir_.path / "vout");
  ASSERT_TRUE(v->ExtractFiles(ov, err)) << err.id;
  EXPECT_EQ(Slurp(dir_.path / "vout" / "sub" / "c.bin"), std::string(70000, '\x07'));
}

// Member times: the module gives UTC; the records hold local time at the member's date (as
// localtime_r gives it; "7z l -slt" where it uses the same offset), and extraction gives the files the
// source's modification times, to the second.
TEST_F(SevenZipFile, TimesAreLocalAsThe7zToolListsThem) {
  // Restores the zone in its destructor, so an ASSERT that returns early cannot leave New York
  // time set for later tests. The tzset call is needed because localtime_r is not required to read
  // TZ itself. The 7z processes started below inherit the variable.
  struct Zone {
    std::string old;
    bool had;
    Zone() : had(getenv("TZ") != nullptr) {
      if (had) old = getenv("TZ");
      setenv("TZ", "America/New_York", 1);
      tzset();
    }
    ~Zone() {
      if (had) setenv("TZ", old.c_str(), 1);
      else unsetenv("TZ");
      tzset();
    }
  } zone;
  // In New York 1700000001 is 2023-11-14 17:13:21, five hours behind UTC, and 1688888887 is
  // 2023-07-09 03:48:07, four hours behind. One fixed offset for all members would get one of them
  // wrong.
  const std::pair<const char*, time_t> files[] = {
      {"a.txt", 1700000001},      // November: standard time
      {"sub/b.txt", 1688888887},  // July: summer time
      {"sub/c.bin", 2000000003},  // 2033
  };
  for (const auto& [name, t] : files) {
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    // The times have to be set before Make, which stores them in the archive.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_.path / "src" / name).c_str(), ts, 0), 0);
  }
  const fs::path a = Make("t.7z", "-m0=LZMA2");
  // "Path = ..." then "Modified = YYYY-MM-DD HH:MM:SS.fffffff" for each member.
  std::map<std::string, std::string> peer;
  FILE* p = popen(("7z l -slt " + Quote(a) + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[4096];
  std::string path;
  while (fgets(line, sizeof line, p)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.rfind("Path = ", 0) == 0) path = l.substr(7);
    // The time belongs to the last Path line read. "Modified = " is 11 characters long, and the
    // next 19 hold the date and time up to the seconds, leaving out the fraction.
    if (l.rfind("Modified = ", 0) == 0) peer[path] = l.substr(11, 19);
  }
  pclose(p);
  auto f = Open(a);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f->Load(0, -1, nullptr, err)) << err.id;
  for (const auto& [name, t] : files) {
    SCOPED_TRACE(name);
    const long long i = f->NameToIndex(QvLib::FidString(name), err);
    ASSERT_GE(i, 0);
    QvFileDetails d;
    ASSERT_TRUE(f->GetFileInArchive(i, d, err));
    const QvLib::QvTimeStamp s = d.TimeStamp();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.GetYear(), s.GetMonth(), s.GetDay(),
                  s.GetHour(), s.GetMinute(), s.GetSecond());
    struct tm lt {};
    localtime_r(&t, &lt);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &lt);
    EXPECT_STREQ(text, expected);
    // 7z l converts every time with today's offset from UTC, so it agrees where the member's date has
    // the same daylight-saving state as today, and is an hour off elsewhere.
    ASSERT_EQ(peer.count(name), 1u);
    const time_t now = std::time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    // In January, for example, only a.txt is compared with the tool's text; in July only the other
    // two are.
    if (lt.tm_isdst == today.tm_isdst) {
      EXPECT_EQ(text, peer[name]);
    }
  }
  auto o = AllTo(*f, dir_.path / "out");
  fs::create_directories(dir_.path / "out");
  ASSERT_TRUE(f->ExtractFiles(o, err)) << err.id;
  for (const auto& [name, t] : files) {
    struct stat st {};
    ASSERT_EQ(stat((dir_.path / "out" / name).c_str(), &st), 0) << name;
    // st_mtime counts seconds in UTC, so an error in converting to local time and back would show
    // here as a shift of whole hours.
    EXPECT_EQ(st.st_mtime, t) << name;
  }
}
