// The in-process fixture of the script server tests: a delegate with its document controller making
// real archive documents, the server over a recording host, scripted prompts and panels, fresh user
// defaults; a request runs to its answer with the event loop turning.
#pragma once

#include "core/documents/QXZipArchive.h"
#include "core/documents/tests/DocumentFixture.h"
#include "platform/Panels.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "program/script/QXExtractionThrottleOperation.h"
#include "program/script/ScriptServer.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingScriptHost.h"
#include "testsupport/doubles/RecordingShellHost.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/StandInWindowArchive.h"

namespace qvscript {

// A test typically builds an archive with Zip, sends commands through Run, takes the document id
// from an answer with Doc and turns it into the object with Archive. The controller and the server
// work in the test's own process, so a test can inspect documents directly between commands.
class ServerTest : public qvdoc::EngineDocumentTest {
 protected:
  void SetUp() override {
    EngineDocumentTest::SetUp();
    quova::Panels::setShared(&panels);
    quova::QXExtractionThrottleOperation::setPollIntervalMs(50);
    delegate = std::make_unique<quova::QXAppDelegate>(&hooks);
    controller = delegate->documentController();
    controller->setArchiveDocumentMaker([] { return new quova::StandInWindowArchive; });
    controller->setReadyToHandleArchives(true);
    host = std::make_unique<quova::RecordingScriptHost>();
    server = std::make_unique<quova::ScriptServer>(controller, delegate.get(), host.get());
    work = qvtest::TestRoot() + "/work";
    QDir().mkpath(work);
  }
  // The server goes first because it was given plain pointers to the controller, the delegate and
  // the host.
  void TearDown() override {
    server.reset();
    // The documents' queues end before the defaults go.
    EXPECT_TRUE(qvdoc::WaitFor([&] { return !controller->isBusy(); }));
    QTest::qWait(50);
    delegate.reset();
    // Objects released with deleteLater are destroyed here, while the scripted panels are still
    // the shared ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    quova::Panels::setShared(nullptr);
    EngineDocumentTest::TearDown();
  }

  quova::ScriptResult Run(const QStringList& args, std::optional<QString> password = std::nullopt) {
    auto line = quova::ScriptCommandLine::parse(args, work);
    EXPECT_EQ(line.usageError, "") << args.join(" ").toStdString();
    // This overwrites whatever the parse left in the request, so nullopt means no password.
    line.request.password = password;
    std::optional<quova::ScriptResult> answer;
    server->submit(line.request, [&](const quova::ScriptResult& r) { answer = r; });
    EXPECT_TRUE(qvdoc::WaitFor([&] { return answer.has_value(); }, 60000)) << args.join(" ").toStdString();
    // A timeout fails the test but still returns, as error -1, so the caller's later checks run.
    return answer.value_or(quova::ScriptResult::error(-1, "no answer"));
  }
  // "doc:3<TAB>/tmp/a.zip" gives "doc:3"; an answer without lines gives an empty string.
  QString Doc(const quova::ScriptResult& r) const { return r.lines.value(0).section('\t', 0, 0); }
  quova::QXZipArchive* Archive(const QString& id) const {
    return qobject_cast<quova::QXZipArchive*>(server->documentWithId(id));
  }
  // Makes an archive with python's zipfile: each name ending in "/" is a folder.
  void Zip(const QString& name, const QStringList& members) {
    QString py = "import zipfile\nwith zipfile.ZipFile('" + work + "/" + name + "', 'w') as z:\n";
    // The text passes through a double-quoted shell argument and single-quoted Python strings, so
    // names must hold no quotes or "$". An empty list leaves the "with" block without a body, and
    // Python fails.
    for (const QString& m : members) py += m.endsWith('/') ? "  z.writestr('" + m + "', '')\n" : "  z.writestr('" + m + "', 'x')\n";
    int status = -1;
    qvdoc::Sh(work, "python3 -c \"" + py + "\"", &status);
    // A failure here leaves only Zip; the calling test goes on.
    ASSERT_EQ(status, 0);
  }
  QStringList Members(const QString& zip) {
    // Byte order puts "B.txt" before "a.txt" whatever the locale, so expected lists must be sorted
    // that way.
    return qvdoc::Sh(work, "unzip -Z1 '" + zip + "' | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts);
  }

  // Declared before the delegate, so it is destroyed after it.
  quova::RecordingShellHost hooks;
  quova::ScriptedPanels panels;
  std::unique_ptr<quova::QXAppDelegate> delegate;
  quova::QXDocumentController* controller = nullptr;
  std::unique_ptr<quova::RecordingScriptHost> host;
  std::unique_ptr<quova::ScriptServer> server;
  QString work;
};

}  // namespace qvscript
