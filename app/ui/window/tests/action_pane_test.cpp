// The action pane: its layout numbers as a table of option changes, the real pane in a window (no
// option, every option, the install block; screens light and dark), the filter pop-up over the stored
// filters and its refresh in two windows, the add panel's filter choice, and apply to all with its busy
// guard (a running extraction, a second press, a panel as key window) and the encryption sheet.
#include <QCheckBox>
#include <atomic>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "PaneWindowFixture.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/QXEncryptionPasswordWindowController.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/window/ActionPaneLayout.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/NotificationCenter.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedArchive.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

TEST(ActionPaneLayoutTest, OptionChangesMoveTheHandles) {
  struct Step {
    const char* what;
    bool on;
    double applyButtonTop, lineTop;
    bool applyHidden;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"watermark on then off", {{"watermark", true, 35, 70, false}, {"watermark", false, 3, 5, true}}},
      {"encrypt on then off, no watermark", {{"encrypt", true, 4, 38, false}, {"encrypt", false, 4, 5, true}}},
      {"resize then watermark then resize off",
       {{"resize", true, 4, 38, false}, {"watermark", true, 35, 70, false}, {"resize", false, 35, 70, false}}},
      {"convert with the watermark on", {{"watermark", true, 35, 70, false}, {"convert", true, 35, 70, false}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ActionPaneLayout l;
    ActionPaneOptions o;
    l.layOut(o, false);
    EXPECT_TRUE(l.applyAllHidden);
    EXPECT_EQ(l.lineTop, 5);
    for (const Step& s : k.steps) {
      const std::string what = s.what;
      if (what == "encrypt") o.encrypt = s.on, l.toggleEncrypt(s.on, o);
      if (what == "resize") o.resizePhotos = s.on, l.toggleResizePhotos(s.on, o);
      if (what == "convert") o.convertImage = s.on, l.toggleConvertImage(s.on, o);
      if (what == "watermark") o.watermark = s.on, l.toggleAddWatermark(s.on);
      l.toggleApplyAllButton(o);
      EXPECT_EQ(l.applyButtonTop, s.applyButtonTop) << s.what << " " << s.on;
      EXPECT_EQ(l.lineTop, s.lineTop) << s.what << " " << s.on;
      EXPECT_EQ(l.applyAllHidden, s.applyHidden) << s.what << " " << s.on;
    }
  }
  // Encrypt opens room below itself, and for resize's detail only when resize is on.
  ActionPaneLayout l;
  ActionPaneOptions o{true, true, false, false};
  l.toggleEncrypt(true, o);
  EXPECT_EQ(l.resizePhotosTop, 32);
  EXPECT_EQ(l.convertImageTop, 32);
  l.toggleEncrypt(false, {});
  EXPECT_EQ(l.resizePhotosTop, 0);
}

TEST(ActionPaneLayoutTest, TheInstallBlockIsAddedAndRemovedOnceEachWay) {
  ActionPaneLayout l;
  l.layOut({}, false);
  EXPECT_EQ(l.shareOrSaveTop, -70);
  EXPECT_FALSE(l.expandForInstall);
  const double base = l.scrollViewContentHeight;
  for (bool on : {true, true, false, false, true}) l.toggleNeedInstallFromZip(on);
  EXPECT_EQ(l.scrollViewContentHeight, base + 90);
  EXPECT_EQ(l.shareOrSaveTop, 20);
  l.toggleNeedInstallFromZip(false);
  l.toggleNeedInstallFromZip(false);
  EXPECT_EQ(l.scrollViewContentHeight, base);
  // Clicks grow the content a step each; updateScrollFrame takes back those of the options on.
  l.increaseScrollContentHeight(true);
  l.increaseScrollContentHeight(true);
  l.updateScrollFrame({true, false, true, false});
  EXPECT_EQ(l.scrollViewContentHeight, base);
}

class ActionPaneTest : public qvwin::PaneWindowTest {
 protected:
  QString makePhotos() {
    WriteFile(path("photos/a.txt"), "alpha");
    WriteFile(path("photos/sub/b.txt"), "beta");
    Sh(path("photos"), "bsdtar -czf ../photos.tar.gz a.txt sub");
    return path("photos.tar.gz");
  }
  void save(QWidget* w, const QString& name) { qvtest::SaveScreens(w, name); }
};

TEST_F(ActionPaneTest, ThePaneWithNoOptionEveryOptionAndTheInstallBlock) {
  makePhotos();
  Sh(path("photos"), "zip -qr ../photos.zip .");
  Open& plain = open(path("photos.zip"));
  QXActionPaneViewController* pane = plain.pane();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->layout().shareOrSaveTop, -70);
  EXPECT_FALSE(pane->layout().expandForInstall);
  EXPECT_FALSE(pane->installButton()->isVisible());
  EXPECT_FALSE(pane->applyAllButton()->isVisible());
  EXPECT_EQ(pane->layout().lineTop, 5);
  save(plain.window->actionPane(), "action-pane-no-option");

  // Clicked on one after another: the apply button shows, the content grows a step each.
  const double base = pane->layout().scrollViewContentHeight;
  for (QCheckBox* box : {pane->encryptCheckBox(), pane->resizePhotosCheckBox(), pane->convertImageCheckBox(),
                         pane->addWatermarkCheckBox()}) {
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    box->click();
  }
  const ActionPaneState& s = plain.c->actionPane;
  EXPECT_TRUE(s.needEncrypt && s.needResizePhotos && s.needConvertImage && s.needAddWatermark);
  EXPECT_EQ(pane->layout().scrollViewContentHeight, base + 4 * 32);
  EXPECT_EQ(pane->layout().applyButtonTop, 35);
  EXPECT_EQ(pane->layout().lineTop, 70);
  EXPECT_TRUE(pane->applyAllButton()->isVisible());
  save(plain.window->actionPane(), "action-pane-all-options");
  pane->addWatermarkCheckBox()->click();
  EXPECT_EQ(pane->layout().applyButtonTop, 3);
  EXPECT_EQ(pane->layout().lineTop, 38);
  for (QCheckBox* box : {pane->encryptCheckBox(), pane->resizePhotosCheckBox(), pane->convertImageCheckBox()}) box->click();
  EXPECT_FALSE(pane->applyAllButton()->isVisible());
  EXPECT_EQ(pane->layout().scrollViewContentHeight, base);

  // The tree has an installer package: the install block shows, once.
  makeSourceTree();
  WriteFile(path("src/setup.deb"), "deb");
  Open& installers = open(makeZip("installers.zip"));
  EXPECT_TRUE(installers.c->actionPane.needInstallFromZip);
  EXPECT_TRUE(installers.pane()->layout().expandForInstall);
  EXPECT_EQ(installers.pane()->layout().shareOrSaveTop, 20);
  const double expanded = installers.pane()->layout().scrollViewContentHeight;
  installers.vc()->updateView();
  installers.pane()->sync();
  EXPECT_EQ(installers.pane()->layout().scrollViewContentHeight, expanded);
  EXPECT_TRUE(installers.pane()->installButton()->isVisible());
  // No application is set up for packages here: the install says so and extracts nothing.
  prompter.expectAlert("No application is set up to install \u201Csetup.deb\u201D.", "OK");
  installers.pane()->installButton()->click();
  EXPECT_EQ(prompter.remaining(), 0u);
  save(installers.window->actionPane(), "action-pane-install");
}

TEST_F(ActionPaneTest, TheFilterPopupFollowsTheStoredFiltersInEveryWindow) {
  // No "Filter": the default filter is stored and shown by the filter title rule.
  Open& one = open(makeZip("one.zip"));
  FilterPopup* a = one.pane()->filterSelectButton();
  const QVariantList stored = UserDefaults::standard().arrayForKey("Filter");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].toMap(), QXFilterOperation::defaultFilter());
  ASSERT_EQ(a->count(), 1);
  EXPECT_EQ(a->itemText(0), QXFilterOperation::filterTitle(stored[0].toMap(), 0));
  EXPECT_EQ(a->itemText(0), "Default Filter (+*.*)");
  Open& two = open(makeZip("two.zip"));
  FilterPopup* b = two.pane()->filterSelectButton();

  const auto filter = [](QStringList include, QStringList exclude) {
    return QVariantMap{{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
  };
  QVariantList list{QXFilterOperation::defaultFilter(), filter({"*.jpg", "*.png"}, {"*.tmp"})};
  const auto post = [&](int operation, int index) {
    UserDefaults::standard().setObject("Filter", list);
    NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{operation, index});
    QCoreApplication::processEvents();
  };
  // Added: chosen in both windows.
  post(2, 1);
  for (auto* w : {&one, &two}) {
    EXPECT_EQ(w->pane()->filterSelectButton()->currentText(), "+*.jpg,*.png; -*.tmp");
    EXPECT_EQ(w->c->actionPane.selectFilterIndex, 1);
  }
  // Edited: the edited one chosen in both.
  list[1] = filter({"*.gif"}, {});
  list << filter({"*.txt"}, {});
  post(0, 1);
  EXPECT_EQ(a->currentText(), "+*.gif");
  EXPECT_EQ(b->currentText(), "+*.gif");
  // Deleting another filter keeps the choice; deleting the chosen one falls back to item 0.
  list.removeAt(2);
  post(1, 2);
  EXPECT_EQ(a->currentText(), "+*.gif");
  EXPECT_EQ(one.c->actionPane.selectFilterIndex, 1);
  list.removeAt(1);
  post(1, 1);
  for (auto* w : {&one, &two}) {
    EXPECT_EQ(w->pane()->filterSelectButton()->currentIndex(), 0);
    EXPECT_EQ(w->c->actionPane.selectFilterIndex, 0);
  }

  // The add panel's choice moves the pane's.
  list << filter({"*.doc"}, {});
  post(2, 1);
  one.vc()->selectFilterForActionPaneAtIndex(0);
  EXPECT_EQ(a->currentIndex(), 0);
  EXPECT_EQ(one.vc()->selectFilterIndex(), 0);
  one.vc()->selectFilterForActionPaneAtIndex(1);
  EXPECT_EQ(a->currentIndex(), 1);
  EXPECT_EQ(b->currentIndex(), 1);  // the other window chose it when it was added
  // The user's own choice is the index the adds use.
  a->filterSelectAction(0);
  EXPECT_EQ(one.vc()->selectFilterIndex(), 0);
}

TEST_F(ActionPaneTest, ApplyToAllStartsNothingWhileTheArchiveIsBusy) {
  qvwin::KeepingPrompter keeping(&prompter);
  Prompter::setShared(&keeping);
  const QString zip = makeZip();
  // Held by the seam, which outlives this body (the window's previews ask it as the window goes).
  auto first = std::make_shared<std::atomic<ScriptedArchive*>>(nullptr);
  EngineHost::set([first](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    a->setMembers({{"a.txt", 1, 1}, {"b.jpg", 1, 1}});
    a->holdCall("extractFiles");
    ScriptedArchive* none = nullptr;
    first->compare_exchange_strong(none, a.get());
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  Open& w = open(zip);
  ScriptedArchive* engine = first->load();
  ASSERT_NE(engine, nullptr);
  // Released on every way out of this body: a check failing before the release below must show as a
  // failure, not leave the window's teardown waiting on the held extraction.
  const auto releaseExtraction = qScopeGuard([engine] { engine->release("extractFiles"); });
  // The engine's double takes no adds: the option is set as the view controller would.
  w.c->actionPane.needAddWatermark = true;
  w.pane()->sync();
  QPushButton* apply = w.pane()->applyAllButton();
  ASSERT_TRUE(apply->isVisible());
  ASSERT_TRUE(apply->isEnabled());

  // During an extraction (waited for with the event loop running, as its start hops to the main
  // thread): the alert, and nothing queued.
  QDir().mkpath(path("out"));
  w.vc()->extractFiles(w.doc->rootFolder()->children(), path("out"), false);
  ASSERT_TRUE(WaitFor([&] {
    const auto calls = engine->calls();
    return std::find(calls.begin(), calls.end(), "extractFiles") != calls.end();
  }));
  ASSERT_TRUE(WaitFor([&] { return w.doc->isBusy(); }));
  prompter.expectAlert("Warning", "OK");
  apply->click();
  EXPECT_EQ(w.c->count("convertAndProtect"), 0);
  ASSERT_EQ(keeping.alerts.size(), 1);
  EXPECT_EQ(keeping.alerts[0].informativeText, "Quova is currently busy. Please wait until all operations have finished.");
  std::unique_ptr<QDialog> box(makeAlertBox(keeping.alerts[0], nullptr));
  box->adjustSize();
  save(box.get(), "action-pane-busy-alert");

  // With a panel as the key window: nothing starts, and the alert waits for the panel to close.
  prompter.setKeyWindowIsPanel(true);
  apply->click();
  apply->click();
  QTest::qWait(300);
  EXPECT_EQ(keeping.alerts.size(), 1);
  EXPECT_EQ(w.c->count("convertAndProtect"), 0);
  prompter.expectAlert("Warning", "OK");
  prompter.setKeyWindowIsPanel(false);
  EXPECT_TRUE(WaitFor([&] { return keeping.alerts.size() == 2; }));
  QTest::qWait(300);
  EXPECT_EQ(keeping.alerts.size(), 2);  // one alert for the presses while the panel was up
  engine->release("extractFiles");
  ASSERT_TRUE(WaitFor([&] { return !w.doc->isBusy(); }));
  QCoreApplication::processEvents();

  // Pressed twice quickly: the first starts, the second finds it still applying.
  apply->click();
  EXPECT_EQ(w.c->calls.filter("convertAndProtect").join('|'), "convertAndProtect ");
  EXPECT_TRUE(w.doc->isInApplyAll);
  prompter.expectAlert("Warning", "OK");
  apply->click();
  EXPECT_EQ(w.c->count("convertAndProtect"), 1);
  EXPECT_EQ(keeping.alerts.size(), 3);
  EXPECT_EQ(prompter.remaining(), 0u);
  Prompter::setShared(&prompter);
}

TEST_F(ActionPaneTest, ApplyToAllWithEncryptionAsksForThePasswordFirst) {
  Open& w = open(makeZip());
  w.vc()->setEncryptPassword("kept");
  w.pane()->encryptCheckBox()->click();
  QXEncryptionPasswordWindowController* sheet = w.window->encryptionPasswordWindowController();
  QString proposed;
  prompter.expect(PromptStep{"dialog", "EncryptionPasswordWindow", "1", [&](QDialog*) {
                               proposed = sheet->passwordFields()->password();
                               sheet->passwordFields()->setPassword("n3w");
                               sheet->passwordFields()->setVerifyPassword("n3w");
                             }});
  w.pane()->applyAllButton()->click();
  ASSERT_TRUE(WaitFor([&] { return w.c->count("convertAndProtect") == 1; }));
  EXPECT_EQ(proposed, "kept");
  EXPECT_EQ(w.c->calls.filter("convertAndProtect").first(), "convertAndProtect n3w");
  EXPECT_EQ(w.vc()->encryptPassword(), "n3w");
  EXPECT_TRUE(w.doc->isInApplyAll);
  w.doc->isInApplyAll = false;
}

TEST_F(ActionPaneTest, TheProgramsApplyToAllRewritesTheArchive) {
  // The program's collaborators: the options are applied by the real operation.
  auto doc = std::make_unique<QXZipArchive>();
  const QString zip = makeZip();
  Load(*doc, zip);
  const QStringList before = unzipNames(zip);
  auto window = std::make_unique<QXZipArchiveWindow>(doc.get());
  window->show();
  QCoreApplication::processEvents();
  window->archiveViewController()->updateView();
  window->actionPaneViewController()->addWatermarkCheckBox()->click();
  window->actionPaneViewController()->applyAllButton()->click();
  EXPECT_TRUE(WaitFor([&] { return !doc->isBusy() && !doc->isInApplyAll; }, 60000));
  EXPECT_EQ(unzipNames(zip).size(), before.size());
  int status = -1;
  Sh(dir.path(), "unzip -tq '" + zip + "' >/dev/null", &status);
  EXPECT_EQ(status, 0);
  window.reset();
  QCoreApplication::processEvents();
}

}  // namespace
