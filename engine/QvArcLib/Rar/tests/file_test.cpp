// The RAR archive class over the shared sample archives: member records, extraction and its checks,
// encrypted archives refused, volumes located through the callback, damaged archives ending with their
// codes and nothing written outside the target folder.
#include <gtest/gtest.h>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Rar/QvRarFile.h"
#include "QvArcLib/Rar/QvRarMessages.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvLib/QvArcLibString.h"
#include "rar_test_support.h"

using namespace QvArcLib;
using namespace qvrartest;

// libarchive answers some damaged headers with an allocation it cannot get; it handles the null.
// Each sanitizer reads only its own options.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// The sanitizer runtime finds this function by its exact C name, so the extern "C" and the
// spelling both matter.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Plays the user: prompts get fixed answers and the status texts are kept, so a test can check
// what would have been shown.
struct Callback : QvArcCallback {
  std::wstring locate;  // folder answered to the locate prompt; empty: cancel
  int locateAsks = 0;
  int continueAnswer = 6;  // yes
  std::vector<std::wstring> running;
  // Only texts sent with option 1 are kept, already rendered, with the arguments filled in. The
  // encryption test searches the last of them.
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& text) override {
    if (option == 1) running.push_back(text.Render().ToWstring());
  }
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
  int MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvMsgBoxOption) override { return 7; }  // no
  // False means the user cancelled, and a Load that needs the volume then fails with error 8. True
  // comes with the folder filled in and a count of 1. The ask is counted before the answer is
  // chosen, so cancelled prompts count too.
  bool ExtractLocationPrompt(const QvLib::FidString&, QvLib::FidString& folder, int, QvLib::FidList&,
                             int& count) override {
    ++locateAsks;
    if (locate.empty()) return false;
    folder = QvLib::FidString(locate.c_str());
    count = 1;
    return true;
  }
};

// The archive is given a pointer to cb, so cb has to outlive it; the tests declare cb first for
// that reason. Nothing is loaded yet, so each test chooses its own range.
std::unique_ptr<QvRarFile> Open(const fs::path& p, Callback& cb) {
  auto f = std::make_unique<QvRarFile>(QvLib::FidString(p.c_str()));
  f->SetCallbacks(&cb);
  return f;
}

// Selects all members and settles the overwrite question beforehand, so that extraction need not
// ask. The options start from what the given archive reports in SupportInfo.
QvArcExtractOptions AllTo(QvRarFile& f, const fs::path& to) {
  QvArcExtractOptions o(f.SupportInfo());
  o.SetProcessAllFiles(true);
  o.SetOverwriteAll(true);
  o.SetExtractTo(QvLib::FidString(to.c_str()));
  return o;
}

}  // namespace

TEST(RarFile, RecordsAndExtraction) {
  QV_REQUIRE_SAMPLES();
  Callback cb;
  auto f = Open(Sample("rar.rar"), cb);
  QvLib::QvErrorInfo err;
  // The numbers are the first and last member index, and -1 as the last means up to the end: (0,
  // -1) takes all five members here, while (1, 2) would take two.
  ASSERT_TRUE(f->Load(0, -1, nullptr, err)) << err.id;
  EXPECT_EQ(f->GetArchiveType(), kQvArcTypeRar);
  EXPECT_EQ(f->GetNumberOfFiles(), 5);
  QvFileDetails d;
  const long long i = f->NameToIndex(QvLib::FidString("testdir/test.txt"), err);
  // NameToIndex gives -1 for an unknown name, so the index is asserted before it is used.
  ASSERT_GE(i, 0);
  ASSERT_TRUE(f->GetFileInArchive(i, d, err));
  EXPECT_EQ(d.UncompressedSize(), 20);
  EXPECT_TRUE(d.HasCrc32());
  EXPECT_EQ(d.EncryptionMethod(), kQvEncryptionNone);
  EXPECT_TRUE(d.HasTimeStamp());
  ASSERT_TRUE(f->GetFileInArchive(f->NameToIndex(QvLib::FidString("testlink"), err), d, err));
  EXPECT_TRUE(d.FileAttributes().Symlink());
  TempDir dir;
  const fs::path out = dir.path / "out";
  fs::create_directories(out);
  auto o = AllTo(*f, out);
  ASSERT_TRUE(f->ExtractFiles(o, err)) << err.id;
  // The contents are compared only where bsdtar is installed; the folder, link and TestFiles
  // checks run either way.
  if (std::system("command -v bsdtar >/dev/null 2>&1") == 0) {
    EXPECT_EQ(Slurp(out / "testdir" / "test.txt"),
              Capture("bsdtar -xOf " + Quote(Sample("rar.rar")) + " testdir/test.txt"));
  }
  EXPECT_TRUE(fs::is_directory(out / "testemptydir"));
  // is_symlink looks at the link itself and read_symlink at its stored text, so a plain copy of
  // the target in its place would fail.
  EXPECT_TRUE(fs::is_symlink(out / "testlink"));
  EXPECT_EQ(fs::read_symlink(out / "testlink"), "test.txt");
  QvArcTestOptions t(f->SupportInfo());
  t.SetTestOption(QvTestOption(1));
  EXPECT_TRUE(f->TestFiles(t, err)) << err.id;
}

// Covers a partly loaded archive: what the queries answer outside the range, and that extraction
// keeps to the range.
TEST(RarFile, LoadRangeAndQueries) {
  QV_REQUIRE_SAMPLES();
  Callback cb;
  auto f = Open(Sample("rar5_multiple_files.rar"), cb);
  QvLib::QvErrorInfo err;
  // A range of (-1, -1) succeeds but loads no members, so IsLoaded stays false afterwards.
  ASSERT_TRUE(f->Load(-1, -1, nullptr, err));
  EXPECT_FALSE(f->IsLoaded());
  ASSERT_TRUE(f->Load(1, 2, nullptr, err)) << err.id;
  EXPECT_FALSE(f->IsFullyLoaded());
  QvFileDetails d;
  // Member 0 exists in the archive but lies outside the loaded range 1 to 2, and that gives error
  // 29. A name that is not found gives error 32 instead.
  EXPECT_FALSE(f->GetFileInArchive(0, d, err));
  EXPECT_EQ(err.id, 29);
  EXPECT_EQ(f->NameToIndex(QvLib::FidString("nope"), err), -1);
  EXPECT_EQ(err.id, 32);
  TempDir dir;
  auto o = AllTo(*f, dir.path);
  ASSERT_TRUE(f->ExtractFiles(o, err)) << err.id;
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path)) files += e.is_regular_file();
  // SetProcessAllFiles(true) means all loaded members, not all in the archive: indexes 1 and 2
  // give two files.
  EXPECT_EQ(files, 2u);
  QvRarFile none(QvLib::FidString("x.rar"));
  none.SetCallbacks(&cb);
  // Load was never called on this object, so extraction stops with error 6, whatever the options
  // say.
  EXPECT_FALSE(none.ExtractFiles(o, err));
  EXPECT_EQ(err.id, 6);
}

// Encryption shows up at two points. With encrypted headers Load itself fails; with encrypted
// members only, Load succeeds and extraction fails. Both report error 2.
TEST(RarFile, EncryptionIsRefusedWithAMessage) {
  QV_REQUIRE_SAMPLES();
  Callback cb;
  QvLib::QvErrorInfo err;
  auto h = Open(Sample("rar5_encrypted_filenames.rar"), cb);
  EXPECT_FALSE(h->Load(0, -1, nullptr, err));
  EXPECT_EQ(err.id, 2);
  // back() on an empty vector is undefined, so the test has to stop here if no text arrived.
  ASSERT_FALSE(cb.running.empty());
  // The wording is that of row 709, and the archive's name must have replaced its %1%.
  EXPECT_NE(cb.running.back().find(L"Encrypted RAR archives cannot be opened"), std::wstring::npos);
  EXPECT_NE(cb.running.back().find(L"rar5_encrypted_filenames.rar"), std::wstring::npos);
  auto m = Open(Sample("rar4_encrypted.rar"), cb);
  ASSERT_TRUE(m->Load(0, -1, nullptr, err)) << err.id;
  EXPECT_TRUE(m->EncryptedFilesAreLoaded());
  TempDir dir;
  auto o = AllTo(*m, dir.path);
  EXPECT_FALSE(m->ExtractFiles(o, err));
  EXPECT_EQ(err.id, 2);
  for (const auto& e : fs::directory_iterator(dir.path)) {
    QvFileDetails d;
    // The name of the extracted entry serves as the member name, which works because only the top
    // level of the folder is listed.
    const long long i = m->NameToIndex(QvLib::FidString(e.path().filename().c_str()), err);
    ASSERT_GE(i, 0);
    ASSERT_TRUE(m->GetFileInArchive(i, d, err));
    EXPECT_EQ(d.EncryptionMethod(), kQvEncryptionNone) << e.path();  // only plain members came out
  }
  QvLib::QvMsg msg;
  // The class maps its error ids to message rows: 1002 becomes row 732 and 1014 becomes row 745.
  EXPECT_TRUE(m->GetErrorMessage(QvLib::QvErrorInfo(1002, QvLib::kQvLevelFatal), msg));
  EXPECT_EQ(msg.id, 732);
  EXPECT_TRUE(m->GetErrorMessage(QvLib::QvErrorInfo(1014, QvLib::kQvLevelFatal), msg));
  EXPECT_EQ(msg.id, 745);
}

TEST(RarFile, VolumesLocatedThroughTheCallback) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  fs::create_directories(dir.path / "a");
  fs::create_directories(dir.path / "b");
  for (int i = 1; i <= 8; ++i) {
    const std::string n = "rar5_multiarchive.part0" + std::to_string(i) + ".rar";
    // Volumes 1 to 4 go to folder a and 5 to 8 to folder b, so the search beside the first volume
    // fails at the fifth. Links avoid copying the samples.
    fs::create_symlink(Sample(n), dir.path / (i < 5 ? "a" : "b") / n);
  }
  Callback cb;
  QvLib::QvErrorInfo err;
  auto f = Open(dir.path / "a" / "rar5_multiarchive.part01.rar", cb);
  EXPECT_FALSE(f->Load(0, -1, nullptr, err));
  EXPECT_EQ(err.id, 8);  // the prompt was cancelled
  // The archive holds a pointer to cb, so the new answer reaches the same object, and Load can be
  // repeated after its failure.
  cb.locate = (dir.path / "b").wstring();
  ASSERT_TRUE(f->Load(0, -1, nullptr, err)) << err.id;
  EXPECT_EQ(f->GetNumberOfParts(), -1);
  EXPECT_GT(f->GetNumberOfFiles(), 0);
  const fs::path out = dir.path / "out";
  fs::create_directories(out);
  auto o = AllTo(*f, out);
  ASSERT_TRUE(f->ExtractFiles(o, err)) << err.id;
  for (long long i = 0; i < f->GetNumberOfFiles(); ++i) {
    QvFileDetails d;
    ASSERT_TRUE(f->GetFileInArchive(i, d, err));
    // Directories have no file size to compare.
    if (d.FileAttributes().Directory()) continue;
    const fs::path p = out / QvLib::FidString(d.Filename()).ToWstring();
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(static_cast<long long>(fs::file_size(p)), d.UncompressedSize());
  }
}

TEST(RarFile, DamagedSamplesEndWithCodesInsideTheTarget) {
  QV_REQUIRE_SAMPLES();
  TempDir dir;
  const fs::path target = dir.path / "in";
  fs::create_directories(target);
  int failures = 0;
  for (const auto& e : fs::directory_iterator(Samples())) {
    const std::string name = e.path().filename().string();
    // 8u << 20 is 8,388,608 bytes. Larger samples are passed over, and so are the parts of volume
    // sets, known by their names.
    if (!e.is_regular_file() || e.file_size() > (8u << 20) || name.find("multivolume.part") != std::string::npos ||
        name.find("multiarchive") != std::string::npos)
      continue;
    SCOPED_TRACE(name);
    Callback cb;
    cb.continueAnswer = 6;
    auto f = Open(e.path(), cb);
    QvLib::QvErrorInfo err;
    // A failed Load must name an error, and leaves nothing to test or extract. The continue also
    // keeps a sample from being counted twice.
    if (!f->Load(0, -1, nullptr, err)) {
      EXPECT_NE(err.id, 0);
      ++failures;
      continue;
    }
    QvArcTestOptions t(f->SupportInfo());
    t.SetTestOption(QvTestOption(1));
    if (!f->TestFiles(t, err)) {
      EXPECT_NE(err.id, 0);
      ++failures;
    }
    // Each sample gets its own folder, so equal member names in two samples do not meet.
    // Extraction is tried even after a failed test, but its failures are not counted.
    auto o = AllTo(*f, target / name);
    fs::create_directories(target / name);
    if (!f->ExtractFiles(o, err)) {
      EXPECT_NE(err.id, 0);
    }
  }
  // At least six samples must fail, so a run that met no damaged archive cannot pass.
  EXPECT_GT(failures, 5);
  // A member path that climbs two levels, such as in/name/../../x, would land beside the target
  // folder and be listed here.
  for (const auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path(), target);
}

TEST(RarFile, MessagesAndRegistration) {
  QvRarFile f(QvLib::FidString("x.rar"));
  // Run alone, this test has only constructed a QvRarFile by now, and the RAR rows are already
  // found, before QvRegisterRarFormat is called.
  EXPECT_EQ(QvGetArcLibString(742), QvLib::QvString("Bad data detected (or incorrect password).\n"));
  EXPECT_EQ(QvGetArcLibString(702), QvLib::QvString("Testing %1%\tFAILED"));
  QvLib::QvMsg msg;
  EXPECT_TRUE(f.GetErrorMessage(QvLib::QvErrorInfo(1010, QvLib::kQvLevelFatal), msg));
  EXPECT_EQ(msg.id, 741);
  EXPECT_TRUE(f.GetErrorMessage(QvLib::QvErrorInfo(2, QvLib::kQvLevelFatal), msg));
  // Row 102 lies outside the RAR rows, which run from 700 to 745, so this id is answered from
  // another part of the table.
  EXPECT_EQ(msg.id, 102);
  QvRegisterRarFormat();
  ASSERT_NE(QvArchiveFormatCreator(kQvArcTypeRar), nullptr);
}
