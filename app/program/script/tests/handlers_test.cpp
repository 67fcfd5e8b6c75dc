// The archive's script handlers: extraction without a destination, the photo size codes, close, the
// scripted add with its filter (copies only, the key consumed, the no-files alert, the sources left
// out named in a warning), the read-only -54 with its reason, and the extraction marks.
#include "core/documents/EngineErrorText.h"
#include "program/script/ExtractionMark.h"
#include "program/script/ZipArchiveScripting.h"
#include "program/script/tests/ServerFixture.h"

using namespace quova;
using namespace qvscript;

namespace {
// Adds nothing to the server fixture, which supplies Run, Zip, Doc, the host and the controller;
// the separate class gives these tests their own suite name.
class HandlersTest : public ServerTest {};
}  // namespace

TEST_F(HandlersTest, ExtractWithoutDestinationFollowsTheTopLevelRules) {
  // Where the files land depends on the top level of the archive. mac.zip has one folder beside
  // "__MACOSX" and lands straight in the work folder as app/in.txt. one.zip has a single folder
  // and nothing else, and goes into a new folder "one". three.zip has three top-level entries and
  // goes into "three".
  const struct {
    const char* archive;
    QStringList members;
    QString landed;  // a file that must exist afterwards, relative to work
  } cases[] = {
      {"mac.zip", {"app/", "app/in.txt", "__MACOSX/", "__MACOSX/app/._in.txt"}, "app/in.txt"},
      {"one.zip", {"solo/", "solo/in.txt"}, "one/solo/in.txt"},
      {"three.zip", {"a.txt", "b.txt", "c/", "c/d.txt"}, "three/c/d.txt"},
  };
  for (const auto& c : cases) {
    Zip(c.archive, c.members);
    const ScriptResult open = Run({"open-quietly", c.archive});
    ASSERT_EQ(open.status, 0) << open.errorLine().toStdString();
    // Waiting matters here: the checks below look at the disk and at the mark, which exist once
    // the extraction has ended.
    const ScriptResult x = Run({"extract", "--document", Doc(open), "--wait"});
    EXPECT_EQ(x.status, 0) << c.archive << " " << x.errorLine().toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + "/" + c.landed)) << c.archive;
    EXPECT_TRUE(ExtractionMark::succeeded(work + "/" + c.archive));
  }
  EXPECT_FALSE(QFileInfo::exists(work + "/__MACOSX"));  // the folder packed beside it stays inside
  // mac.zip got no folder of its own, unlike the other two archives.
  EXPECT_FALSE(QFileInfo::exists(work + "/mac"));
  // The folder remembered is the one holding the archives, not the new folder "three" that the
  // last case made inside it, and the cloud name is left empty.
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), work);
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipCloudName"), "");

  // Only a "__MACOSX" folder: a script error, nothing extracted, no mark.
  Zip("junk.zip", {"__MACOSX/", "__MACOSX/._x"});
  const ScriptResult x = Run({"extract", "--archive", "junk.zip", "--wait"});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(x.errorString, "The archive holds nothing but a \"__MACOSX\" folder.");
  // The mark is stored under the archive's own path, so looking for the key tells "never marked"
  // apart from "marked as failed". ExtractionMark::succeeded() would answer false for both.
  EXPECT_FALSE(UserDefaults::standard().contains(work + "/junk.zip"));
}

// The codes are not consecutive: "Full Size" is 0 and the other texts start at 3. An unknown text
// and an empty one both give -1, which keeps them apart from the valid 0.
TEST_F(HandlersTest, ImageSizeTextsGiveTheirCodes) {
  const struct {
    const char* text;
    int code;
  } codes[] = {{"Full Size", 0}, {"Large", 3}, {"Medium", 4}, {"Small", 5}, {"Smaller", 6}, {"Huge", -1}, {"", -1}};
  for (const auto& c : codes) EXPECT_EQ(ZipArchiveScripting::imageSizeCode(c.text), c.code) << c.text;

  Zip("p.zip", {"a.jpg"});
  const QString doc = Doc(Run({"open-quietly", "p.zip"}));
  const QString path = work + "/p.zip";
  Run({"email", "--document", doc});                           // the default: full size
  Run({"email", "--document", doc, "--ImageSize", "Medium"});  // the text wins
  // Stands for the size picked in the resize dialog. The value 2 has no text of its own in the
  // table above, so a 2 in the recorded calls must come from this choice.
  host->imageResizeChoice = 2;
  Run({"set-default-image-size", "--document", doc});  // the dialog's size, then e-mail
  Run({"email", "--document", doc});                   // stays the default
  // A size given as text skips the dialog: "Small" goes out as 5 with no chooser call before it.
  Run({"set-default-image-size", "--document", doc, "--ImageSize", "Small"});
  // An empty choice is a cancelled dialog. The chooser is then recorded, but no e-mail follows it.
  host->imageResizeChoice.reset();
  Run({"set-default-image-size", "--document", doc});  // cancelled: nothing
  QStringList emails;
  // The host records other calls too; keeping the e-mails and the chooser calls in one list checks
  // their order as well as their values.
  for (const QString& c : host->calls())
    if (c.startsWith("email ") || c.startsWith("choose")) emails << c;
  // Traced by size: 0 by default, 4 for "Medium", the chooser and then 2, 2 again from the kept
  // default, 5 for "Small", and last a chooser that led to nothing.
  EXPECT_EQ(emails, (QStringList{"email " + path + " 0", "email " + path + " 4", "chooseOptionsForImageResize",
                                 "email " + path + " 2", "email " + path + " 2", "chooseOptionsForImageResize",
                                 "email " + path + " 5", "chooseOptionsForImageResize"}));
}

TEST_F(HandlersTest, CloseLeavesADisplayedArchiveOpenAndClosesAScriptedOne) {
  Zip("shown.zip", {"a.txt"});
  Zip("quiet.zip", {"a.txt"});
  const QString quiet = Doc(Run({"open-quietly", "quiet.zip"}));
  // Opened through the controller and not by a script command, then flagged as displayed by hand,
  // since this test has no window that would do it.
  Document* shown = controller->openDocumentWithContentsOfURL(work + "/shown.zip", true, nullptr);
  ASSERT_NE(shown, nullptr);
  qobject_cast<QXZipArchive*>(shown)->isDisplayed.store(true);
  const ScriptResult created = Run({"create", "--Location", "made.zip"});
  // Two archives have come in through commands by now, quiet.zip and made.zip, but the list counts
  // one; the closes below must empty it.
  EXPECT_EQ(host->scriptedArchives().size(), 1);

  // Leaving the displayed archive open is not an error: the command answers 0, so the document
  // list has to show what really happened.
  EXPECT_EQ(Run({"close", "--archive", "shown.zip"}).status, 0);
  EXPECT_EQ(Run({"close", "--document", quiet}).status, 0);
  EXPECT_EQ(Run({"close", "--document", Doc(created)}).status, 0);
  // Documents may still be closing after the command has answered, so the count is polled for up
  // to 20 seconds until shown.zip alone is left.
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller->documents().size() == 1; }, 20000));
  QStringList open;
  for (Document* d : controller->documents()) open << QFileInfo(d->filePath()).fileName();
  EXPECT_EQ(open, QStringList{"shown.zip"});
  EXPECT_TRUE(host->scriptedArchives().isEmpty());
  // An identifier is of no use once its document is closed: using it again gives an error that
  // names it.
  EXPECT_EQ(Run({"close", "--document", quiet}).errorString, "There is no document " + quiet + ".");
}

// The choice is good for one add. Each filtered add resets the key to -1, so the next add runs
// unfiltered unless a dialog or a test stores an index again.
TEST_F(HandlersTest, AFilteredAddWorksOnCopiesAndConsumesTheFilterChoice) {
  qvdoc::WriteFile(work + "/src/keep.txt", "k");
  qvdoc::WriteFile(work + "/src/skip.log", "s");
  qvdoc::WriteFile(work + "/src/deep/more.txt", "m");
  qvdoc::WriteFile(work + "/top.txt", "t");
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.txt"}}, {"ExcludeFilterList", QStringList{}}}});
  // All three adds below go into this one archive, so each member list also contains what the
  // earlier adds left there.
  const QString doc = Doc(Run({"create", "--Location", "f.zip"}));

  // Never set: the default filter, on copies; the key is -1 afterwards.
  ASSERT_FALSE(UserDefaults::standard().contains("ScriptSelectFilter"));
  // With the key never set, the filter at index 0 applies. Its "*.*" lets top.txt through.
  ScriptResult r = Run({"add-file", "--document", doc, "--TheFile", "top.txt", "--wait"});
  ASSERT_EQ(r.status, 0) << r.errorLine().toStdString();
  EXPECT_EQ(UserDefaults::standard().integerForKey("ScriptSelectFilter"), -1);
  EXPECT_EQ(Members(work + "/f.zip"), QStringList{"top.txt"});

  // The second filter keeps text files only; the sources are untouched.
  UserDefaults::standard().setInteger("ScriptSelectFilter", 1);
  r = Run({"add-file", "--document", doc, "--TheFile", "src", "--wait"});
  ASSERT_EQ(r.status, 0) << r.errorLine().toStdString();
  // The filter at index 1 drops skip.log but keeps the folder entries. top.txt would pass it too,
  // but is here from the first add.
  EXPECT_EQ(Members(work + "/f.zip"), (QStringList{"src/", "src/deep/", "src/deep/more.txt", "src/keep.txt", "top.txt"}));
  // Filtering works on copies, so a file that is filtered out must still be in the source folder.
  EXPECT_TRUE(QFileInfo::exists(work + "/src/skip.log"));
  EXPECT_EQ(UserDefaults::standard().integerForKey("ScriptSelectFilter"), -1);

  // -1: no filtering, the sources themselves.
  r = Run({"add-file", "--document", doc, "--TheFile", "src/skip.log", "--wait"});
  ASSERT_EQ(r.status, 0);
  // The file is stored as "skip.log" without "src/", because it was given directly and not as part
  // of its folder. Its extension shows that the filter was off.
  EXPECT_TRUE(Members(work + "/f.zip").contains("skip.log"));
}

TEST_F(HandlersTest, AFilterMatchingNothingShowsTheNoFilesAlertAndLeavesTheArchive) {
  qvdoc::WriteFile(work + "/only.log", "l");
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{"*.log"}}}});
  // The archive starts with one member, so an unchanged member list can be told from an empty one.
  Zip("n.zip", {"a.txt"});
  const QString doc = Doc(Run({"open-quietly", "n.zip"}));
  // The alert is announced before the command runs, because the command itself raises it.
  prompter.expectAlert("No files were found for this operation - Nothing to do.", "OK");
  const ScriptResult r = Run({"add-file", "--document", doc, "--TheFile", "only.log", "--wait"});
  // Nothing was added: the command fails as the engine's add of no files does.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errorNumber, 228);
  // The text has to be the engine's own for that code. The check after it rules out a match
  // between two empty texts.
  EXPECT_EQ(r.errorString, engineMessageForCode(228));
  EXPECT_FALSE(r.errorString.isEmpty());
  // The alert may appear after the command has answered, so the test waits for it before reading
  // the log.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join("\n").contains("(" + work + "/n.zip).")) << prompter.log().join("\n").toStdString();
  EXPECT_EQ(Members(work + "/n.zip"), QStringList{"a.txt"});
  // The choice is used up even though nothing was added.
  EXPECT_EQ(UserDefaults::standard().integerForKey("ScriptSelectFilter"), -1);
}

// One bad source does not stop the add. gone.txt does not exist and two/same.txt would get the
// name that one/same.txt already took; both are named in the alert, and the command still answers
// 0.
TEST_F(HandlersTest, SourcesThatCannotBeCopiedOrShareANameAreNamedAndTheRestIsAdded) {
  qvdoc::WriteFile(work + "/one/same.txt", "first");
  qvdoc::WriteFile(work + "/two/same.txt", "second");
  qvdoc::WriteFile(work + "/fine.txt", "f");
  const QString doc = Doc(Run({"create", "--Location", "w.zip"}));
  prompter.expectAlert("Some files could not be added - They were left out.", "OK");
  // The order of the files matters: the first to bring a name keeps it, so one/same.txt goes in
  // and two/same.txt is left out.
  const ScriptResult r = Run({"add-file", "--document", doc, "--TheFile", "one/same.txt", "--TheFile",
                              "gone.txt", "--TheFile", "two/same.txt", "--TheFile", "fine.txt", "--wait"});
  EXPECT_EQ(r.status, 0) << r.errorLine().toStdString();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  const QString alert = prompter.log().join("\n");
  EXPECT_TRUE(alert.contains(work + "/gone.txt")) << alert.toStdString();
  EXPECT_TRUE(alert.contains(work + "/two/same.txt")) << alert.toStdString();
  EXPECT_FALSE(alert.contains(work + "/one/same.txt"));
  EXPECT_EQ(Members(work + "/w.zip"), (QStringList{"fine.txt", "same.txt"}));
  // The member list cannot tell which same.txt went in, but the content can.
  EXPECT_EQ(qvdoc::Sh(work, "unzip -p w.zip same.txt"), "first");
}

// The refusal names its reason, the format or the disc. The file list is checked before that: with
// no file given, the burned archive answers with the missing-file text and not with its own
// refusal.
TEST_F(HandlersTest, AddingToAReadOnlyFormatOrABurnedArchiveIsRefusedWithMinus54) {
  qvdoc::WriteFile(work + "/src/a.txt", "a");
  int status = -1;
  qvdoc::Sh(work, "7z a -t7z -bd s.7z src >/dev/null", &status);
  // Stops here if the 7z tool did not make the archive, so that a missing tool is not taken for a
  // refused add.
  ASSERT_EQ(status, 0);
  ScriptResult open = Run({"open-quietly", "s.7z"});
  // The archive may still be busy after open-quietly has answered; the test waits so that the
  // refusal below is about the format and not about work still going on.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !Archive(Doc(open))->isBusy(); }));
  ScriptResult r = Run({"add-file", "--document", Doc(open), "--TheFile", "src/a.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errorNumber, -54);
  EXPECT_EQ(r.errorString, "\"s.7z\" cannot be changed: Quova reads 7z archives but does not write them.");

  Zip("b.zip", {"x.txt"});
  open = Run({"open-quietly", "b.zip"});
  // A zip can normally be written, so setting this flag by hand makes it the one reason for the
  // refusal.
  Archive(Doc(open))->burnedToDisc.store(true);
  r = Run({"add-file", "--document", Doc(open), "--TheFile", "src/a.txt"});
  EXPECT_EQ(r.errorNumber, -54);
  EXPECT_EQ(r.errorString, "\"b.zip\" was burned to disc and cannot be changed.");
  // Without a file list the guard answers a text.
  EXPECT_EQ(Run({"add-file", "--document", Doc(open)}).errorString, "No file was given (TheFile).");
}

TEST_F(HandlersTest, AScriptedExtractionRunsBehindItsThrottleAndMarksItsOutcome) {
  Zip("m.zip", {"a.txt", "b.txt"});
  const QString doc = Doc(Run({"open-quietly", "m.zip"}));
  // Two extractions of one archive: both run, one after the other, each with its throttle.
  const ScriptResult first = Run({"extract", "--document", doc, "--Destination", "o1"});
  const ScriptResult second = Run({"extract", "--document", doc, "--Destination", "o2", "--wait"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  // Waiting for the second command does not show that the shared queue is empty; the disk and the
  // mark are read once the queue is idle.
  ASSERT_TRUE(qvdoc::WaitFor([] { return !QXExtractionThrottleOperation::sharedExtractionQueue().isBusy(); }));
  EXPECT_TRUE(QFileInfo::exists(work + "/o1/a.txt"));
  EXPECT_TRUE(QFileInfo::exists(work + "/o2/b.txt"));
  EXPECT_TRUE(ExtractionMark::succeeded(work + "/m.zip"));
  // delete-file reads that mark.
  EXPECT_EQ(Run({"delete-file", "m.zip"}).status, 0);
  // delete-file also answers 0 when it keeps an archive, so the missing file is what proves that
  // the success mark was there and was used.
  EXPECT_FALSE(QFileInfo::exists(work + "/m.zip"));
}
