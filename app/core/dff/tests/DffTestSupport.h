// The duplicate-finder tests' surroundings: a scratch folder in the test's root, settings in memory,
// the recording notifications and schedules, a local-folder cloud account, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QTest>
#include <future>

#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "platform/DesktopNotifications.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingDesktopNotifications.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "testsupport/doubles/ScriptedPrompter.h"

namespace qvdff {

inline bool WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// n bytes of a pattern that differs from file to file by `seed`.
inline QByteArray Pattern(qint64 n, char seed = 'a') {
  QByteArray b(n, Qt::Uninitialized);
  for (qint64 i = 0; i < n; ++i) b[i] = char((i * 131 + seed) & 0xff);
  return b;
}

// Runs the event loop until `done` or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class DffTest : public ::testing::Test {
 public:
  QString path(const QString& relative) const { return root + "/" + relative; }

 protected:
  void SetUp() override {
    root = qvtest::TestRoot() + "/cwd";
    QDir().mkpath(root);
    quova::UserDefaults::setStandard(std::make_unique<quova::UserDefaults>(QString()));
    quova::DesktopNotifications::setShared(&notes);
    quova::Scheduler::setShared(&schedules);
    quova::DffRunHost::shared() = {};
  }
  void TearDown() override {
    quova::DffRunHost::shared() = {};
    quova::Scheduler::setShared(nullptr);
    quova::DesktopNotifications::setShared(nullptr);
    quova::UserDefaults::setStandard(nullptr);
  }
  // A local-folder account of the given kind under cwd/account, the run host resolving every record to it.
  std::shared_ptr<Stratoline::LocalFolderService> Account(const std::string& kind = "Dropbox") {
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = path("account").toStdString();
    o.accountIdentifier = "acct";
    o.kindName = kind;
    account = Stratoline::LocalFolderService::create(o);
    quova::DffRunHost::shared().serviceFor = [this](const quova::CloudFileRecord&) { return account; };
    return account;
  }
  std::shared_ptr<Stratoline::CloudEntry> Entry(const QString& relative) {
    std::promise<std::shared_ptr<Stratoline::CloudFolder>> p;
    account->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                    [&](std::shared_ptr<Stratoline::CloudFolder> f, Stratoline::CloudErrorPtr) { p.set_value(f); });
    std::shared_ptr<Stratoline::CloudEntry> at = p.get_future().get();
    for (const QString& name : relative.split('/', Qt::SkipEmptyParts)) {
      auto folder = Stratoline::AsCloudFolder(at);
      if (!folder) return nullptr;
      std::promise<std::vector<std::shared_ptr<Stratoline::CloudEntry>>> lp;
      folder->listWithCompletionBlock([&](std::vector<std::shared_ptr<Stratoline::CloudEntry>> c, Stratoline::CloudErrorPtr) { lp.set_value(c); });
      std::shared_ptr<Stratoline::CloudEntry> next;
      for (const auto& c : lp.get_future().get())
        if (QString::fromStdString(c->name()) == name) next = c;
      at = next;
      if (!at) return nullptr;
    }
    return at;
  }
  // The record of a folder of the account ("" for the top folder).
  quova::CloudFileRecord FolderRecord(const QString& relative) {
    auto e = Entry(relative);
    auto parent = e ? e->parent() : nullptr;
    return {e ? QString::fromStdString(e->entryId()) : QString("gone"), parent ? QString::fromStdString(parent->entryId()) : QString(),
            "Dropbox", "acct", "Dropbox(a@b.c)/" + relative};
  }

  QString root;
  quova::RecordingDesktopNotifications notes;
  quova::RecordingScheduler schedules;
  std::shared_ptr<Stratoline::LocalFolderService> account;
};

// The windows' tests: the prompts answered by the scripted prompter, an unexpected one a failure, and
// the window of the test (if still open) closed and deleted at the end.
class WindowTest : public DffTest {
 protected:
  void SetUp() override {
    DffTest::SetUp();
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    quova::Prompter::setShared(&prompter);
  }
  void TearDown() override {
    if (shown) shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompter.remaining(), 0u) << "prompts the test expected did not come";
    quova::Prompter::setShared(nullptr);
    DffTest::TearDown();
  }
  quova::ScriptedPrompter prompter;
  QPointer<QWidget> shown;
};

}  // namespace qvdff
