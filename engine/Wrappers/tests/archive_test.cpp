// The archive object: its error rules (which operations clear, set or leave the error), the boundary
// that turns every exception into a code, the queries, the factory's answers and the alert setter.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvFakeArchive.h"
#include "QvLib/QvHooks.h"
#include "Wrappers/QvEngineArchive.h"
#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvEngineAlerts.h"
#include "qvengine/QvUnzipFiles.h"

namespace {

// Tests the archive object on top of the scripted fake, then the factory, the alert hooks and the
// one-call unzip, partly on real temporary files. Harness hands the fake to the wrapper and keeps
// a raw pointer, through which a test scripts replies before a call and inspects the received
// options after it. Since the wrapper owns the fake, that pointer must not be used once the
// archive is gone.
struct Harness {
  QvFakeArchive* fake;
  std::unique_ptr<QvEngineArchive> archive;
  explicit Harness(const char* name = "/tmp/fake.zip") : fake(new QvFakeArchive(name)) {
    archive = std::make_unique<QvEngineArchive>(std::unique_ptr<QvArcLib::QvArchive>(fake));
  }
};

// No operation here reports code 99, so finding it after a call proves the error was left alone,
// while null proves it was cleared.
QvErrorRef Stale() { return std::make_shared<QvErrorDescription>(99, std::nullopt); }

TEST(ArchiveObject, LoadAndEncryptLeaveTheErrorOnSuccessOthersClearIt) {
  Harness h;
  QvErrorRef error = Stale();
  EXPECT_TRUE(h.archive->loadWithPassword(std::string("pw"), &error));
  EXPECT_EQ(error->code(), 99);
  EXPECT_TRUE(*h.fake->loadPassword == "pw");
  // Reuses the stale error that the load has just left in place, so the next check covers both
  // calls.
  EXPECT_TRUE(h.archive->encryptArchive(QvArcEncryptOptions(), &error));
  EXPECT_EQ(error->code(), 99);
  EXPECT_TRUE(h.archive->testFilesWithOptions(QvArcTestOptions(), &error));
  EXPECT_EQ(error, nullptr);
  // The test operation has cleared the error, so a new stale one is needed to show that rename
  // clears it too.
  error = Stale();
  EXPECT_TRUE(h.archive->renameFiles(QvArcRenameOptions(), &error));
  EXPECT_EQ(error, nullptr);
  // A null error pointer is allowed everywhere.
  EXPECT_TRUE(h.archive->addFiles(QvArcAddOptions(), nullptr));
  EXPECT_TRUE(h.archive->loadWithPassword(std::nullopt, nullptr));
}

TEST(ArchiveObject, AWarningAnswersTrueWithAnError) {
  Harness h;
  h.fake->report = QvLib::QvErrorInfo(210, QvLib::kQvLevelWarning);
  QvErrorRef error;
  EXPECT_TRUE(h.archive->addFiles(QvArcAddOptions(), &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 210);
  // Load and rename report only when they answer false.
  error.reset();
  // The fake still reports 210 with a true answer, and rename drops it where addFiles passed it
  // on.
  EXPECT_TRUE(h.archive->renameFiles(QvArcRenameOptions(), &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_TRUE(h.archive->loadWithPassword(std::nullopt, &error));
  EXPECT_EQ(error, nullptr);
  h.fake->answer = false;
  h.fake->report = QvLib::QvErrorInfo(0, QvLib::kQvLevelNone);
  // A false answer yields an error object even when its code is 0, so callers have to go by the
  // result or the pointer, not by a nonzero code.
  EXPECT_FALSE(h.archive->loadWithPassword(std::nullopt, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 0);
}

TEST(ArchiveObject, NoExceptionCrossesTheInterface) {
  struct Case {
    std::function<void()> thrower;
    int code;
  };
  // Running out of memory becomes 4, and anything foreign to the engine becomes 38, even a thrown
  // int. An engine error keeps its own code, here 212.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, 4},
      {[] { throw std::runtime_error("unexpected"); }, 38},
      {[] { throw 17; }, 38},
      {[] { throw QvLib::QvSevereError(212); }, 212},
  };
  for (const Case& c : cases) {
    Harness h;
    // The thrower runs in the fake's Finish, so the exception passes through the wrapper's call
    // into the engine.
    h.fake->onOperation = c.thrower;
    QvErrorRef error;
    // Starts as true so that the false expected below can only come from the call.
    bool ok = true;
    EXPECT_NO_THROW(ok = h.archive->extractFilesWithOptions(QvArcExtractOptions(), &error));
    EXPECT_FALSE(ok);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), c.code);
  }
}

TEST(ArchiveObject, QueriesNamesAndMembers) {
  // The fake answers the Zip type and the same switches for both harnesses, so the different
  // answers about empty folders come from the archive's name. The upper-case extension shows that
  // case does not matter there.
  Harness h("/tmp/Some.LZH");
  EXPECT_FALSE(h.archive->supportInfo()->supportsStoringEmptyFolders());
  Harness z("/tmp/some.zip");
  EXPECT_TRUE(z.archive->supportInfo()->supportsStoringEmptyFolders());
  EXPECT_TRUE(z.archive->supportInfo()->supportsAddFiles());
  EXPECT_FALSE(z.archive->supportInfo()->supportsSplitArchive());
  EXPECT_TRUE(z.archive->supportInfo()->supportsAddArchiveComment()) << "answers SupportsSetArchiveComment";

  EXPECT_EQ(z.archive->archiveName(), "/tmp/some.zip");
  z.archive->setArchiveName(std::string("/tmp/other.zip"));
  EXPECT_EQ(z.archive->archiveName(), "/tmp/other.zip");
  EXPECT_EQ(z.archive->numberOfFiles(), 3);
  EXPECT_EQ(z.archive->numberOfParts(), 0);

  QvErrorRef error = Stale();
  EXPECT_EQ(z.archive->nameToIndex("b.txt", &error), 1);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(z.archive->nameToIndex("nope", &error), -1);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 32);

  error = Stale();
  // Index 2 is the last of the three members: 100 * (2 + 1) gives the 300 below, and the
  // compressed size the fake never sets comes back as -1.
  std::unique_ptr<QvFileDetails> d = z.archive->fileInArchive(2, &error);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(d->filename(), "dir/c.txt");
  EXPECT_EQ(d->uncompressedSize(), 300);
  EXPECT_EQ(d->compressedSize(), -1);
  EXPECT_EQ(d->crc32(), 0xCAFEBABEu);
  // 3 is one past the last index, and the engine's code 28 has to reach the caller unchanged.
  EXPECT_EQ(z.archive->fileInArchive(3, &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 28);
}

TEST(ArchiveObject, DestroyingUnloadsTheEngineArchive) {
  // Lives outside the inner scope because the fake, with its own count, is destroyed together with
  // the harness. The expected 1 also shows that unloading happens just once.
  int unloads = 0;
  {
    Harness h;
    h.fake->unloadCounter = &unloads;
  }
  EXPECT_EQ(unloads, 1);
}

TEST(ArchiveObject, ErrorTextsOfTheEngine) {
  Harness h;
  QvErrorDescription interrupted(8, std::nullopt);
  // The engine's text keeps its trailing newline. A code without a text gives an empty string, not
  // a placeholder.
  EXPECT_EQ(h.archive->getArcLibErrorString(interrupted, 40), "Interrupted\n");
  EXPECT_EQ(h.archive->getArcLibErrorString(QvErrorDescription(35, std::nullopt), 40), "");
  EXPECT_EQ(h.archive->getArcLibErrorString(QvErrorDescription(123456, std::nullopt), 40), "");
}

TEST(ArchiveObject, AbortBeforeAnOperationHasNoEffectOnIt) {
  Harness h;
  // Starts as true, so a false afterwards proves that the hook ran and saw no abort.
  bool sawAbort = true;
  h.fake->onLoad = [&](QvArcLib::QvArcCallback& cb, QvLib::QvErrorInfo&) {
    sawAbort = cb.AbortByUser();
    return true;
  };
  // Sent while nothing is running, this request must not carry over into the load that follows.
  h.archive->abort();
  EXPECT_TRUE(h.archive->loadWithPassword(std::nullopt, nullptr));
  EXPECT_FALSE(sawAbort);
}

TEST(ArchiveFactory, TypeStringsAndDetection) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/qvwrappers_factory_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  // An end-of-central-directory record alone, 4 signature bytes plus 18 zero bytes, makes the 22
  // bytes of a valid empty Zip archive.
  std::ofstream(dir / "x.zip") << "PK\x05\x06" << std::string(18, '\0');
  // Neither this content nor that of x.LZH is an archive, so their detected types must come from
  // the extension, with case ignored.
  std::ofstream(dir / "x.dmg") << "data";
  std::ofstream(dir / "x.LZH") << "data";
  std::ofstream(dir / "x.txt") << "plain text, no archive";

  EXPECT_EQ(QvArchiveFactory::detectArchiveTypeAtPath((dir / "x.zip").string()), "zip");
  EXPECT_EQ(QvArchiveFactory::detectArchiveTypeAtPath((dir / "x.dmg").string()), "dmg");
  EXPECT_EQ(QvArchiveFactory::detectArchiveTypeAtPath((dir / "x.LZH").string()), "lha");
  EXPECT_EQ(QvArchiveFactory::detectArchiveTypeAtPath((dir / "x.txt").string()), std::nullopt);
  EXPECT_EQ(QvArchiveFactory::detectArchiveTypeAtPath((dir / "missing.zip").string()), std::nullopt);

  std::string zip = (dir / "x.zip").string();
  // "dmg" is a type that detection can answer, yet asking for an archive object of that type gives
  // null.
  EXPECT_EQ(QvArchiveFactory::archiveWithName(zip, std::string("dmg")), nullptr);
  EXPECT_EQ(QvArchiveFactory::archiveWithName(zip, std::string("ZIP")), nullptr) << "compared exactly";
  EXPECT_EQ(QvArchiveFactory::archiveWithName((dir / "x.txt").string(), std::nullopt), nullptr);
  EXPECT_EQ(QvArchiveFactory::archiveWithName((dir / "missing").string(), std::nullopt), nullptr);
  std::filesystem::remove_all(dir);
}

QvEngineAlertAnswer RecordAlert(const std::string& title, const std::string& text);
// The reporter is passed as a plain function without state of its own, so what it receives is kept
// in globals.
std::string g_title, g_text;
QvEngineAlertAnswer RecordAlert(const std::string& title, const std::string& text) {
  g_title = title;
  g_text = text;
  return QvEngineAlertAnswer::kContinue;
}

TEST(EngineAlerts, TheApplicationsReporterShowsTheHooksReport) {
  // The setter returns the previous reporter. Null is expected here, so no earlier test may leave
  // one installed; this one removes its own again below.
  EXPECT_EQ(QvSetEngineAlertReporter(&RecordAlert), nullptr);
  _qvarclib_assert(L"src/QvArcLib/Unit", 12);
  EXPECT_EQ(g_title, "FATAL ERROR (QvArcLib)");
  EXPECT_EQ(g_text, "Assert failure in Module: src/QvArcLib/Unit Line number: 12");
  _qvlib_interpret_api_failure(L"f", 3);
  EXPECT_EQ(g_title, "FATAL ERROR (QvLib)");
  // rfind with start position 0 can match only at the beginning, so this compares the prefix and
  // leaves the rest of the text open.
  EXPECT_EQ(g_text.rfind("Unexpected API failure in Module: ", 0), 0u);
  EXPECT_EQ(QvSetEngineAlertReporter(nullptr), &RecordAlert);
  // Cleared so that a title still empty after the next report proves RecordAlert was not called.
  g_title.clear();
  _qvarclib_assert(L"f", 1);  // no reporter: logged, continues
  EXPECT_EQ(g_title, "");
}

}  // namespace

namespace {

TEST(UnzipFiles, ExtractsEveryMemberWithoutItsStoredPath) {
  char tmpl[] = "/tmp/qvwrappers_unzip_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::filesystem::create_directories(dir / "src/docs/deep");
  std::ofstream(dir / "src/docs/readme.txt") << "read me";
  std::ofstream(dir / "src/docs/deep/data.bin") << std::string(100000, 'd');
  // Changing into src first makes the stored names start with docs/, which gives the extraction
  // paths to drop. The command needs the zip tool to be installed.
  ASSERT_EQ(std::system(("cd '" + (dir / "src").string() + "' && zip -q -r ../a.zip docs").c_str()), 0);
  EXPECT_TRUE(UnzipFiles((dir / "a.zip").wstring().c_str(), (dir / "flat").wstring().c_str()));
  // "read me" is 7 bytes long. Finding both files directly under flat shows that docs/ and
  // docs/deep/ were left out, and the test never creates that folder itself.
  EXPECT_EQ(std::filesystem::file_size(dir / "flat/readme.txt"), 7u);
  EXPECT_EQ(std::filesystem::file_size(dir / "flat/data.bin"), 100000u);
  std::filesystem::remove_all(dir);
}

TEST(UnzipFiles, RefusesWhatIsNotAZipArchive) {
  char tmpl[] = "/tmp/qvwrappers_unzip_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::ofstream(dir / "plain.zip") << "this is not an archive";
  EXPECT_FALSE(UnzipFiles((dir / "plain.zip").wstring().c_str(), (dir / "out").wstring().c_str()));
  EXPECT_FALSE(UnzipFiles((dir / "missing.zip").wstring().c_str(), (dir / "out").wstring().c_str()));
  EXPECT_FALSE(UnzipFiles(nullptr, L"/tmp"));
  // The output folder may exist or not, but it must hold nothing. The exists check comes first
  // because is_empty throws on a missing path.
  EXPECT_FALSE(std::filesystem::exists(dir / "out") && !std::filesystem::is_empty(dir / "out"));
  std::filesystem::remove_all(dir);
}

}  // namespace
