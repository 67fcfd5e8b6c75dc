// The application as the program assembles it (ApplicationAssembly), in process, for the tests that
// drive its real documents, windows and menus: a scripted prompter whose every expected prompt must
// have come by the end, the engine's hooks, a recording analytics library, and small helpers to make
// archives and find their windows, menus and menu items.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <memory>

#include "base/analytics/tests/TallyportRecorder.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "platform/MnemonicTitles.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace qvtest {

using namespace quova;

class AssembledApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    installEngineHooks();
    qvtest::TallyportRecorder::install(TALLYPORT_BAD_ARGUMENT);
    app = std::make_unique<ApplicationAssembly>(&hooks);
    app->delegate().setQuitHandler([this] { ++quits; });
    app->delegate().setReachabilityTest([] { return true; });
  }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
    for (Document* d : app->controller().documents()) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.remaining(), 0u) << "prompts the test expected did not come";
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
    qvtest::TallyportRecorder::remove();
  }

  // A Zip archive made by zip from the given members (a trailing "/" makes a folder).
  QString makeZip(const QString& name, const QStringList& members = {"a.txt"}) {
    const QString src = qvtest::TestRoot() + "/src-" + name;
    for (const QString& m : members) {
      if (m.endsWith('/')) {
        QDir().mkpath(src + "/" + m);
        continue;
      }
      QDir().mkpath(QFileInfo(src + "/" + m).path());
      QFile f(src + "/" + m);
      f.open(QIODevice::WriteOnly);
      f.write("data of " + m.toUtf8());
    }
    const QString zip = qvtest::TestRoot() + "/" + name;
    EXPECT_EQ(std::system(("cd '" + src + "' && zip -qr '" + zip + "' .").toUtf8().constData()), 0);
    return zip;
  }
  QXZipArchiveWindow* windowOf(const QString& path) {
    Document* d = app->controller().documentForURL(path);
    if (d == nullptr || d->windows().isEmpty()) return nullptr;
    return qobject_cast<QXZipArchiveWindow*>(d->windows().first());
  }
  QList<QXZipArchiveWindow*> shownWindows() {
    QList<QXZipArchiveWindow*> out;
    for (QWidget* w : app->controller().displayedArchiveWindows())
      if (auto* a = qobject_cast<QXZipArchiveWindow*>(w)) out << a;
    return out;
  }
  static QStringList titles(const QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out << a->text().remove('&');
    return out;
  }
  static QMenu* menu(QMainWindow* w, const QString& title) {
    for (QAction* a : w->menuBar()->actions())
      if (a->text().remove('&') == title) return a->menu();
    return nullptr;
  }
  static QAction* item(QMainWindow* w, const QString& menuTitle, const QString& title) {
    QMenu* m = menu(w, menuTitle);
    if (m == nullptr) return nullptr;
    // Compared as they read: a menu that has shown carries its mnemonics.
    for (QAction* a : m->actions())
      if (MnemonicTitles::plain(a->text()) == title) return a;
    return nullptr;
  }
  static QString newArchivesFolder() { return TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder"; }
  void pressQuit(QMainWindow* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
  }

  // The window with one of its menus open below its title, in the light and the dark look, as
  // build/screens/archive-window-menu-TITLE-LOOK.png (the open menu is a window of its own, so it is
  // painted onto the window's picture).
  static void saveWindowWithMenuOpen(QMainWindow* w, QAction* title) {
    QMenu* m = title->menu();
    const QRect at = w->menuBar()->actionGeometry(title);
    const QPoint below = w->menuBar()->mapTo(w, at.bottomLeft());
    const QString dir = QString::fromUtf8(QV_BINARY_DIR) + "/../screens";
    QDir().mkpath(dir);
    const QPalette before = QApplication::palette();
    const struct { const char* look; QPalette palette; } looks[] = {{"light", qvtest::LightPalette()},
                                                                    {"dark", qvtest::DarkPalette()}};
    for (const auto& l : looks) {
      QApplication::setPalette(l.palette);
      m->popup(w->mapToGlobal(below));
      QCoreApplication::processEvents();
      QPixmap shot = w->grab();
      const QPixmap open = m->grab();
      QPixmap canvas(std::max(shot.width(), below.x() + open.width()), std::max(shot.height(), below.y() + open.height()));
      canvas.fill(l.palette.color(QPalette::Window));
      QPainter p(&canvas);
      p.drawPixmap(0, 0, shot);
      p.drawPixmap(below, open);
      p.end();
      canvas.save(QDir::cleanPath(dir + "/archive-window-menu-" + title->text().remove('&').toLower() + "-" + l.look + ".png"));
      m->hide();
    }
    QApplication::setPalette(before);
  }

  ScriptedPrompter prompter;
  ShellHost hooks;
  std::unique_ptr<ApplicationAssembly> app;
  int quits = 0;
};

}  // namespace qvtest
