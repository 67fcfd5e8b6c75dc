// The small operations: putting an edited entry back (a failed add keeps the old member; the update
// operation over one entry, with the password cleared for a plain entry and given back), the test
// operation's routing of engine output and its tips, and saving the archive elsewhere over a file,
// onto the archive itself and into a folder that refuses the write.
#include <unistd.h>

#include "DocumentFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXSaveToMacOperation.h"
#include "core/documents/QXTestOperation.h"
#include "core/documents/QXUpdateFilesOperation.h"
#include "core/documents/QXUpdateOperation.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/ScriptedArchive.h"

using namespace quova;

namespace {

using SmallOperationsTest = qvdoc::EngineDocumentTest;

TEST_F(SmallOperationsTest, AnUpdatedEntryReplacesItsMemberAndAFailedAddKeepsIt) {
  qvdoc::WriteFile(path("src/d/a.txt"), "old");
  qvdoc::WriteFile(path("src/b.txt"), "bee");
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../u.zip d b.txt");
  QXZipArchive doc;
  doc.readFromFile(path("u.zip"), "zip", nullptr);
  RunOp(doc, std::make_shared<QXLoadOperation>(&doc));
  EntryPtr entry = doc.rootFolder()->entryForPath("d/a.txt")->shared_from_this();

  qvdoc::WriteFile(path("edit/a.txt"), "new contents");
  auto update = std::make_shared<QXUpdateFilesOperation>(&doc, path("edit/a.txt"), entry);
  update->setBasePath(path("edit"));
  update->setFolder("d/");
  RunOp(doc, update);
  ASSERT_TRUE(update->success()) << (update->lastError() ? update->lastError()->code() : 0);
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p u.zip d/a.txt"), "new contents");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -Z1 u.zip | grep -c '^d/a.txt$'").trimmed(), "1");
  EXPECT_NE(doc.rootFolder()->entryForPath("d/a.txt"), nullptr);

  // The edited copy is gone: the add fails (the engine's warning and its nothing-to-do message), and
  // the member is still there as it was.
  prompter.expectAlert("Warning", "OK");
  prompter.expectAlert("Fatal error", "OK");
  auto failed = std::make_shared<QXUpdateFilesOperation>(&doc, path("gone/a.txt"), entry);
  failed->setBasePath(path("gone"));
  failed->setFolder("d/");
  RunOp(doc, failed);
  EXPECT_FALSE(failed->success());
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p u.zip d/a.txt"), "new contents");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -Z1 u.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"b.txt", "d/", "d/a.txt"}));
}

TEST_F(SmallOperationsTest, TheUpdateOperationWritesIntoTheEntrysFolderAndKeepsThePassword) {
  qvdoc::WriteFile(path("src/d/a.txt"), "old");
  qvdoc::WriteFile(path("src/top.txt"), "top");
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../v.zip d top.txt");
  QXZipArchive doc;
  doc.readFromFile(path("v.zip"), "zip", nullptr);
  RunOp(doc, std::make_shared<QXLoadOperation>(&doc));
  doc.setPassword("kept");
  qvdoc::WriteFile(path("edit/a.txt"), "edited");
  qvdoc::WriteFile(path("edit2/top.txt"), "top edited");
  // Newer than the members, as an edit is.
  qvdoc::Sh(dir.path(), "touch -d @$(($(date +%s)+10)) edit/a.txt edit2/top.txt");
  auto update = std::make_shared<QXUpdateOperation>(&doc, QStringList{path("edit/a.txt")}, path("edit"),
                                                    doc.rootFolder()->entryForPath("d/a.txt")->shared_from_this());
  EXPECT_EQ(update->caption(), "Updating");
  RunOp(doc, update);
  EXPECT_FALSE(update->lastError());
  auto top = std::make_shared<QXUpdateOperation>(&doc, QStringList{path("edit2/top.txt")}, path("edit2"),
                                                 doc.rootFolder()->entryForPath("top.txt")->shared_from_this());
  RunOp(doc, top);
  EXPECT_FALSE(top->lastError());
  EXPECT_EQ(doc.password(), "kept");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p v.zip d/a.txt"), "edited");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -p v.zip top.txt"), "top edited");
  // Written in the clear: the archive's password was not used for the plain entry.
  EXPECT_EQ(qvdoc::Sh(dir.path(), "7z l -slt v.zip | grep -c '^Encrypted = +'").trimmed(), "0");
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -Z1 v.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"d/", "d/a.txt", "top.txt"}));
}

TEST_F(SmallOperationsTest, TheTestOperationRoutesTheEnginesOutput) {
  ScriptedArchive* engine = nullptr;
  EngineHost::set([&](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    engine = a.get();
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  qvdoc::WriteFile(path("t.zip"), "x");
  struct Case {
    int64_t summaryLevel;
    const char* tip;
  } cases[] = {{10, "Warnings were issued - see below for details"}, {30, "Errors were detected - see below for details"}};
  for (const auto& c : cases) {
    QXZipArchive doc;
    doc.readFromFile(path("t.zip"), "zip", nullptr);
    engine->onCall("testFiles", [&](ScriptedArchive& a) {
      QvArchiveDelegate* d = a.delegate();
      d->statusText(a, "testing a.txt", 0);
      d->statusText(a, "a.txt OK", 1);
      d->responseForMessage(a, "1 file tested", 0, 512);
      d->responseForMessage(a, "summary line", c.summaryLevel, 509);
      d->responseForMessage(a, "quiet note", 0, 400);
      return 0;
    });
    auto test = std::make_shared<QXTestOperation>(&doc);
    test->setTestOption(1);
    QStringList messages, summary, errors;
    QString tip;
    test->setFinishedBlock([&](QXTestOperation* op) {
      messages = op->testMsgArray();
      summary = op->testSummaryArray();
      errors = op->testErrorArray();
      tip = op->tipString();
    });
    RunOp(doc, test);
    EXPECT_EQ(test->caption(), "Testing");
    EXPECT_EQ(messages, (QStringList{"a.txt OK", "quiet note"}));
    EXPECT_EQ(summary, (QStringList{"1 file tested", "summary line"}));
    EXPECT_EQ(errors, QStringList{"engine message 0 at level 0"});
    EXPECT_EQ(tip, c.tip);
    EXPECT_TRUE(test->testMsgArray().isEmpty());  // emptied after the finished block
    EXPECT_TRUE(log.lines().join('\n').contains("Diagnostic"));
  }
}

TEST_F(SmallOperationsTest, SavingTheArchiveElsewhere) {
  qvdoc::WriteFile(path("src/a.txt"), "aaa");
  qvdoc::Sh(dir.path(), "cd src && zip -q ../s.zip a.txt");
  QXZipArchive doc;
  doc.readFromFile(path("s.zip"), "zip", nullptr);

  // Over an existing file: replaced once the copy is complete, nothing left beside it.
  qvdoc::WriteFile(path("dest/s.zip"), "older file");
  bool completed = false;
  auto save = std::make_shared<QXSaveToMacOperation>(&doc);
  save->setTheNewPath(path("dest/s.zip"));
  save->setOnCompleteBlock([&] { completed = true; });
  RunOp(doc, save);
  EXPECT_TRUE(save->success());
  EXPECT_TRUE(completed);
  int status = -1;
  qvdoc::Sh(dir.path(), "unzip -tq dest/s.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QDir(path("dest")).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // Onto the archive itself (by another name for the same file): refused, the archive intact.
  ASSERT_TRUE(QFile::link(path("s.zip"), path("alias.zip")));
  prompter.expectAlert("An error occurred", "OK");
  auto self = std::make_shared<QXSaveToMacOperation>(&doc);
  self->setTheNewPath(path("alias.zip"));
  RunOp(doc, self);
  EXPECT_FALSE(self->success());
  EXPECT_EQ(self->lastError()->code(), QXSaveToMacOperation::kSameFileCode);
  qvdoc::Sh(dir.path(), "unzip -tq s.zip", &status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));

  // A folder that refuses the write: the no-permission text names the file and the folder.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  QDir().mkpath(path("locked"));
  QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  prompter.expectAlert("An error occurred", "OK");
  auto locked = std::make_shared<QXSaveToMacOperation>(&doc);
  locked->setTheNewPath(path("locked/s.zip"));
  RunOp(doc, locked);
  QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(locked->lastError()->code(), QXSaveToMacOperation::kNoPermissionCode);
  EXPECT_EQ(*locked->lastError()->localizedDescription(),
            "\"s.zip\" could not be saved because you don't have permission to write to the folder \"locked\".");
}

}  // namespace
