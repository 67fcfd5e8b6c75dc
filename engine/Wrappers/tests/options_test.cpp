// The option containers: what is stored, what reaches the engine's option object when the operation
// runs (set values only, lists after properties), and how a refused operation or option ends (false
// with code 1, never an exception).
#include <gtest/gtest.h>

#include <filesystem>

#include "QvFakeArchive.h"
#include "Wrappers/QvEngineArchive.h"
#include "Wrappers/QvOptionApplier.h"

namespace {

// Every test builds its own engine archive around a fake. The archive owns the fake through the
// unique_ptr, while the raw pointer stays behind so that a test can change what the fake supports
// and look at the options it last received. The order of the members matters: fake must be
// initialised before archive takes it over, and the pointer is good only as long as archive lives.
struct Harness {
  QvFakeArchive* fake = new QvFakeArchive();
  QvEngineArchive archive{std::unique_ptr<QvArcLib::QvArchive>(fake)};
};

// The two overloads turn both of the engine's string types into UTF-8 by way of a wide string, so
// the assertions can compare them with plain literals.
std::string Text(const QvLib::FidString& s) { return QvLib::QvToUtf8(s.ToWstring()); }
std::string Text(const QvLib::QvString& s) { return QvLib::QvToUtf8(s.ToWstring()); }

TEST(OptionContainer, UnsetReadsAsFalseZeroOrNothingAndNullRemoves) {
  QvArcAddOptions add;
  EXPECT_FALSE(add.spanning());
  EXPECT_EQ(add.compressionLevel(), 0);
  EXPECT_FALSE(add.encryptionPassword().has_value());
  EXPECT_FALSE(add.timeAfter().has_value());
  // This comes after the reads above, so it also shows that a getter does not store the default it
  // answers.
  EXPECT_TRUE(add.options().empty());

  add.setEncryptionPassword(std::string("pw"));
  add.setTimeAfter(std::chrono::system_clock::now());
  add.setDosNames(true);
  EXPECT_EQ(add.encryptionPassword(), "pw");
  EXPECT_TRUE(add.useDosNames());
  EXPECT_EQ(add.options().count("useDosNames"), 1u) << "stored under the getter's name";
  add.setEncryptionPassword(std::nullopt);
  add.setTimeAfter(std::nullopt);
  EXPECT_FALSE(add.encryptionPassword().has_value());
  // Three values were set and two were taken out with nullopt. A size of 1 means that removal
  // erases the entry instead of keeping an empty one.
  EXPECT_EQ(add.options().size(), 1u);
}

TEST(OptionContainer, GenericAccessByGetterOrSetterName) {
  QvArcTestOptions test;
  EXPECT_TRUE(test.setOption("setEncryptionPassword", QvOptionValue(std::string("x"))));
  EXPECT_EQ(test.password(), "x");
  EXPECT_TRUE(test.option("password").has_value());
  EXPECT_FALSE(test.setOption("setPassword", QvOptionValue(std::string("y"))))
      << "test options answer setEncryptionPassword, not setPassword";
  QvArcEncryptOptions enc;
  EXPECT_TRUE(enc.setOption("setPassword", QvOptionValue(std::string("y"))));
  EXPECT_FALSE(test.setOption("testOption", QvOptionValue(true))) << "a value of the wrong kind is refused";
  // The value went in under the setter's name and is cleared here under the getter's name: both
  // names lead to the same entry.
  EXPECT_TRUE(test.setOption("password", std::nullopt));
  EXPECT_FALSE(test.password().has_value());

  // Delete and rename options carry only their lists, so their tables are empty and generic access
  // refuses a name such as tempPath that other containers know.
  EXPECT_TRUE(QvArcDeleteOptions().dynamicTable().empty());
  EXPECT_TRUE(QvArcRenameOptions().dynamicTable().empty());
  EXPECT_FALSE(QvArcDeleteOptions().setOption("tempPath", QvOptionValue(std::string("/t"))));
  // These sizes and the entry at index 2 pin the tables down: adding, removing or reordering an
  // option means changing the expectations here too.
  EXPECT_EQ(QvArcExtractOptions().dynamicTable().size(), 19u);
  EXPECT_EQ(QvArcAddOptions().dynamicTable().size(), 17u);
  EXPECT_EQ(QvArcEncryptOptions().dynamicTable().size(), 3u);
  EXPECT_STREQ(QvArcAddOptions().dynamicTable()[2].setter, "setDosNames");
}

TEST(OptionContainer, OnlySetValuesReachTheEngine) {
  Harness h;
  h.fake->Support().lowercase = false;  // never set, so never asked
  QvArcExtractOptions o;
  o.setOverwriteAll(true);
  o.setExtractTo(std::string("/out/dir"));
  o.includeFile("docs/*.txt");
  // The second argument must arrive as the strip count 3. The include before it leaves the
  // argument out and must arrive with 0.
  o.includeFile("plain.txt", 3);
  o.excludeFile("skip?.bin");
  QvErrorRef error;
  ASSERT_TRUE(h.archive.extractFilesWithOptions(o, &error));
  EXPECT_EQ(error, nullptr);
  const QvArcLib::QvArcExtractOptions& core = *h.fake->lastExtract;
  EXPECT_TRUE(core.OverwriteAll());
  EXPECT_FALSE(core.OverwriteNone());
  EXPECT_FALSE(core.LowercaseNames());
  EXPECT_EQ(Text(core.ExtractTo()), "/out/dir");
  ASSERT_EQ(core.IncludeFileCount(), 2);
  QvArcLib::QvExtractFile f;
  ASSERT_TRUE(core.GetIncludeFile(0, f));
  EXPECT_TRUE(f.wildcard);
  EXPECT_EQ(f.stripCount, 0);
  ASSERT_TRUE(core.GetIncludeFile(1, f));
  EXPECT_FALSE(f.wildcard);
  EXPECT_EQ(f.stripCount, 3);
  ASSERT_EQ(core.ExcludeFileCount(), 1);
  QvLib::FidString ex;
  ASSERT_TRUE(core.GetExcludeFile(0, ex));
  EXPECT_EQ(Text(ex), "skip?.bin");

  // Applying leaves the container as it was, so it can be used again.
  EXPECT_EQ(o.includeFiles().size(), 2u);
  ASSERT_TRUE(h.archive.extractFilesWithOptions(o, &error));
  // A second run must again deliver 2 includes. A count of 4 would mean that the lists pile up
  // from one run to the next. The options are read through the fake again because core was bound
  // after the first run.
  EXPECT_EQ(h.fake->lastExtract->IncludeFileCount(), 2);
}

TEST(OptionContainer, AddDeleteRenameAndEncryptLists) {
  Harness h;
  QvErrorRef error;
  std::string tmp = std::filesystem::temp_directory_path().string();

  QvArcAddOptions add;
  add.setCompressionMethod(7);
  add.setCompressionLevel(9);
  add.includeFile("/data/a", std::string("/data"), true);
  add.includeFile("/data/b", std::nullopt, false);
  add.excludeFile("*.o", true);
  ASSERT_TRUE(h.archive.addFiles(add, &error));
  const QvArcLib::QvArcAddOptions& ca = *h.fake->lastAdd;
  // The interface's method number 7 has to come out as this engine constant, just as the
  // encryption number 5 further down has to come out as AES-256.
  EXPECT_EQ(ca.CompressionMethod(), QvArcLib::kQvCompLzma);
  EXPECT_EQ(ca.CompressionLevel(), 9);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix. The caller set no temporary folder here, yet the engine gets one below the system's.
  EXPECT_EQ(Text(ca.TempPath()).rfind(tmp, 0), 0u) << Text(ca.TempPath());
  QvArcLib::QvArcFilespec spec;
  ASSERT_TRUE(ca.GetIncludeFilespec(0, spec));
  EXPECT_EQ(Text(spec.fullPath), "/data/a");
  EXPECT_EQ(Text(spec.basePath), "/data");
  EXPECT_TRUE(spec.secondPath.IsEmpty());
  // No caller passes this value: an add spec arrives with 7 and the delete spec further down with
  // 0.
  EXPECT_EQ(spec.storePathOption, 7);
  EXPECT_TRUE(spec.recurse);
  ASSERT_TRUE(ca.GetIncludeFilespec(1, spec));
  // Being initialised and being empty are checked separately because the engine's strings tell an
  // empty text from a null one. The rename below relies on the other case, a null name.
  EXPECT_TRUE(spec.basePath.IsInitialized() && spec.basePath.IsEmpty()) << "no folder: an empty base path";
  ASSERT_TRUE(ca.GetExcludeFilespec(0, spec));
  EXPECT_TRUE(spec.basePath.IsEmpty());

  QvArcDeleteOptions del;
  del.includeFile("a.txt", false);
  del.excludeFile("keep/*", true);
  ASSERT_TRUE(h.archive.deleteFiles(del, &error));
  ASSERT_TRUE(h.fake->lastDelete->GetIncludeFilespec(0, spec));
  EXPECT_EQ(spec.storePathOption, 0);
  EXPECT_FALSE(spec.recurse);
  ASSERT_TRUE(h.fake->lastDelete->GetExcludeFilespec(0, spec));
  EXPECT_TRUE(spec.recurse);

  QvArcRenameOptions ren;
  ren.addRenameFile(std::string("old.txt"), std::string("new.txt"), true);
  ren.addRenameFile(std::string("gone.txt"), std::nullopt, false);
  ASSERT_TRUE(h.archive.renameFiles(ren, &error));
  QvArcLib::QvRenameItem item;
  ASSERT_TRUE(h.fake->lastRename->GetRenameItem(0, item));
  EXPECT_EQ(Text(item.newName), "new.txt");
  ASSERT_TRUE(h.fake->lastRename->GetRenameItem(1, item));
  EXPECT_FALSE(item.newName.IsInitialized()) << "a missing name is a null name";

  QvArcEncryptOptions enc;
  enc.setTempPath(std::string("/somewhere/else"));
  enc.setPassword(std::string("pw"));
  enc.setEncryptionMethod(5);
  ASSERT_TRUE(h.archive.encryptArchive(enc, &error));
  EXPECT_EQ(Text(h.fake->lastEncrypt->TempPath()).rfind(tmp, 0), 0u) << "always the system temporary folder";
  EXPECT_EQ(Text(h.fake->lastEncrypt->Password()), "pw");
  EXPECT_EQ(h.fake->lastEncrypt->EncryptionMethod(), QvArcLib::kQvEncOptAes256);

  QvArcTestOptions test;
  test.setEncryptionPassword(std::string("t"));
  test.setTestOption(2);
  QvArcExtractOptions ext;
  ext.setEncryptionPassword(std::string("e"));
  // The password check takes two containers, and each must fill its own engine object. The
  // different passwords t and e would show a mix-up.
  ASSERT_TRUE(h.archive.passwordCheckWithOptions(test, ext, &error));
  EXPECT_EQ(Text(h.fake->lastTest->EncryptionPassword()), "t");
  EXPECT_EQ(h.fake->lastTest->TestOption(), 2);
  EXPECT_EQ(Text(h.fake->lastExtract->EncryptionPassword()), "e");
}

TEST(OptionContainer, RefusedOperationOrOptionAnswersFalseWithCodeOne) {
  // One row of the table: restrict narrows what the fake supports before anything runs, and run
  // makes the single call that has to be refused.
  struct Case {
    const char* what;
    std::function<void(QvFakeSupport&)> restrict;
    std::function<bool(QvArchive&, QvErrorRef*)> run;
  };
  const std::vector<Case> cases = {
      {"add not supported", [](QvFakeSupport& s) { s.add = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.addFiles(QvArcAddOptions(), e); }},
      {"extract not supported", [](QvFakeSupport& s) { s.extract = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.extractFilesWithOptions(QvArcExtractOptions(), e); }},
      {"delete not supported", [](QvFakeSupport& s) { s.del = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.deleteFiles(QvArcDeleteOptions(), e); }},
      {"test not supported", [](QvFakeSupport& s) { s.test = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.testFilesWithOptions(QvArcTestOptions(), e); }},
      {"encrypt not supported", [](QvFakeSupport& s) { s.encrypt = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.encryptArchive(QvArcEncryptOptions(), e); }},
      {"rename not supported", [](QvFakeSupport& s) { s.rename = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.renameFiles(QvArcRenameOptions(), e); }},
      {"level refused", [](QvFakeSupport& s) { s.maxLevel = 5; },
       [](QvArchive& a, QvErrorRef* e) {
         // Level 9 lies above the maximum of 5 that this row gives the fake, so the operation is
         // supported and the option alone is refused.
         QvArcAddOptions o;
         o.setCompressionLevel(9);
         return a.addFiles(o, e);
       }},
      {"lowercase refused", [](QvFakeSupport&) {},
       [](QvArchive& a, QvErrorRef* e) {
         QvArcExtractOptions o;
         o.setLowercaseNames(false);  // set, even to false, so applied and refused
         return a.extractFilesWithOptions(o, e);
       }},
      {"temp folder refused", [](QvFakeSupport& s) { s.tempPath = false; },
       [](QvArchive& a, QvErrorRef* e) { return a.addFiles(QvArcAddOptions(), e); }},
  };
  for (const Case& c : cases) {
    // A new harness for each row keeps one row's restrictions and recorded options out of the
    // next.
    Harness h;
    c.restrict(h.fake->Support());
    QvErrorRef error;
    // Starting from true makes an exception count twice: the assignment never happens, and the
    // check for false fails as well.
    bool ok = true;
    EXPECT_NO_THROW(ok = c.run(h.archive, &error)) << c.what;
    EXPECT_FALSE(ok) << c.what;
    // This has to stop the test when there is no error object, because the next lines dereference
    // it.
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(error->code(), 1) << c.what;
    EXPECT_EQ(error->domain(), "QvEngineArchiveDomain");
    // A last pointer is set once its operation has received options. The rows that fail on an
    // option must leave them null too, so options are applied before the operation starts.
    EXPECT_FALSE(h.fake->lastAdd || h.fake->lastExtract || h.fake->lastDelete || h.fake->lastTest ||
                 h.fake->lastEncrypt || h.fake->lastRename)
        << c.what << ": the engine operation never ran";
  }
}

}  // namespace
