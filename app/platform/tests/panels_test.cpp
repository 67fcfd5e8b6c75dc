// Panels: a save panel rewrites "/" and "\" in the typed name and refuses one longer than NAME_MAX, a
// validator's refusal keeps the panel open, the accessory shows inside it, and the scripted fake records
// requests and answers in order; a sheet outlives an answer that runs the event loop.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/Panels.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

QLineEdit* nameField(QFileDialog* d) { return d->findChild<QLineEdit*>("fileNameEdit"); }

}  // namespace

TEST(Panels, SaveRewritesTypedSlashesAndRefusesOverlongNames) {
  PanelRequest r;
  r.kind = PanelRequest::Kind::Save;
  r.directory = qvtest::TestRoot();
  r.fileName = "Untitled.zip";
  PanelDialog d(r, nullptr);
  d.show();
  QApplication::processEvents();
  ASSERT_NE(nameField(&d), nullptr);
  EXPECT_EQ(nameField(&d)->text(), "Untitled.zip");

  nameField(&d)->setText(QString(300, 'a') + ".zip");
  d.accept();
  EXPECT_FALSE(d.refusal().isEmpty());
  EXPECT_TRUE(d.isVisible());

  nameField(&d)->setText("Q1/Q2\\report.zip");
  d.accept();
  EXPECT_TRUE(d.refusal().isEmpty());
  const PanelResult res = d.result();
  EXPECT_TRUE(res.accepted);
  EXPECT_EQ(res.paths, QStringList{qvtest::TestRoot() + "/Q1-Q2-report.zip"});
  EXPECT_EQ(Panels::rewriteTypedName("a/b\\c"), "a-b-c");
  EXPECT_TRUE(Panels::nameFits(qvtest::TestRoot(), QString(85, QChar(0x00E9))));  // 170 bytes
  EXPECT_FALSE(Panels::nameFits(qvtest::TestRoot(), QString(128, QChar(0x00E9))));  // 256 bytes
}

TEST(Panels, AValidatorsRefusalKeepsThePanelOpenAndTheAccessoryShows) {
  const QString dir = qvtest::TestRoot();
  for (const char* n : {"a.rar", "b.zip"}) {
    QFile f(dir + "/" + n);
    f.open(QIODevice::WriteOnly);
  }
  PanelRequest r;
  r.kind = PanelRequest::Kind::Open;
  r.directory = dir;
  r.title = "Add Files";
  r.prompt = "Add";
  auto* accessory = new QCheckBox("Encrypt added files");
  r.accessory = accessory;
  r.validate = [](const QString& p, QString* why) {
    if (p.endsWith(".rar")) {
      *why = "Quova cannot add to this file.";
      return false;
    }
    return true;
  };
  PanelDialog d(r, nullptr);
  d.resize(640, 420);
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(accessory->window(), &d);
  EXPECT_TRUE(accessory->isVisible());
  QApplication::setActiveWindow(&d);
  EXPECT_TRUE(WidgetPrompter().keyWindowIsPanel());
  qvtest::SaveScreens(&d, "add-files-panel");

  nameField(&d)->setText("a.rar");
  d.accept();
  EXPECT_EQ(d.refusal(), "Quova cannot add to this file.");
  EXPECT_TRUE(d.isVisible());
  nameField(&d)->setText("b.zip");
  d.accept();
  EXPECT_TRUE(d.refusal().isEmpty());
  EXPECT_EQ(d.result().paths, QStringList{dir + "/b.zip"});
}

TEST(Panels, TheScriptedFakeAnswersInOrderAndRecords) {
  ScriptedPanels p;
  p.answer({true, {"/x/a.zip"}, "/x"});
  PanelRequest r;
  r.title = "Open";
  EXPECT_EQ(p.runModal(r).paths, QStringList{"/x/a.zip"});
  PanelResult later;
  p.beginSheet(nullptr, r, [&](PanelResult res) { later = res; });
  QApplication::processEvents();
  EXPECT_FALSE(later.accepted);  // nothing left in the script: cancelled
  ASSERT_EQ(p.requests().size(), 2);
  EXPECT_EQ(p.requests()[0].title, "Open");
}

TEST(Panels, AnAnswerThatRunsTheEventLoopDoesNotDeleteTheSheetUnderItself) {
  // An add's answer may wait for previews with the main thread's events running.
  FileDialogPanels panels;
  PanelRequest r;
  r.kind = PanelRequest::Kind::Open;
  r.directory = qvtest::TestRoot();
  QWidget window;
  window.show();
  bool answered = false;
  panels.beginSheet(&window, r, [&](PanelResult) {
    answered = true;
    QApplication::processEvents();
  });
  QPointer<PanelDialog> dialog = window.findChild<PanelDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  EXPECT_TRUE(answered);
  ASSERT_FALSE(dialog.isNull());  // let go only once done() has returned
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}
