// The cloud transfers against local-folder accounts with injected faults: the alert table in both
// directions, the prompt answers, uploads that replace (single and several files, a replace whose upload
// fails), failures that are not successes (with and without a prompt), stops, cancels before the tasks
// exist and midway, targets of the wrong kind, the backup-job path, the recent-list refresh, the busy
// count and the one usage event per run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <deque>
#include <map>
#include <mutex>

#include "base/analytics/QXTallyportHelper.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/OperationQueue.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingSystemLog.h"
#include "testsupport/doubles/RecordingTransferDelegate.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/Notifications.h"

using namespace quova;
using qvcloud::WaitFor;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// The usage events the bridge would send.
std::mutex g_eventsMutex;
// Guarded by g_eventsMutex, because an event may be sent from another thread than the one that
// counts them. It is global since the recorder is a plain function pointer and cannot carry the
// fixture.
std::vector<std::pair<std::wstring, std::wstring>> g_events;
// Stands in for the library's event call. Both strings are copied, so the record does not depend
// on how long the caller keeps its buffers.
int RecordEvent(const wchar_t* name, const wchar_t* data, const wchar_t*) {
  std::lock_guard lock(g_eventsMutex);
  g_events.push_back({name, data});
  return 0;
}
// These three fill the other slots of the call table, so no test reaches the real analytics
// library.
int NoInit(const wchar_t*, const ANALYTICS_CORE_DATA*) { return 0; }
int NoUpdate(const ANALYTICS_CORE_DATA*) { return 0; }
int NoRelease() { return 0; }

// The mark is the whole difference from the plain recorder: it makes delegateIsProgressWindow()
// true, which selects the other missing-file texts.
class ProgressWindowDelegate : public RecordingTransferDelegate, public DownloadProgressDelegateMark {};

// A file that cannot be opened gives an empty result, not a test failure.
QByteArray Sha256(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Creates the parent folders first and truncates a file that exists. The ASSERT leaves only this
// helper, so the test itself goes on after a failed open.
void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Gives each test a folder with three parts: "cloud" is the account's storage, "local" holds
// upload sources and "down" receives downloads. Since the account is a plain folder, a test can
// plant cloud files with Write and check results on disk. The log, prompter, defaults and
// analytics calls are process-wide, so SetUp installs doubles and TearDown takes them out again.
class CloudTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    SystemLog::setShared(&log);
    // A run's error alert that a test does not expect fails it.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    QXTallyportHelper::setCalls({&NoInit, &NoUpdate, &RecordEvent, &NoRelease});
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
    {
      // The list is global, so events of an earlier test would otherwise be counted here.
      std::lock_guard lock(g_eventsMutex);
      g_events.clear();
    }
    // A short pass interval, so that tests waiting for leftovers to vanish from the cloud folder
    // do not have to sit out the 5 seconds that TearDown sets again.
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(20));
    service = qvcloud::LocalAccount(root + "/cloud");
    QDir().mkpath(root + "/local");
    QDir().mkpath(root + "/down");
  }
  // The queue is drained before the doubles are taken out, because an operation still running
  // could use them. The log and prompter are members of the fixture, so the shared pointers to
  // them must be cleared before it is destroyed.
  void TearDown() override {
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
    queue.waitUntilAllOperationsAreFinished();
    QXTallyportHelper::setCalls(QXTallyportHelper::libraryCalls());
    // Delivers events still posted to this thread while the prompter is in place, so a late alert
    // is met by it and not by a null one.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
    SystemLog::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  QString Cloud(const QString& rel) { return root + "/cloud/" + rel; }
  // Writes the source file as well as naming it; false marks the reference as a file, where
  // folders pass true.
  PickerItemRef Local(const QString& name, const QByteArray& data) {
    Write(root + "/local/" + name, data);
    return PickerItemRef::initWithLocalPath(root + "/local/" + name, false);
  }
  PickerItemRef Account() { return PickerItemRef::initWithCloudService(service); }
  // The account's top-level items as picker items.
  QList<PickerItemRef> Listed() {
    QList<PickerItemRef> out;
    bool done = false;
    Account().reloadChildren([&](QList<PickerItemRef> items, QString) {
      out = items;
      done = true;
    });
    // The listing arrives through a callback, so out is complete only once done is set.
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return out;
  }
  // Lists the account anew at each call, so the item carries the entry id of that moment. A
  // missing name fails the test but returns an empty reference, and the caller runs on.
  PickerItemRef ListedItem(const QString& name) {
    for (const auto& i : Listed())
      if (i.name() == name) return i;
    ADD_FAILURE() << "no " << name.toStdString();
    return {};
  }

  // Queues the operation (unless it is queued already) and waits for its finished message.
  void Run(const std::shared_ptr<QXCloudServiceOperation>& op, const std::shared_ptr<RecordingTransferDelegate>& d,
           bool queued = false) {
    // Counted relative to the start because tests reuse one delegate for several runs. With queued
    // set, the operation may already be running, and the count must still be read before it
    // finishes; callers ensure that with a 300 ms service delay.
    int finishedBefore;
    {
      std::lock_guard lock(d->m);
      finishedBefore = d->finished;
    }
    if (!queued) {
      op->setDelegate(d);
      queue.addOperation(op);
    }
    ASSERT_TRUE(WaitFor([&] { return op->isFinished(); }));
    // The delegate's message may come after isFinished() turns true, so it is waited for
    // separately. Without this a test could read the delegate's records too early.
    EXPECT_TRUE(WaitFor([&] {
      std::lock_guard lock(d->m);
      return d->finished > finishedBefore;
    }, 5000));
  }
  // Counts an event only if its data names both the action and Dropbox, so an upload to another
  // account would not show up here.
  int Events(const std::wstring& action) {
    std::lock_guard lock(g_eventsMutex);
    int n = 0;
    for (auto& [name, data] : g_events)
      if (name == L"feature.cloud" && data.find(L"cloud.action=" + action) != std::wstring::npos &&
          data.find(L"cloud.name=Dropbox") != std::wstring::npos)
        n++;
    return n;
  }
  // Hidden files are included so that temporary leftovers show up, and the order is fixed by name
  // so that the result can be compared with a literal list.
  QStringList CloudNames() { return QDir(root + "/cloud").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

  QString root;
  RecordingSystemLog log;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::LocalFolderService> service;
  OperationQueue queue;
};

// Each row gives both directions for one code, with an empty caption meaning no prompt. Row 2002,
// for instance, expects the duplicate text for an upload and nothing for a download. The detail
// passed is "D", so a message of "D" shows that the detail was handed through unchanged.
TEST(CloudTransferTexts, EveryCodeInBothDirections) {
  struct Case {
    int code;
    const char* upCaption;  // "" : no prompt
    const char* upMessage;
    const char* downCaption;
    const char* downMessage;
  };
  const Case cases[] = {
      {2000, "Unknown error", "D", "Unknown error", "D"},
      {2001, "", "", "File Transfer Error", "\"Quova encountered a problem obtaining n.zip from Dropbox\". Would you like to retry the operation?"},
      {2002, "Duplicate file found", "An item named \"n.zip\" already exists in this location. Do you want to replace it with the one you're uploading?", "", ""},
      {2003, "Duplicate folder found", "A folder named \"n.zip\" already exists in this location. Do you want to replace duplicate items in the folder with the ones you are uploading?", "", ""},
      {2004, "Not enough space in Dropbox", "There is not enough space to save the file \"n.zip\". Click \"Retry\" after you have made space in your Dropbox.", "", ""},
      {2005, "Dropbox timeout", "Dropbox failed to respond while uploading \"n.zip\".", "Dropbox timeout", "Dropbox failed to respond while downloading \"n.zip\"."},
      {2006, "Network disconnected", "Please check your network connection and try again.", "Network disconnected", "Please check your network connection and try again."},
      {2007, "", "", "", ""},
      {2008, "Frequent request blocked by Dropbox", "Dropbox blocked your access because too many requests were submitted within a short period of time. Please wait a few minutes and try again.",
       "Frequent request blocked by Dropbox", "Dropbox blocked your access because too many requests were submitted within a short period of time. Please wait a few minutes and try again."},
      {2010, "Invalid account", "D", "", ""},
      {2011, "Invalid file", "D", "", ""},
      {2012, "", "", "", ""},
      {1999, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto up = transferAlertText(TransferDirection::Upload, c.code, "Dropbox", "n.zip", "D");
    auto down = transferAlertText(TransferDirection::Download, c.code, "Dropbox", "n.zip", "D");
    // Prompt and caption must agree: the prompt is None exactly where the row's caption is empty.
    EXPECT_EQ(up.prompt == TransferAlertText::Prompt::None, QString(c.upCaption).isEmpty());
    EXPECT_EQ(up.caption, QString(c.upCaption));
    EXPECT_EQ(up.message, QString(c.upMessage));
    EXPECT_EQ(up.title, "Upload");
    EXPECT_EQ(down.prompt == TransferAlertText::Prompt::None, QString(c.downCaption).isEmpty());
    EXPECT_EQ(down.caption, QString(c.downCaption));
    EXPECT_EQ(down.message, QString(c.downMessage));
    EXPECT_EQ(down.title, "Download");
  }
  // The loop checks only whether there is a prompt; these two lines check which kind, as a file
  // and a folder lead to different delegate questions.
  EXPECT_EQ(transferAlertText(TransferDirection::Upload, 2002, "S", "n", "").prompt, TransferAlertText::Prompt::Replace);
  EXPECT_EQ(transferAlertText(TransferDirection::Upload, 2003, "S", "n", "").prompt, TransferAlertText::Prompt::Overwrite);
  // The progress window's missing-file texts; the size limit as a readable size; no detail, empty text.
  auto missing = transferAlertText(TransferDirection::Download, 2001, "Dropbox", "n.zip", "", true);
  EXPECT_EQ(missing.caption, "File not found on Dropbox");
  EXPECT_EQ(missing.message, "The file \"n.zip\" was not found in your Dropbox.");
  auto large = transferAlertText(TransferDirection::Upload, 2009, "Dropbox", "n.zip", "150000000");
  EXPECT_EQ(large.caption, "The file is unable to be uploaded to Dropbox");
  EXPECT_EQ(large.message, "The file \"n.zip\" is larger than the maximum file size allowed to be uploaded to Dropbox. The maximum file size is " +
                               readableByteCount(150000000) + ".");
  // Looks for the digits only, because the unit and decimals depend on which formatter
  // readableByteCount finds.
  EXPECT_TRUE(readableByteCount(150000000).contains("150")) << readableByteCount(150000000).toStdString();
  // An empty detail is read as 0 bytes, so the message's last six characters must be the last five
  // of the zero size plus the full stop.
  EXPECT_EQ(transferAlertText(TransferDirection::Upload, 2009, "Dropbox", "n", "").message.right(6), readableByteCount(0).right(5) + ".");
  EXPECT_EQ(transferAlertText(TransferDirection::Download, 2009, "Dropbox", "n", "").prompt, TransferAlertText::Prompt::None);
  EXPECT_EQ(transferAlertText(TransferDirection::Upload, 2000, "S", "n", "").message, "");
}

// The 300 ms delay holds each transfer open long enough to see the busy count at 1. After Run it
// must be back at 0, in both directions.
TEST_F(CloudTransfers, AnUploadAndADownloadEachSendOneEventAndHoldTheServiceBusy) {
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  service->setDelay(std::chrono::milliseconds(300), Op::Upload);
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("a.txt", "alpha")}, Account());
  std::atomic<bool> blockRan = false;
  up->setOnAllTaskCompleted([&] { blockRan = true; });
  up->setDelegate(d);
  queue.addOperation(up);
  EXPECT_TRUE(WaitFor([&] { return registry.usingCount("Dropbox") == 1; }));
  // The operation is already queued, so Run only waits for it and neither sets the delegate nor
  // queues it again.
  Run(up, d, true);
  service->setDelay(std::chrono::milliseconds(0), Op::Upload);
  EXPECT_EQ(registry.usingCount("Dropbox"), 0);
  EXPECT_TRUE(up->success());
  EXPECT_TRUE(blockRan);
  EXPECT_EQ(up->usedCloudServiceName(), "Dropbox");
  EXPECT_EQ(Sha256(Cloud("a.txt")), Sha256(root + "/local/a.txt"));
  EXPECT_EQ(Events(L"upload"), 1);
  EXPECT_TRUE(d->prompts.empty());

  service->setDelay(std::chrono::milliseconds(300), Op::Download);
  // The source is listed after the upload, so this run fetches the very file that the first one
  // stored.
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{ListedItem("a.txt")}, root + "/down");
  down->setDelegate(d);
  queue.addOperation(down);
  EXPECT_TRUE(WaitFor([&] { return registry.usingCount("Dropbox") == 1; }));
  Run(down, d, true);
  service->setDelay(std::chrono::milliseconds(0), Op::Download);
  EXPECT_TRUE(down->success());
  EXPECT_EQ(Sha256(root + "/down/a.txt"), Sha256(Cloud("a.txt")));
  EXPECT_EQ(Events(L"download"), 1);
  // One entry per run, each the number of items announced at its start: one upload of one file,
  // then one download of one file.
  EXPECT_EQ(d->started, (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().usingCount("Dropbox"), 0);
  EXPECT_EQ(log.lines().filter("A Cloud file has already download to cloud: 1").size(), 1);
}

// An empty run still goes through its whole course: it announces 0 items, sends its finished
// message, counts as a success and records one usage event.
TEST_F(CloudTransfers, NoItemsEndsAtOnceWithSuccess) {
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{}, Account());
  Run(up, d);
  EXPECT_TRUE(up->success());
  EXPECT_EQ(d->started, std::vector<int64_t>{0});
  EXPECT_EQ(d->finished, 1);
  EXPECT_EQ(Events(L"upload"), 1);
}

// The cases share one cloud folder and build on each other: the first turns "old" into "new", the
// second declines and leaves "new", the third writes "newer". Answer 0 replaces and 1 keeps the
// old file. Keeping a file is the user's choice and no failure, so success stays true and
// failedItems() stays empty.
TEST_F(CloudTransfers, ReplacePromptsSingleAndMultipleFileMode) {
  Write(Cloud("same.txt"), "old");
  Write(Cloud("b.txt"), "old b");
  struct Case {
    const char* what;
    QStringList files;
    std::deque<int> answers;
    std::map<QString, int> byName;
    bool multiple;
    bool success, stoped, replaceCancelled;
    QByteArray sameAfter;
  };
  // The second and third cases differ in stoped: declining the only file leaves nothing to do and
  // sets it, while declining one of two does not. replaceCancelled is set in both.
  const Case cases[] = {
      {"one file, replace", {"same.txt"}, {0}, {}, false, true, false, false, "new"},
      {"one file, don't replace", {"same.txt"}, {1}, {}, false, true, true, true, "new"},
      {"two files, replace one, keep one", {"same.txt", "b.txt"}, {}, {{"same.txt", 0}, {"b.txt", 1}}, true, true, false, true, "newer"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<PickerItemRef> items;
    // n is still the index of the current case here, so 2 is the third one, whose file must differ
    // from what the earlier cases left.
    for (const QString& f : c.files) items << Local(f, f == "same.txt" ? QByteArray(n == 2 ? "newer" : "new") : "new b");
    n++;
    auto d = std::make_shared<RecordingTransferDelegate>();
    d->replaceAnswers = c.answers;
    // Answers by name give each file its own answer, whichever of the two alerts first.
    d->replaceByName = c.byName;
    auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, items, Account());
    Run(up, d);
    auto prompts = d->all();
    ASSERT_EQ(prompts.size(), c.files.size());
    for (auto& p : prompts) {
      EXPECT_EQ(p.kind, "replace");
      EXPECT_EQ(p.caption, "Duplicate file found");
      EXPECT_EQ(p.title, "Upload");
      EXPECT_EQ(p.multiple, c.multiple);
    }
    EXPECT_EQ(up->success(), c.success);
    EXPECT_EQ(up->stoped(), c.stoped);
    EXPECT_EQ(up->replaceCancelledByUser(), c.replaceCancelled);
    EXPECT_TRUE(up->failedItems().isEmpty());
    QFile f(Cloud("same.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.sameAfter);
  }
  // Waited for rather than checked once, since temporary files may take a moment to go; in the end
  // only the two real names remain.
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == QStringList({"b.txt", "same.txt"}); })) << CloudNames().join(",").toStdString();
}

// Answer 0 merges the folders, 1 skips the upload and still counts as success, and 5 stops the
// run, which is then no success. In all three cases the old file must survive, so overwriting
// means joining the folder, not replacing it as a whole.
TEST_F(CloudTransfers, OverwritePromptAnswersForAFolderThatExists) {
  struct Case {
    int answer;
    bool merged;  // the new file joined the existing folder
    bool success;
  };
  int n = 0;
  for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{5, false, false}}) {
    SCOPED_TRACE(c.answer);
    // A new folder name for each case, so that a file merged by one case cannot be found by the
    // next.
    const QString folder = QString("dir%1").arg(n++);
    Write(Cloud(folder + "/old.txt"), "old");
    Write(root + "/local/" + folder + "/new.txt", "new");
    auto d = std::make_shared<RecordingTransferDelegate>();
    d->overwriteAnswers = {c.answer};
    auto up = std::make_shared<QXUploadToCloudOperation>(
        nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(root + "/local/" + folder, true)}, Account());
    Run(up, d);
    auto prompts = d->all();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, "overwrite");
    EXPECT_EQ(prompts[0].caption, "Duplicate folder found");
    EXPECT_EQ(QFile::exists(Cloud(folder + "/new.txt")), c.merged);
    EXPECT_TRUE(QFile::exists(Cloud(folder + "/old.txt")));
    EXPECT_EQ(up->success(), c.success);
  }
}

// Uses a second account with its own folder next to the fixture's. Hidden files are listed too, so
// a temporary copy left beside the upload would fail the comparison.
TEST_F(CloudTransfers, AGoogleDriveUploadLeavesOneCopy) {
  auto drive = qvcloud::LocalAccount(root + "/drive", "GoogleDrive");
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("g.zip", "g")},
                                                       PickerItemRef::initWithCloudService(drive));
  Run(up, d);
  EXPECT_TRUE(up->success());
  EXPECT_EQ(QDir(root + "/drive").entryList(QDir::Files | QDir::Hidden), QStringList{"g.zip"});
}

// The order of events is: the duplicate prompt is answered with replace, the upload then fails
// once, and the retry prompt is answered with skip. The old archive must still be there byte for
// byte. Unlike a declined duplicate, an item skipped after an error is listed as failed and denies
// the run its success.
TEST_F(CloudTransfers, AFailedReplaceKeepsTheOldFileAndIsNoSuccess) {
  Write(Cloud("keep.zip"), "the old archive");
  const QByteArray before = Sha256(Cloud("keep.zip"));
  auto d = std::make_shared<RecordingTransferDelegate>();
  d->replaceAnswers = {0};
  d->retryAnswers = {1};  // skip after the failure
  service->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("keep.zip", "new bytes")}, Account());
  Run(up, d);
  EXPECT_FALSE(up->success());
  ASSERT_EQ(up->failedItems().size(), 1);
  EXPECT_EQ(up->failedItems()[0].name, "keep.zip");
  // The service's disconnect error reaches the run as task code 2006, the one behind the "Network
  // disconnected" caption below.
  EXPECT_EQ(up->failedItems()[0].code, 2006);
  EXPECT_EQ(Sha256(Cloud("keep.zip")), before);
  auto prompts = d->all();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].caption, "Network disconnected");
  // The user was asked: no second alert of the run.
  EXPECT_FALSE(up->lastError());
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == QStringList{"keep.zip"}; })) << CloudNames().join(",").toStdString();
}

// Only the first request fails. Answer 0 sends a second one, which succeeds; 1 skips and 5 stops,
// both after a single request.
TEST_F(CloudTransfers, RetryAnswersAreMapped) {
  struct Case {
    int answer;
    bool success;
    int uploads;
  };
  for (const Case& c : {Case{0, true, 2}, Case{1, false, 1}, Case{5, false, 1}}) {
    SCOPED_TRACE(c.answer);
    auto d = std::make_shared<RecordingTransferDelegate>();
    d->retryAnswers = {c.answer};
    // The service counts requests across all cases, so each case compares with its own starting
    // value.
    const int before = service->requestCount(Op::Upload);
    service->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
    auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("r" + QString::number(c.answer), "r")}, Account());
    Run(up, d);
    EXPECT_EQ(up->success(), c.success);
    EXPECT_EQ(service->requestCount(Op::Upload) - before, c.uploads);
    // A skip also sets stoped here, because the run has only one item; see answerAlert. Only a
    // real stop, answer 5, brings the delegate its cancelled message.
    EXPECT_EQ(up->stoped(), c.answer != 0);
    EXPECT_EQ(d->cancelled, c.answer == 5 ? 1 : 0);
  }
}

// With 100 faults queued, each of the six uploads fails if it is tried. The first alert is
// answered with stop, and from then on answerAlert returns stop before it reaches the prompt, so
// the delegate sees one question in all.
TEST_F(CloudTransfers, AfterAStopLaterAlertsAnswerStopUnasked) {
  auto d = std::make_shared<RecordingTransferDelegate>();
  d->retryAnswers = {5};
  service->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 100, "cable out");
  QList<PickerItemRef> items;
  for (int i = 0; i < 6; ++i) items << Local(QString("f%1").arg(i), "x");
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, items, Account());
  Run(up, d);
  service->clearFaults();
  EXPECT_FALSE(up->success());
  EXPECT_TRUE(up->stoped());
  EXPECT_EQ(d->all().size(), 1u);
}

// Signing out gives code 2010, for which a download has no prompt. The item is skipped without a
// question, so the run's own error is the only place where the user can learn of it, and it must
// name the file.
TEST_F(CloudTransfers, APromptlessFailureIsNoSuccessAndNamedInTheRunsError) {
  Write(Cloud("d.txt"), "d");
  // Listed while still signed in, so that the failure comes from the download and not from the
  // listing.
  auto item = ListedItem("d.txt");
  service->setSignedIn(false);
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{item}, root + "/down");
  // The prompter fails the test on an alert it was not told to expect, so a run that is meant to
  // end in an error has its alert turned off.
  down->setDisplayAlertOnError(false);
  Run(down, d);
  EXPECT_TRUE(d->all().empty());
  EXPECT_FALSE(down->success());
  ASSERT_EQ(down->failedItems().size(), 1);
  EXPECT_EQ(down->failedItems()[0].code, 2010);
  ASSERT_TRUE(down->lastError());
  const QString text = QString::fromStdString(down->lastError()->localizedDescription().value_or(""));
  EXPECT_TRUE(text.contains("\"d.txt\"")) << text.toStdString();
  EXPECT_FALSE(QFile::exists(root + "/down/d.txt"));
}

// The service reports the file under the name "..", which joined to the download folder would
// point at its parent. The item must fail with code 2011, leaving the download folder empty and no
// "evil" file beside it.
TEST_F(CloudTransfers, AnUnsafeCloudNameFailsItsItemAndWritesNothingOutside) {
  Write(Cloud("evil.txt"), "e");
  service->setReportedName("evil.txt", "..");
  auto item = ListedItem("..");
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{item}, root + "/down");
  down->setDisplayAlertOnError(false);
  Run(down, d);
  EXPECT_FALSE(down->success());
  ASSERT_EQ(down->failedItems().size(), 1);
  EXPECT_EQ(down->failedItems()[0].code, 2011);
  EXPECT_TRUE(QDir(root + "/down").isEmpty());
  EXPECT_EQ(QDir(root).entryList(QDir::Files).filter("evil").size(), 0);
}

// The item is listed first and its file deleted afterwards, so the run starts with a reference to
// something that is gone. The same error is run with both delegates, and only the wording of the
// retry prompt may differ.
TEST_F(CloudTransfers, AMissingCloudFileAsksByDelegate) {
  Write(Cloud("gone.txt"), "g");
  auto item = ListedItem("gone.txt");
  QFile::remove(Cloud("gone.txt"));
  for (bool window : {true, false}) {
    SCOPED_TRACE(window);
    // Held by the common base type in both cases, so the operation has to find the mark through
    // the object's real type.
    std::shared_ptr<RecordingTransferDelegate> d =
        window ? std::make_shared<ProgressWindowDelegate>() : std::make_shared<RecordingTransferDelegate>();
    d->retryAnswers = {5};
    auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{item}, root + "/down");
    Run(down, d);
    auto prompts = d->all();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption, window ? "File not found on Dropbox" : "File Transfer Error");
    EXPECT_EQ(prompts[0].title, "Download");
    EXPECT_FALSE(down->success());
  }
}

// Two cancels at different points: one before the operation is queued, when no upload request may
// go out, and one while a request is under way.
TEST_F(CloudTransfers, CancelsBeforeTheTasksAndMidway) {
  // Before the run: no request is made, the run is no success, the block still runs.
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("c.bin", "c")}, Account());
  bool blockRan = false;
  up->setOnAllTaskCompleted([&] { blockRan = true; });
  up->cancel();
  up->setDelegate(d);
  const int uploads = service->requestCount(Op::Upload);
  queue.addOperation(up);
  // Waits on the queue and not through Run, which would also require a finished message from the
  // delegate.
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(up->success());
  EXPECT_EQ(service->requestCount(Op::Upload), uploads);

  // Midway: the run ends soon after, nothing of the file stays in the cloud.
  service->setDelay(std::chrono::seconds(3), Op::Upload);
  auto slow = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("slow.bin", "slow"), Local("slow2.bin", "s")}, Account());
  slow->setDelegate(d);
  queue.addOperation(slow);
  // The cancel must hit a transfer in progress, so it is held back until the service has received
  // an upload request.
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Upload) > uploads; }));
  QElapsedTimer clock;
  clock.start();
  slow->cancel();
  ASSERT_TRUE(WaitFor([&] { return slow->isFinished(); }));
  // The service delays uploads by 3 seconds. Ending within 2 shows that the cancel cut the
  // transfer short and did not wait for it.
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_FALSE(slow->success());
  service->setDelay(std::chrono::milliseconds(0), Op::Upload);
  // Neither the files nor any temporary or hidden names may remain; the cleanup can trail the end
  // of the run, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return CloudNames().isEmpty(); })) << CloudNames().join(",").toStdString();
}

// The upload is given a local folder and the download a folder that does not exist, so each
// checkTarget refuses. The reason must come out as lastError().
TEST_F(CloudTransfers, TargetsOfTheWrongKindFailBeforeAnyTask) {
  auto d = std::make_shared<RecordingTransferDelegate>();
  const int before = service->requestCount(Op::Any);
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("t.txt", "t")},
                                                       PickerItemRef::initWithLocalPath(root + "/down", true));
  up->setDisplayAlertOnError(false);
  Run(up, d);
  EXPECT_FALSE(up->success());
  ASSERT_TRUE(up->lastError());
  Write(Cloud("x.txt"), "x");
  auto item = ListedItem("x.txt");
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{item}, root + "/no-such-folder");
  down->setDisplayAlertOnError(false);
  // Taken after the listing, which makes requests itself, so that any later increase could only
  // come from the download run.
  const int listed = service->requestCount(Op::Any);
  Run(down, d);
  EXPECT_FALSE(down->success());
  ASSERT_TRUE(down->lastError());
  EXPECT_EQ(service->requestCount(Op::Any), listed);
  EXPECT_GE(listed, before);
  // A refused target must not be created along the way.
  EXPECT_FALSE(QDir(root + "/no-such-folder").exists());
}

// With cancelDirectlyForJob set, a file that exists ends the run without a question: the message
// is stored for the job, replaceCancelledByUser() is true and the old content stays.
TEST_F(CloudTransfers, AJobUploadOntoAnExistingFileCancelsWithItsMessage) {
  Write(Cloud("job.zip"), "old");
  auto d = std::make_shared<RecordingTransferDelegate>();
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("job.zip", "new")}, Account());
  up->setCancelDirectlyForJob(true);
  Run(up, d);
  EXPECT_TRUE(d->all().empty());
  EXPECT_EQ(up->lastMessage(), QXUploadToCloudOperation::kJobFileExistsMessage);
  EXPECT_TRUE(up->replaceCancelledByUser());
  EXPECT_FALSE(up->success());
  QFile f(Cloud("job.zip"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");

  // replaceIfExist: replaced without a prompt.
  auto again = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("job.zip", "newer")}, Account());
  again->setReplaceIfExist(true);
  Run(again, d);
  EXPECT_TRUE(again->success());
  // The delegate is the one from the first run, so an empty list here shows that neither run asked
  // anything.
  EXPECT_TRUE(d->all().empty());
}

// A record matches by the last part of its URL and its parent id. Both records have the same
// parent, but only the first ends in r.zip, so it alone gets the id of the new upload while
// "other" stays.
TEST_F(CloudTransfers, AReuploadKeepsItsRecentRecordPointingAtTheNewEntry) {
  Write(Cloud("r.zip"), "old");
  // Fetched before the upload, because the record has to hold the id of the file that is about to
  // be replaced.
  auto old = ListedItem("r.zip");
  auto rootItem = Account();
  const std::string parentId = old.parentId().toStdString();
  Treeloom::GetRecentCloudFilesStore()->Save(
      {{old.entryId().toStdString(), {"Dropbox", "file:///tmp/cache/r.zip", "ann", "NewDownload", parentId}},
       {"other", {"Dropbox", "file:///tmp/cache/s.zip", "ann", "NewDownload", parentId}}});
  auto d = std::make_shared<RecordingTransferDelegate>();
  d->replaceAnswers = {0};
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("r.zip", "new")}, rootItem);
  Run(up, d);
  ASSERT_TRUE(up->success());
  auto list = Treeloom::GetRecentCloudFilesStore()->Load();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].entryId, ListedItem("r.zip").entryId().toStdString());
  EXPECT_EQ(list[0].values[1], "file:///tmp/cache/r.zip");
  EXPECT_EQ(list[1].entryId, "other");

  // Two items at once, or a job's archive: the list stays.
  Treeloom::GetRecentCloudFilesStore()->Save({{"stale", {"Dropbox", "file:///tmp/cache/r.zip", "ann", "NewDownload", parentId}}});
  d->replaceAnswers = {0, 0};
  // Two source items, so taskCompleted returns before it looks at the list, although r.zip would
  // match the stale record.
  auto two = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("r.zip", "2"), Local("q.zip", "q")}, rootItem);
  Run(two, d);
  auto job = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{Local("r.zip", "3")}, rootItem);
  // This run has a single file and would qualify, so the job flag alone has to keep the record as
  // it is. Replacing unasked spares it a prompt answer.
  job->setUploadZipForJob(true);
  job->setReplaceIfExist(true);
  Run(job, d);
  EXPECT_EQ(Treeloom::GetRecentCloudFilesStore()->Load()[0].entryId, "stale");
  // Emptied so that the stale record does not outlast the test in the shared store.
  Treeloom::GetRecentCloudFilesStore()->Save({});
}

}  // namespace
