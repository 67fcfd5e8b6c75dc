// Panels: a path typed into a save panel names a place and a name longer than NAME_MAX is refused; an
// open panel that may choose folders takes files and folders together, clicked as a user would; a
// validator's refusal keeps the panel open, the accessory shows inside it, and the scripted fake
// records requests and answers in order; a sheet outlives an answer that runs the event loop.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/FolderPanel.h"
#include "platform/Panels.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/FileDialogClicks.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"

using namespace quova;

namespace {

QLineEdit* nameField(QFileDialog* d) { return d->findChild<QLineEdit*>("fileNameEdit"); }

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

// A typed path names a place: an existing folder is entered (the panel stays) or used for the name
// after its last "/"; a missing folder, or a file taken for one, is refused; a "\" in the final name
// becomes "-" and an over-long name is refused.
TEST(Panels, ASavePanelsTypedPathNamesAPlace) {
  const QString root = qvtest::TestRoot();
  const QString start = root + "/start";
  QDir().mkpath(start + "/sub/deeper");
  QDir().mkpath(root + "/other");
  QFile(start + "/plain").open(QIODevice::WriteOnly);
  const struct {
    QString typed;
    QString saved;    // the path chosen; empty: the panel stays open
    QString shows;    // the folder the panel shows afterwards
    bool refused;
  } cases[] = {
      {"saved1.zip", start + "/saved1.zip", start, false},
      {"sub/saved1.zip", start + "/sub/saved1.zip", start + "/sub", false},
      {root + "/other/saved1.zip", root + "/other/saved1.zip", root + "/other", false},
      {"sub/../../other/x.zip", root + "/other/x.zip", root + "/other", false},
      {"~/home.zip", QDir::homePath() + "/home.zip", QDir::homePath(), false},
      {"Q1\\Q2.zip", start + "/Q1-Q2.zip", start, false},
      {"sub\\x.zip", start + "/sub-x.zip", start, false},
      {"sub", {}, start + "/sub", false},
      {"sub/deeper/", {}, start + "/sub/deeper", false},
      {"..", {}, root, false},
      {"missing/saved1.zip", {}, start, true},
      {root + "/missing/saved1.zip", {}, start, true},
      {"plain/saved1.zip", {}, start, true},
      {"sub/" + QString(300, 'a') + ".zip", {}, start + "/sub", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    PanelRequest r;
    r.kind = PanelRequest::Kind::Save;
    r.directory = start;
    r.fileName = "Untitled.zip";
    PanelDialog d(r, nullptr);
    d.show();
    QApplication::processEvents();
    ASSERT_NE(nameField(&d), nullptr);
    EXPECT_EQ(nameField(&d)->text(), "Untitled.zip");
    nameField(&d)->setText(c.typed);
    QTest::keyClick(nameField(&d), Qt::Key_Return);
    EXPECT_EQ(!d.refusal().isEmpty(), c.refused) << d.refusal().toStdString();
    EXPECT_EQ(d.result().accepted, !c.saved.isEmpty());
    EXPECT_EQ(d.isVisible(), c.saved.isEmpty());
    if (!c.saved.isEmpty()) {
      EXPECT_EQ(d.result().paths, QStringList{c.saved});
    }
    EXPECT_EQ(d.directory().absolutePath(), c.shows);
  }
  EXPECT_EQ(Panels::rewriteTypedName("a/b\\c"), "a-b-c");
  EXPECT_TRUE(Panels::nameFits(root, QString(85, QChar(0x00E9))));   // 170 bytes
  EXPECT_FALSE(Panels::nameFits(root, QString(128, QChar(0x00E9))));  // 256 bytes
}

// Files and folders chosen together (a click and a Ctrl+click), the folder shown when nothing is
// selected; a double click or a typed folder name enters the folder and keeps the panel open. Without
// folders the panel enters a selected folder, as before.
TEST(Panels, AnOpenPanelThatTakesFoldersChoosesFilesAndFoldersTogether) {
  const QString dir = qvtest::TestRoot() + "/choose";
  QDir().mkpath(dir + "/sub");
  for (const char* n : {"a.txt", "b.txt", "sub/c.txt"}) QFile(dir + "/" + n).open(QIODevice::WriteOnly);
  auto request = [&](bool folders) {
    PanelRequest r;
    r.kind = PanelRequest::Kind::Open;
    r.directory = dir;
    r.prompt = "Zip";
    r.multiple = true;
    r.folders = folders;
    return r;
  };
  auto shown = [](PanelDialog& d) {
    d.resize(700, 460);
    d.show();
    QApplication::processEvents();
  };
  {
    PanelDialog d(request(true), nullptr);
    shown(d);
    ASSERT_NE(qvtest::AcceptButton(&d), nullptr);
    EXPECT_EQ(qvtest::AcceptButton(&d)->text(), "Zip");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qvtest::ClickFileRow(&d, "sub"); }, 10000));
    ASSERT_TRUE(qvtest::ClickFileRow(&d, "a.txt", Qt::ControlModifier));
    EXPECT_TRUE(qvtest::AcceptButton(&d)->isEnabled());
    EXPECT_EQ(qvtest::AcceptButton(&d)->text(), "Zip");
    qvtest::SaveScreens(&d, "add-files-panel-folders");
    QTest::mouseClick(qvtest::AcceptButton(&d), Qt::LeftButton);
    EXPECT_TRUE(d.result().accepted) << d.refusal().toStdString();
    EXPECT_EQ(sorted(d.result().paths), (QStringList{dir + "/a.txt", dir + "/sub"}));
  }
  {
    PanelDialog d(request(true), nullptr);
    shown(d);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      QAbstractItemView* view = qvtest::ShownFileView(&d);
      return view && view->model()->rowCount(view->rootIndex()) == 3;
    }, 10000));
    EXPECT_TRUE(qvtest::AcceptButton(&d)->isEnabled());
    QTest::mouseClick(qvtest::AcceptButton(&d), Qt::LeftButton);
    EXPECT_TRUE(d.result().accepted);
    EXPECT_EQ(d.result().paths, QStringList{dir});
  }
  {
    PanelDialog d(request(true), nullptr);
    shown(d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qvtest::ClickFileRow(&d, "sub", {}, true); }, 10000));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.directory().absolutePath(), dir + "/sub");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qvtest::ClickFileRow(&d, "c.txt"); }, 10000));
    QTest::mouseClick(qvtest::AcceptButton(&d), Qt::LeftButton);
    EXPECT_EQ(d.result().paths, QStringList{dir + "/sub/c.txt"});
  }
  {
    PanelDialog d(request(true), nullptr);
    shown(d);
    nameField(&d)->setFocus();
    QTest::keyClicks(nameField(&d), "sub");
    QTest::keyClick(nameField(&d), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.directory().absolutePath(), dir + "/sub");
    EXPECT_EQ(nameField(&d)->text(), "");
    QTest::mouseClick(qvtest::AcceptButton(&d), Qt::LeftButton);
    EXPECT_EQ(d.result().paths, QStringList{dir + "/sub"});
  }
  {
    PanelDialog d(request(false), nullptr);
    shown(d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qvtest::ClickFileRow(&d, "sub"); }, 10000));
    d.accept();
    EXPECT_FALSE(d.result().accepted);
    EXPECT_EQ(d.directory().absolutePath(), dir + "/sub");
  }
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

// A panel that carries nothing of ours asks for the desktop's own dialog; one with an accessory, a
// dialog of its own or a choice of files and folders together keeps Qt's. Where the platform has no
// dialog of its own (offscreen) the one asked for is Qt's all the same, and answers as before.
TEST(Panels, PanelsWithNothingOfOursAskForTheDesktopsDialog) {
  const auto request = [](PanelRequest::Kind kind, bool folders, bool withAccessory, bool ownDialog) {
    PanelRequest r;
    r.kind = kind;
    r.folders = folders;
    r.directory = qvtest::TestRoot();
    if (withAccessory) r.accessory = new QWidget;  // the panel that shows it takes it
    if (ownDialog) r.makeDialog = [](const PanelRequest& q, QWidget* parent) { return new PanelDialog(q, parent); };
    return r;
  };
  using Kind = PanelRequest::Kind;
  const struct {
    const char* name;
    PanelRequest request;
    bool native;
  } cases[] = {
      {"open", request(Kind::Open, false, false, false), true},
      {"save", request(Kind::Save, false, false, false), true},
      {"choose a folder", request(Kind::ChooseFolder, false, false, false), true},
      {"open with an accessory", request(Kind::Open, false, true, false), false},
      {"save with a dialog of its own", request(Kind::Save, false, false, true), false},
      {"files and folders together", request(Kind::Open, true, false, false), false},
  };
  FileDialogPanels panels;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Panels::takesNativeDialog(c.request), c.native);
    QWidget window;
    window.show();
    panels.beginSheet(&window, c.request, [](PanelResult) {});
    PanelDialog* dialog = window.findChild<PanelDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(!dialog->testOption(QFileDialog::DontUseNativeDialog), c.native);
    dialog->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(FolderPanel::takesNativeDialog({}));
  FolderPanelRequest explained;
  explained.accessoryText = "Choose the folder of the next part.";
  EXPECT_FALSE(FolderPanel::takesNativeDialog(explained));
  FolderPanelRequest checked;
  checked.validate = [](const QString&) { return true; };
  EXPECT_FALSE(FolderPanel::takesNativeDialog(checked));

  // Offscreen the desktop's dialog is Qt's: a save panel asked for natively still takes a typed name.
  const QString dir = qvtest::TestRoot() + "/native";
  QDir().mkpath(dir);
  PanelRequest save = request(Kind::Save, false, false, false);
  save.directory = dir;
  save.fileName = "a.zip";
  PanelDialog d(save, nullptr, true);
  d.show();
  QApplication::processEvents();
  ASSERT_NE(nameField(&d), nullptr);
  nameField(&d)->setText("b\\c.zip");
  d.accept();
  EXPECT_TRUE(d.result().accepted) << d.refusal().toStdString();
  EXPECT_EQ(d.result().paths, QStringList{dir + "/b-c.zip"});
}
