// The drop window's tests run in the application as the program assembles it: real archive documents
// in their windows, the drop window maker the assembly installs, scripted prompts and panels, fresh
// folders, and archives made by zip and friends at test time.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "core/documents/DocumentStrings.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXDragNDropWindowController.h"
#include "program/controller/ShellHost.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"

namespace qvdrop {

// Runs a test against the assembled application, with the shared prompter and panels replaced by
// scripted ones. SetUp puts those in place before the assembly is built and launched; TearDown
// waits for work to end, closes the documents and destroys the application before taking them away
// again. A test makes its files below root with write() or sh(), opens a window on them with
// drop(), lets the work finish with waitIdle() and inspects the result with members() or sha256().
class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quova::UserDefaults::setStandard(std::make_unique<quova::UserDefaults>(quova::UserDefaults::standardPath()));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    quova::Prompter::setShared(&prompter);
    quova::Panels::setShared(&panels);
    quova::installEngineHooks();
    app = std::make_unique<quova::ApplicationAssembly>(&hooks);
    app->delegate().setQuitHandler([] {});
    app->delegate().setReachabilityTest([] { return true; });
    quova::UserDefaults::standard().setBool("prefsShowAddCompleteDialog", false);
    root = qvtest::TestRoot();
    // Launched as for a script: ready for archives, with no untitled archive open.
    app->launch({}, {}, true);
  }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 20000));
    for (quova::Document* d : controller().documents()) d->close();
    // Qt's processEvents() does not promise to carry out deleteLater() requests, so they are sent
    // explicitly, here and again after the application has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Checked once the application is destroyed, so prompts raised while closing have counted too.
    EXPECT_EQ(prompter.remaining(), 0u) << "prompts the test expected did not come";
    quova::Panels::setShared(nullptr);
    quova::Prompter::setShared(nullptr);
    quova::UserDefaults::setStandard(nullptr);
  }

  quova::QXDocumentController& controller() { return app->controller(); }
  // A drop window for the files, shown on its first page.
  quova::QXDragNDropWindowController* drop(const QStringList& files) {
    app->delegate().orderFrontDragAndDropWindowForFilenames(files);
    // The last controller is taken as the one just made; the result is null when there is none or
    // it is of another class.
    const auto all = app->delegate().dragNDropControllers();
    return all.isEmpty() ? nullptr : qobject_cast<quova::QXDragNDropWindowController*>(all.last());
  }
  // The name may hold folders, which are made as needed: "sub/a.txt" is written below root/sub.
  QString write(const QString& name, const QByteArray& data) {
    const QString path = root + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    return path;
  }
  // Returns what std::system gives, which on Linux is a wait status: a command exiting with 1
  // yields 256. Compare with 0 for success.
  int sh(const QString& command) { return std::system(("cd '" + root + "' && " + command).toUtf8().constData()); }
  // Collects standard output alone and drops the exit status, so a failing command may look like
  // one that printed nothing.
  QString run(const QString& command) {
    QString out;
    FILE* p = ::popen(("cd '" + root + "' && " + command).toUtf8().constData(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out += QString::fromUtf8(buffer, int(n));
    ::pclose(p);
    return out;
  }
  // Sorted by byte value whatever the machine's locale, so "B.txt" comes before "a.txt"; expected
  // lists must follow that order.
  QStringList members(const QString& zip) {
    return run("unzip -Z1 '" + zip + "' | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts);
  }
  static QByteArray sha256(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives an empty result, so two missing files compare as equal.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  bool idle() { return !controller().isBusy(); }
  bool waitIdle(int ms = 20000) {
    // Runs the event loop briefly first, so that work just asked for can start; an immediate check
    // might find the controller still idle.
    QTest::qWait(20);
    return QTest::qWaitFor([&] { return idle(); }, ms);
  }

  quova::ScriptedPrompter prompter;
  quova::ScriptedPanels panels;
  quova::ShellHost hooks;
  // Declared after the doubles and hooks it works with, so that it would also be destroyed before
  // them.
  std::unique_ptr<quova::ApplicationAssembly> app;
  QString root;
};

}  // namespace qvdrop
