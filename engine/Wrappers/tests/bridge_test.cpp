// The callback bridge: every hook with no delegate, with a delegate that gives no answers, and with a
// recording delegate that answers; and the archive object's started/finished messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvFakeArchive.h"
#include "Wrappers/QvEngineArchive.h"

namespace {

using QvLib::QvMsg;

// Makes a message of the archive library from a bare id. The tests use it for texts and captions
// alike, and the id alone is what makes the bridge treat some captions and messages differently.
QvMsg M(int id) { return QvMsg(id, QvLib::kLibraryArchive); }

// Answers every question with the preset answers and records every call.
class RecordingDelegate : public QvArchiveDelegate {
 public:
  // Holds two kinds of entry: a bare hook name for hooks that go through Note, and "hook:argument"
  // for those that get file names or passwords. The colon is what the tests filter on, so a name
  // passed to Note must not contain one.
  std::vector<std::string> calls;
  // Presets that stand apart from the bridge's defaults, so a test can tell a passed answer from a
  // fallback: disk 4 against 2, attribute 3 against 0, replace 2 against 1, password 1 against 2.
  std::optional<int> box = 7, disk = 4, attribute = 3, dotDot = 1, replace = 2, passwordAnswer = 1;
  std::optional<bool> response = false;
  std::optional<std::string> newPassword = std::string("n3w");
  std::optional<std::string> location;
  std::string lastText, lastCaption;
  // The starting values are ones no test expects, so a hook that is never called cannot pass a
  // check by chance.
  int64_t lastLevel = -1, lastId = -1, lastDisk = 0, lastPercent = -1, lastPart = 0;
  int lastOption = -1;
  std::vector<std::string> lastFiles;
  QvArchive* lastArchive = nullptr;

  std::optional<int> msgBox(QvArchive& a, const std::string& t, const std::string& c, int o) override {
    Note("msgBox", a);
    lastText = t;
    lastCaption = c;
    lastOption = o;
    return box;
  }
  std::optional<bool> responseForMessage(QvArchive& a, const std::string& t, int64_t level, int64_t id) override {
    Note("responseForMessage", a);
    lastText = t;
    lastLevel = level;
    lastId = id;
    return response;
  }
  std::optional<int> promptsForDiskId(QvArchive& a, int64_t id, const std::string& t) override {
    Note("promptsForDiskId", a);
    lastDisk = id;
    lastText = t;
    return disk;
  }
  std::optional<int> promptsForDiskOne(QvArchive& a, const std::string& t) override {
    Note("promptsForDiskOne", a);
    lastText = t;
    return disk;
  }
  void loadingStarted(QvArchive& a) override { Note("loadingStarted", a); }
  void loadingFinished(QvArchive& a) override { Note("loadingFinished", a); }
  void operationStarted(QvArchive& a) override { Note("operationStarted", a); }
  void operationFinished(QvArchive& a) override { Note("operationFinished", a); }
  void operationPercentComplete(QvArchive& a, int64_t p) override {
    Note("percent", a);
    lastPercent = p;
  }
  void statusText(QvArchive& a, const std::string& t, int o) override {
    Note("statusText", a);
    lastText = t;
    lastOption = o;
  }
  std::optional<int> attributePromptForFileName(const std::string& n) override {
    calls.push_back("attribute:" + n);
    return attribute;
  }
  std::optional<int> dotDotPromptForFileName(const std::string& n) override {
    calls.push_back("dotdot:" + n);
    return dotDot;
  }
  std::optional<int> replacePromptForFileName(const std::string& n) override {
    calls.push_back("replace:" + n);
    return replace;
  }
  // The password goes in and out. The entry is recorded before the assignment, as it must tell
  // whether the engine's password came in; afterwards pw holds newPassword, which may also be
  // absent.
  std::optional<int> passwordForFilename(std::optional<std::string>& pw, const std::string& n, int o) override {
    calls.push_back("password:" + n + ":" + std::to_string(o) + (pw ? ":preset" : ":empty"));
    pw = newPassword;
    return passwordAnswer;
  }
  void passwordVerified(const std::string& pw, const std::string& n) override {
    calls.push_back("verified:" + pw + ":" + n);
  }
  // The answer is the path of the chosen file, not of its folder; the bridge has to derive the
  // folder from it.
  std::optional<std::string> extractLocationOfPartId(QvArchive& a, int64_t part,
                                                     const std::vector<std::string>& files) override {
    Note("location", a);
    lastPart = part;
    lastFiles = files;
    return location;
  }

 private:
  // Keeps the address of the archive, so a test can check that the delegate is handed the wrapper
  // object it was set on.
  void Note(const char* what, QvArchive& a) {
    calls.push_back(what);
    lastArchive = &a;
  }
};

// Throws from every method: the engine must see "no answer".
class ThrowingDelegate : public QvArchiveDelegate {
 public:
  // The thrown value is an int, not a std::exception, so a handler for std::exception alone would
  // let it through to the engine.
  std::optional<int> msgBox(QvArchive&, const std::string&, const std::string&, int) override { throw 1; }
  std::optional<bool> responseForMessage(QvArchive&, const std::string&, int64_t, int64_t) override { throw 1; }
  std::optional<int> promptsForDiskId(QvArchive&, int64_t, const std::string&) override { throw 1; }
  std::optional<int> promptsForDiskOne(QvArchive&, const std::string&) override { throw 1; }
  void operationPercentComplete(QvArchive&, int64_t) override { throw 1; }
  void statusText(QvArchive&, const std::string&, int) override { throw 1; }
  std::optional<int> attributePromptForFileName(const std::string&) override { throw 1; }
  std::optional<int> dotDotPromptForFileName(const std::string&) override { throw 1; }
  std::optional<int> replacePromptForFileName(const std::string&) override { throw 1; }
  std::optional<int> passwordForFilename(std::optional<std::string>&, const std::string&, int) override { throw 1; }
  void passwordVerified(const std::string&, const std::string&) override { throw 1; }
  std::optional<std::string> extractLocationOfPartId(QvArchive&, int64_t, const std::vector<std::string>&) override {
    throw 1;
  }
};

// The order of the members matters: fake is created first, archive then takes ownership of it, and
// cb refers into archive. The fake pointer stays for presetting answers and reading what arrived;
// it must not be deleted here and is valid only as long as archive holds the object.
struct Harness {
  QvFakeArchive* fake = new QvFakeArchive();
  QvEngineArchive archive{std::unique_ptr<QvArcLib::QvArchive>(fake)};
  QvEngineArchiveCallback& cb = archive.Callback();
};

// The defaults when no delegate answers: none set, one that implements nothing, one that throws.
class BridgeDefaults : public ::testing::TestWithParam<int> {};

// Parameter 0 leaves the delegate unset, 1 sets the silent one and 2 the throwing one. The
// expectations are the same for the three, so a delegate without an answer cannot be told from
// none.
TEST_P(BridgeDefaults, EveryHookGivesItsDefault) {
  Harness h;
  QvArchiveDelegate silent;
  ThrowingDelegate throwing;
  if (GetParam() == 1) h.archive.setDelegate(&silent);
  if (GetParam() == 2) h.archive.setDelegate(&throwing);

  struct Box {
    int kind, caption, answer;
  };
  // The low four bits of the kind decide the answer and the higher ones do not change it: 0x24
  // answers 6 as 4 does, and 0x30 answers 1 as 0 does. Kind 1 also depends on the caption: 6 as a
  // rule, as for 506, but 2 for 504, 505, 523 and 2006 to 2008. Kind 2 has no such exception, so
  // 0x12 with caption 504 still gives 5.
  const Box boxes[] = {{0, 1, 1},    {0x30, 1, 1}, {1, 1, 6},    {1, 504, 2},  {1, 505, 2},   {1, 523, 2},
                       {1, 2006, 2}, {1, 2007, 2}, {1, 2008, 2}, {1, 506, 6},  {2, 1, 5},     {3, 1, 6},
                       {4, 1, 6},    {0x24, 1, 6}, {5, 1, 1},    {0x12, 504, 5}, {0x11, 2008, 2}};
  for (const Box& b : boxes)
    EXPECT_EQ(h.cb.MsgBox(M(300), M(b.caption), QvArcLib::QvMsgBoxOption(b.kind)), b.answer)
        << "kind " << b.kind << " caption " << b.caption;

  // Without an answer the result is true even at the severe and fatal levels.
  EXPECT_TRUE(h.cb.ProcessMessage(QvLib::kQvLevelSevere, M(120)));
  EXPECT_TRUE(h.cb.ProcessMessage(QvLib::kQvLevelFatal, M(356)));
  EXPECT_EQ(h.cb.DiskChange(3, QvLib::FidString("x.z03"), M(300)), 2);
  EXPECT_EQ(h.cb.DiskOne(M(300)), 2);
  EXPECT_FALSE(h.cb.AbortByUser());
  // These two hooks return nothing, so the check is that they come back at all when the delegate
  // throws.
  h.cb.PercentComplete(50);
  h.cb.SetStatusText(QvArcLib::kQvStatusLine, M(300));
  EXPECT_EQ(h.cb.AttributePrompt(QvLib::FidString("ro.txt")), 0);
  EXPECT_EQ(h.cb.DotDotPrompt(QvLib::FidString("../a")), QvArcLib::kQvPromptCancel);
  EXPECT_EQ(h.cb.ReplacePrompt(QvArcLib::QvOverwriteInfo{}), 1);

  QvLib::QvString pw("old");
  EXPECT_EQ(h.cb.IncorrectPassword(QvLib::FidString("m"), pw, QvArcLib::QvPasswordPromptOption(0)), 2);
  // The engine's password must survive a prompt without an answer, since the caller goes on using
  // the same string.
  EXPECT_TRUE(pw == "old");
  h.cb.QvCorrectPassword(QvLib::FidString("m"), pw);

  QvLib::FidList names;
  names.AddToBack(QvLib::FidString("archive.z01"));
  QvLib::FidString folder("unchanged");
  // Starts at a value the bridge never gives in these tests, which shows that naming is set to 0
  // even when the prompt answers false.
  int naming = 9;
  EXPECT_FALSE(h.cb.ExtractLocationPrompt(QvLib::FidString("archive.zip"), folder, 1, names, naming));
  EXPECT_EQ(naming, 0);

  // Hooks the bridge leaves to the base class.
  QvLib::FidString use;
  EXPECT_TRUE(h.cb.FilenamePrompt(QvLib::FidString("a"), use));
  EXPECT_FALSE(h.cb.UseReplaceOrRenamePrompt());
}

INSTANTIATE_TEST_SUITE_P(NoneSilentThrowing, BridgeDefaults, ::testing::Values(0, 1, 2));

TEST(Bridge, AnsweringDelegateGetsConvertedArgumentsAndItsAnswersPassThrough) {
  QvArcLib::QvInstallArcMessages();
  Harness h;
  RecordingDelegate d;
  h.archive.setDelegate(&d);

  // The option 0x34 must arrive whole, with its higher bits, although the defaults look at the low
  // four alone.
  EXPECT_EQ(h.cb.MsgBox(M(100), M(101), QvArcLib::QvMsgBoxOption(0x34)), 7);
  EXPECT_EQ(d.lastText, QvArcLib::QvArcMessageText(100));
  EXPECT_EQ(d.lastCaption, QvArcLib::QvArcMessageText(101));
  EXPECT_EQ(d.lastOption, 0x34);
  EXPECT_EQ(d.lastArchive, &h.archive);

  // The level reaches the delegate as its plain number, here 20, and the delegate's false replaces
  // the default true.
  EXPECT_FALSE(h.cb.ProcessMessage(QvLib::kQvLevelCorrectable, M(108)));
  EXPECT_EQ(d.lastLevel, 20);
  EXPECT_EQ(d.lastId, 108);
  EXPECT_EQ(d.lastText, QvArcLib::QvArcMessageText(108));

  // Cleared first, so that the check for no calls covers this loop alone. The delegate would
  // answer false, so the true at each level also shows that it was not asked.
  d.calls.clear();
  for (QvLib::QvErrorLevel level : {QvLib::kQvLevelNone, QvLib::kQvLevelWarning, QvLib::kQvLevelFatal})
    EXPECT_TRUE(h.cb.ProcessMessage(level, M(356)));
  EXPECT_TRUE(d.calls.empty()) << "message 356 never reaches the delegate";

  // The disk number is passed on as it is, even when negative, while the file name of the part is
  // kept out of the text.
  EXPECT_EQ(h.cb.DiskChange(-2, QvLib::FidString("secret-name.z02"), M(100)), 4);
  EXPECT_EQ(d.lastDisk, -2);
  EXPECT_EQ(d.lastText.find("secret-name"), std::string::npos);
  EXPECT_EQ(h.cb.DiskOne(M(100)), 4);

  h.cb.PercentComplete(42);
  EXPECT_EQ(d.lastPercent, 42);
  h.cb.SetStatusText(QvArcLib::kQvStatusLog, M(100));
  EXPECT_EQ(d.lastOption, 1);
  EXPECT_EQ(d.lastText, QvArcLib::QvArcMessageText(100));

  EXPECT_EQ(h.cb.AttributePrompt(QvLib::FidString("ro.txt")), 3);
  // The path is handed over as written; the ".." is not resolved, so the delegate sees what the
  // member asked for.
  EXPECT_EQ(h.cb.DotDotPrompt(QvLib::FidString("/out/../up.txt")), 1);
  QvArcLib::QvOverwriteInfo info;
  info.existingFile = QvLib::FidString("/out/exists.txt");
  EXPECT_EQ(h.cb.ReplacePrompt(info), 2);

  // The old password is not shown to the delegate: the entry recorded for this call ends in
  // ":empty" although pw holds "old". The delegate's new one is then written back into pw.
  QvLib::QvString pw("old");
  EXPECT_EQ(h.cb.IncorrectPassword(QvLib::FidString("m.txt"), pw, QvArcLib::QvPasswordPromptOption(5)), 1);
  EXPECT_TRUE(pw == "n3w");
  // The answer and the password are independent: the 0 passes through although no password comes
  // with it.
  d.newPassword.reset();
  d.passwordAnswer = 0;
  EXPECT_EQ(h.cb.IncorrectPassword(QvLib::FidString("m.txt"), pw, QvArcLib::QvPasswordPromptOption(0)), 0);
  EXPECT_TRUE(pw == "n3w") << "an empty answer keeps the engine's password";

  QvLib::QvString good("right");
  h.cb.QvCorrectPassword(QvLib::FidString("m.txt"), good);

  // The calls were cleared before the first of these prompts, so the list starts with the
  // attribute prompt. The last entry shows the arguments swapped, with the password before the
  // file name.
  std::vector<std::string> expected = {"attribute:ro.txt", "dotdot:/out/../up.txt", "replace:/out/exists.txt", "password:m.txt:5:empty",
                                       "password:m.txt:0:empty", "verified:right:m.txt"};
  std::vector<std::string> prompts;
  for (const std::string& c : d.calls)
    if (c.find(':') != std::string::npos) prompts.push_back(c);
  EXPECT_EQ(prompts, expected);
}

TEST(Bridge, LocatingAPartSetsFolderAndNaming) {
  Harness h;
  RecordingDelegate d;
  h.archive.setDelegate(&d);
  // naming is 1 when the chosen file has the listed name, as with archive.z01 in /other/place, and
  // 3 when a .zip or .ZIPX file was chosen in place of the listed archive.z01. folder becomes the
  // parent of the chosen path. Without a choice naming is 0 and folder keeps its value.
  struct Case {
    const char* listed;
    std::optional<std::string> chosen;
    bool answer;
    int naming;
    const char* folder;
  };
  const Case cases[] = {
      {"archive.z01", "/home/u/archive.zip", true, 3, "/home/u"},
      {"archive.z01", "/other/place/archive.z01", true, 1, "/other/place"},
      {"archive.z01", "/x/ARCHIVE.ZIPX", true, 3, "/x"},
      {"archive.zip", "/x/archive.zip", true, 1, "/x"},
      {"archive.z01", std::nullopt, false, 0, "keep"},
  };
  for (const Case& c : cases) {
    d.location = c.chosen;
    QvLib::FidList names;
    names.AddToBack(QvLib::FidString(c.listed));
    // Both outputs start with marker values, so the last case can show that folder is left alone
    // while naming is still written.
    QvLib::FidString folder("keep");
    int naming = 9;
    EXPECT_EQ(h.cb.ExtractLocationPrompt(QvLib::FidString("archive.zip"), folder, 7, names, naming), c.answer);
    EXPECT_EQ(naming, c.naming) << c.listed;
    EXPECT_TRUE(folder == c.folder) << c.listed;
    EXPECT_EQ(d.lastPart, 7);
    EXPECT_EQ(d.lastFiles, std::vector<std::string>{c.listed});
  }
}

TEST(Bridge, StartedAndFinishedMessagesOfTheOperations) {
  Harness h;
  RecordingDelegate d;
  h.archive.setDelegate(&d);
  QvErrorRef error;

  ASSERT_TRUE(h.archive.loadWithPassword(std::nullopt, &error));
  EXPECT_EQ(d.calls, (std::vector<std::string>{"loadingStarted", "loadingFinished"}));
  // An assertion, because the next lines dereference the optional; it is empty if the load never
  // reached the fake.
  ASSERT_TRUE(h.fake->loadPassword.has_value());
  EXPECT_TRUE(h.fake->loadPassword->IsInitialized()) << "a missing password loads as an empty one";
  EXPECT_TRUE(h.fake->loadPassword->IsEmpty());

  d.calls.clear();
  // Makes the fake fail with error 13, to show that the finished message does not depend on
  // success.
  h.fake->answer = false;
  h.fake->report = QvLib::QvErrorInfo(13, QvLib::kQvLevelFatal);
  EXPECT_FALSE(h.archive.extractFilesWithOptions(QvArcExtractOptions(), &error));
  EXPECT_EQ(d.calls, (std::vector<std::string>{"operationStarted", "operationFinished"})) << "finished after failure";

  d.calls.clear();
  // The fake is still set to fail here, so this covers a failing rename.
  EXPECT_FALSE(h.archive.renameFiles(QvArcRenameOptions(), &error));
  EXPECT_TRUE(d.calls.empty()) << "rename sends no started or finished message";
}

}  // namespace
