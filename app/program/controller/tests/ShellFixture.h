// The surroundings of a controller test: a fake clock, the scripted prompter (an unexpected prompt fails
// the test), recording hooks, the analytics recorder in the library's place, a fresh user-defaults
// store, and a delegate whose quit is recorded instead of ending the test program. Its archive
// documents are the program's own, each in its archive window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

#include "base/analytics/tests/TallyportRecorder.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "platform/Clock.h"
#include "platform/MailComposer.h"
#include "platform/UserDefaults.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingDropWindow.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/RecordingShellHost.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/window/ArchiveWindowInstall.h"

namespace qvtest {

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    quova::UserDefaults::setStandard(std::make_unique<quova::UserDefaults>(quova::UserDefaults::standardPath()));
    quova::Clock::setShared(&clock);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    quova::Prompter::setShared(&prompter);
    quova::MailComposer::setShared(&mail);
    TallyportRecorder::install(TALLYPORT_BAD_ARGUMENT);
    quova::QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
    quova::installEngineHooks();
    quova::installArchiveWindow();
  }
  void TearDown() override {
    if (delegate) {
      // Operations hop to the main thread, so they are waited for with its event loop running; then
      // every window closes with its document, as the quit does.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 20000));
      for (quova::Document* d : controller().documents()) d->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.remaining(), 0u) << "prompts the script expected did not come";
    quova::Prompter::setShared(nullptr);
    quova::MailComposer::setShared(nullptr);
    quova::Clock::setShared(nullptr);
    quova::UserDefaults::setStandard(nullptr);
    TallyportRecorder::remove();
  }

  quova::QXAppDelegate& makeDelegate() {
    delegate = std::make_unique<quova::QXAppDelegate>(&hooks);
    delegate->setQuitHandler([this] { ++quits; });
    delegate->setDragNDropWindowMaker(quova::RecordingDropWindow::maker());
    return *delegate;
  }
  quova::QXDocumentController& controller() { return *delegate->documentController(); }

  // A file with the given bytes below the test's folder.
  QString makeFile(const QString& name, const QByteArray& bytes = {}) {
    const QString path = TestRoot() + "/files/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
  // A real Zip archive made by the zip tool.
  QString makeZip(const QString& name) {
    const QString path = TestRoot() + "/files/" + name;
    QDir().mkpath(QFileInfo(path).path());
    const QString member = makeFile("member.txt", "hello");
    const int rc = std::system(("cd '" + QFileInfo(member).path() + "' && zip -q '" + path + "' member.txt").toUtf8().constData());
    EXPECT_EQ(rc, 0);
    return path;
  }
  QStringList openPaths() {
    QStringList out;
    for (auto* d : controller().documents()) out << d->filePath();
    return out;
  }

  quova::FakeClock clock;
  quova::ScriptedPrompter prompter;
  quova::RecordingMailComposer mail;
  quova::RecordingShellHost hooks;
  std::unique_ptr<quova::QXAppDelegate> delegate;
  int quits = 0;
};

}  // namespace qvtest
