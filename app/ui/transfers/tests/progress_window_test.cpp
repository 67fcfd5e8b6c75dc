// The download progress window as the delegate of real downloads from a local-folder account: a cloud
// file the service cannot find asks with the service's name and only Retry and Stop; Retry fetches it when the
// service finds it again, Stop cancels the run; replace and overwrite prompts never show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "core/cloud/tests/CloudTestSupport.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/transfers/QXDownloadFromCloudProgressWindowController.h"

using namespace quova;
using qvcloud::WaitFor;

namespace {

class ProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    service = qvcloud::LocalAccount(root + "/cloud");
    QDir().mkpath(root + "/down");
  }
  void TearDown() override {
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  void Write(const QString& rel, const QByteArray& data) {
    QFile f(root + "/cloud/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  PickerItemRef Listed(const QString& name) {
    PickerItemRef found;
    bool done = false;
    PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> items, QString) {
      for (auto& i : items)
        if (i.name() == name) found = i;
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return found;
  }

  QString root;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::LocalFolderService> service;
};

TEST_F(ProgressWindow, AMissingFileOffersRetryAndStopOnly) {
  auto window = std::make_shared<QXDownloadFromCloudProgressWindowController>();
  window->show();
  qvtest::SaveScreens(window.get(), "cloud-download-progress-window");
  Write("gone.zip", "zip bytes");
  const PickerItemRef item = Listed("gone.zip");

  struct Case {
    const char* answer;  // the retry window's button: 1 Retry, 2 Stop
    bool success;
  };
  for (const Case& c : {Case{"1", true}, Case{"2", false}}) {
    SCOPED_TRACE(c.answer);
    QFile::remove(root + "/down/gone.zip");
    // The service has lost the file for the first try.
    service->failNext(Stratoline::LocalFolderService::Op::Download, Stratoline::kCSErrorNotFound, 1, "not found");
    QString caption, detail, title;
    bool skipShown = true, applyShown = true;
    prompter.expect(PromptStep{"dialog", "RetryWindow", c.answer, [&](QDialog* d) {
                                 auto* w = static_cast<QXRetryWindowController*>(d);
                                 caption = w->captionText()->text();
                                 detail = w->detailText()->text();
                                 title = w->windowTitle();
                                 skipShown = !w->skipButton()->isHidden();
                                 applyShown = !w->applyAllButton()->isHidden();
                                 if (QString(c.answer) == "1") qvtest::SaveScreens(d, "cloud-download-retry-window");
                               }});
    auto op = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{item}, root + "/down");
    op->setDelegate(window);
    op->setDisplayAlertOnError(false);
    window->operationQueue().addOperation(op);
    ASSERT_TRUE(WaitFor([&] { return op->isFinished(); }));
    // The window goes on the main thread, while the application lives: no finished message holds it.
    WaitFor([&] { return op.use_count() == 1; }, 2000);
    op->setDelegate(nullptr);
    EXPECT_EQ(caption, "File not found on Dropbox");
    EXPECT_EQ(detail, "The file \"gone.zip\" was not found in your Dropbox.");
    EXPECT_EQ(title, "Download");
    EXPECT_FALSE(skipShown);
    EXPECT_FALSE(applyShown);
    EXPECT_EQ(op->success(), c.success);
    EXPECT_EQ(QFile::exists(root + "/down/gone.zip"), c.success);
  }
  EXPECT_EQ(prompter.remaining(), 0u);
  // No replace or overwrite window, ever.
  EXPECT_EQ(window->replacePromptForOperation(nullptr, "c", "m", "t", true), 5);
  EXPECT_EQ(window->overwritePromptForOperation(nullptr, "c", "m", "t"), 5);
  EXPECT_EQ(window->replacePromptForOperation(nullptr, "f"), 5);
}

}  // namespace
