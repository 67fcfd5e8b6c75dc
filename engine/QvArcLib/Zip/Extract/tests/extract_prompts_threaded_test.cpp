// The replace-or-rename prompt of extraction: a member whose target exists can go to a new name the
// user gives (checked again when that one exists too), be skipped, or replace the file; an empty new
// name fails that member with 217. A read-only or hidden target is replaced only as the attribute
// prompt allows, its "all" answers remembered.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

// Answers per existing file name (last component), in turn; then 1 (skip).
class RenameCallback : public zipc::Callback {
 public:
  // Opts in to the prompt that may hand back a new name. ReplaceOrRenamePrompt below then decides
  // what happens to an existing target.
  bool UseReplaceOrRenamePrompt() override { return true; }
  // The lookup uses only the last path component, so out/sub/c.bin is answered from the queue
  // "c.bin", and files with equal names in different folders would share one queue. Each call uses
  // up one answer, so a name that is asked about twice needs two entries.
  int ReplaceOrRenamePrompt(const QvOverwriteInfo& info, QvLib::FidString& newName) override {
    const std::string existing = std::filesystem::path(info.existingFile.Utf8()).filename().string();
    asked.push_back(existing);
    // operator[] adds an empty queue for a name without an entry, so files a test did not plan for
    // fall through to replaceDefault.
    auto& queue = answers[existing];
    if (queue.empty()) return replaceDefault;
    // The pair is copied out before the erase, because erasing the front element would invalidate
    // a reference to it.
    auto [answer, name] = queue.front();
    queue.erase(queue.begin());
    // Only answer 4 writes newName. A 4 paired with an empty string passes an empty name on, which
    // is how the 217 case is produced.
    if (answer == 4) newName = QvLib::FidString(name.c_str());
    return answer;
  }
  // Answering yes lets the run go on after a member fails. The empty-name test needs this: b.txt
  // must still come out after a.txt has failed.
  int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg&, QvMsgBoxOption) override {
    ids.push_back(m.id);
    return kQvIdYes;
  }
  // Answers are used in the order the prompts arrive, and each target is recorded even when no
  // answer is left. An exhausted list gives 4, which the last test uses as cancel.
  int AttributePrompt(const QvLib::FidString& target) override {
    attributeAsked.push_back(std::filesystem::path(target.Utf8()).filename().string());
    if (attributeAnswers.empty()) return 4;
    const int a = attributeAnswers.front();
    attributeAnswers.erase(attributeAnswers.begin());
    return a;
  }
  std::map<std::string, std::vector<std::pair<int, std::string>>> answers;
  std::vector<std::string> asked;
  // 1 skips the member and 0 replaces the file. The protected-target test sets 0, since a skipped
  // target would never get as far as the attribute prompt.
  int replaceDefault = 1;
  std::vector<int> attributeAnswers;
  std::vector<std::string> attributeAsked;
};

// A failed load returns false with its own error and extracts nothing. The overwrite settings stay
// at their defaults, so existing files lead to the prompts.
bool Extract(const std::string& zip, const std::string& target, zipc::Callback& cb, QvLib::QvErrorInfo& err) {
  QvZipFile z{QvLib::FidString(zip.c_str())};
  z.SetCallbacks(&cb);
  if (!z.Load(0, -1, nullptr, err)) return false;
  QvExtractSettings s;
  s.targetFolder = target;
  return QvZipRunExtractor(z, s, err);
}

}  // namespace

TEST(ExtractPrompts, RenameSkipAndReplace) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  zipc::Touch(dir / "src/a.txt", "new a\n");
  zipc::Touch(dir / "src/b.txt", "new b\n");
  zipc::Touch(dir / "src/sub/c.bin", zipw::RandomBytes(300000, 5));  // decoded through a pipe
  const std::string zip = dir / "p.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(zip) + " ."), 0);
  const std::string out = dir / "out";
  zipc::Touch(out + "/a.txt", "old a\n");
  zipc::Touch(out + "/b.txt", "old b\n");
  zipc::Touch(out + "/sub/c.bin", "old c\n");
  zipc::Touch(out + "/taken.txt", "taken\n");
  RenameCallback cb;
  // a.txt: renamed to a name that exists too, which is then renamed again.
  cb.answers["a.txt"] = {{4, out + "/taken.txt"}};
  // The second question is looked up under the new name: a.txt goes to taken.txt, which exists, so
  // this queue is used and sends the data on to a-renamed.txt. Both old files must stay as they
  // were.
  cb.answers["taken.txt"] = {{4, out + "/a-renamed.txt"}};
  cb.answers["b.txt"] = {{1, ""}};
  cb.answers["c.bin"] = {{4, out + "/sub/c-renamed.bin"}};
  QvLib::QvErrorInfo err;
  EXPECT_TRUE(Extract(zip, out, cb, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(out + "/a.txt"), "old a\n");
  EXPECT_EQ(zipw::ReadAll(out + "/taken.txt"), "taken\n");
  EXPECT_EQ(zipw::ReadAll(out + "/a-renamed.txt"), "new a\n");
  EXPECT_EQ(zipw::ReadAll(out + "/b.txt"), "old b\n");
  EXPECT_EQ(zipw::ReadAll(out + "/sub/c.bin"), "old c\n");
  EXPECT_EQ(zipw::ReadAll(out + "/sub/c-renamed.bin"), zipw::ReadAll(dir / "src/sub/c.bin"));
  // Replace now.
  RenameCallback again;
  // Only b.txt has an answer here. The other existing targets get the default 1 and are skipped,
  // so the return value is left unchecked and only b.txt is compared.
  again.answers["b.txt"] = {{0, ""}};
  Extract(zip, out, again, err);
  EXPECT_EQ(zipw::ReadAll(out + "/b.txt"), "new b\n");
}

TEST(ExtractPrompts, EmptyNewNameFailsThatMember) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  zipc::Touch(dir / "src/a.txt", "new a\n");
  zipc::Touch(dir / "src/b.txt", "new b\n");
  const std::string zip = dir / "p.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(zip) + " ."), 0);
  const std::string out = dir / "out";
  zipc::Touch(out + "/a.txt", "old a\n");
  RenameCallback cb;
  cb.answers["a.txt"] = {{4, ""}};
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(Extract(zip, out, cb, err));
  EXPECT_EQ(err.id, 217);
  EXPECT_TRUE(cb.Saw(342));
  EXPECT_EQ(zipw::ReadAll(out + "/a.txt"), "old a\n");
  EXPECT_EQ(zipw::ReadAll(out + "/b.txt"), "new b\n");
}

TEST(ExtractPrompts, ProtectedTargetsFollowTheAttributePrompt) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  for (const char* n : {"a-ro.txt", "b-ro.txt", ".c-hidden", "d-plain.txt"}) zipc::Touch(dir / (std::string("src/") + n), "new\n");
  const std::string zip = dir / "p.zip";
  // Members are listed by name instead of with "." so that their order in the archive is fixed.
  // The answers {1, 2} below depend on a-ro.txt coming before b-ro.txt.
  ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q " + Quote(zip) + " a-ro.txt b-ro.txt .c-hidden d-plain.txt"), 0);
  auto plant = [&](const std::string& out) {
    for (const char* n : {"a-ro.txt", "b-ro.txt", ".c-hidden", "d-plain.txt"}) zipc::Touch(out + "/" + n, "old\n");
    // The mode is reduced only after the old contents are written, because an ordinary user could
    // not write to the file afterwards.
    std::filesystem::permissions(out + "/a-ro.txt", std::filesystem::perms::owner_read);
    std::filesystem::permissions(out + "/b-ro.txt", std::filesystem::perms::owner_read);
  };
  const std::string out = dir / "out";
  plant(out);
  RenameCallback cb;
  cb.replaceDefault = 0;
  cb.attributeAnswers = {1, 2};  // skip the first, then overwrite all
  QvLib::QvErrorInfo err;
  Extract(zip, out, cb, err);
  // .c-hidden is missing from the list because answer 2, given for b-ro.txt, already covers it.
  // d-plain.txt has no protection to ask about.
  EXPECT_EQ(cb.attributeAsked, std::vector<std::string>({"a-ro.txt", "b-ro.txt"}));
  EXPECT_EQ(zipw::ReadAll(out + "/a-ro.txt"), "old\n");
  EXPECT_EQ(zipw::ReadAll(out + "/b-ro.txt"), "new\n");
  EXPECT_EQ(zipw::ReadAll(out + "/.c-hidden"), "new\n");
  EXPECT_EQ(zipw::ReadAll(out + "/d-plain.txt"), "new\n");
  EXPECT_TRUE(cb.Saw(354));
  // Cancel ends the run with 8 and leaves the protected file.
  const std::string out2 = dir / "out2";
  plant(out2);
  // attributeAnswers stays empty, so the first protected target, a-ro.txt, gets the fallback 4.
  RenameCallback cancel;
  cancel.replaceDefault = 0;
  EXPECT_FALSE(Extract(zip, out2, cancel, err));
  EXPECT_EQ(err.id, 8);
  EXPECT_EQ(zipw::ReadAll(out2 + "/a-ro.txt"), "old\n");
}
