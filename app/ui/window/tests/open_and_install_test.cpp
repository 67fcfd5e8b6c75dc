// Quick Look, Get Info, Open and Open With, installing from an archive and editing opened entries in
// place, through the real window over archives made by zip and 7z at test time. Opened copies are
// recorded by the open operation's hooks, or opened by a desktop entry of the test's own (a script
// that appends a line to the file it is given); what goes back into the archive is read with
// `unzip -p`.
#include <QAction>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <thread>

#include "ArchiveWindowFixture.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXZipOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/InPlaceEditing.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/AlertScreens.h"
#include "core/window/tests/HoldOperation.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/PreviewPanel.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/window/ArchiveOpenCommands.h"
#include "ui/window/QXGetInfoWindowController.h"
#include "ui/window/QXInstallerPickerWindowController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::HoldOperation;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {


class OpenAndInstallTest : public qvwin::ArchiveWindowTest {
 protected:
  ScriptedPanels panels;
  std::unique_ptr<qvwin::KeepingPrompter> keeping;
  QStringList opened;

  void SetUp() override {
    WindowTest::SetUp();
    keeping = std::make_unique<qvwin::KeepingPrompter>(&prompter);
    Prompter::setShared(keeping.get());
    Panels::setShared(&panels);
    QXOpenOperation::setHooks({[this](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  }
  void TearDown() override {
    closeWindow();
    PreviewPanel::orderOut();
    QXOpenOperation::setHooks({});
    Panels::setShared(nullptr);
    Prompter::setShared(&prompter);
    ArchiveWindowTest::TearDown();
  }
  void open(const QString& file, const QString& type = "zip") { ArchiveWindowTest::open(file, type, {1000, 620}); }
  // A desktop entry of the test's own, made the default of the MIME type; it runs the script with
  // the file it opens.
  QString addApplication(const QString& id, const QString& mime, const QString& script) {
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    const QString program = path("bin/" + id + ".sh");
    WriteFile(program, ("#!/bin/sh\n" + script + "\n").toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(home + "/applications/" + id + ".desktop",
              QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\n").arg(id, program, mime).toUtf8());
    const QString list = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    QFile f(list);
    const bool fresh = !f.exists();
    f.open(QIODevice::Append);
    if (fresh) f.write("[Default Applications]\n");
    f.write(QString("%1=%2.desktop\n").arg(mime, id).toUtf8());
    return id + ".desktop";
  }
  QByteArray member(const QString& zip, const QString& name) {
    return Sh(dir.path(), "unzip -p '" + zip + "' '" + name + "'").toUtf8();
  }
  static QByteArray sha256(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  void saveSheet(const QString& name) { qvwin::SaveLastAlertScreens(keeping->sheets, name); }
  // a.txt, b.txt and setup.deb at the top, tools/App.AppImage and tools/pkg.rpm below.
  QString makeTools(const QString& name = "tools.zip") {
    WriteFile(path("t/a.txt"), "alpha\n");
    WriteFile(path("t/b.txt"), "beta\n");
    WriteFile(path("t/setup.deb"), "!<arch>\n");
    Sh(path("t"), "zip -qr ../" + name + " .");
    return path(name);
  }
};

TEST_F(OpenAndInstallTest, OpenWithInstallsThePackageAndOpensTheTextFiles) {
  addApplication("pkginstaller", "application/vnd.debian.binary-package", "true");
  open(makeTools());
  select({"a.txt", "b.txt", "setup.deb"});
  vc()->openSelectionWith(QString());
  idle();
  QStringList names;
  for (const QString& p : opened) names << QFileInfo(p).fileName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "setup.deb"}));
  // Every copy is watched for edits and lies in the private temporary folder.
  for (const QString& p : opened) EXPECT_TRUE(vc()->temporaryOpenedFiles().contains(p)) << p.toStdString();
  EXPECT_TRUE(vc()->needUpdateFiles());

  // One entry: the title says Open or Install, and Open installs through the title.
  select({"a.txt"});
  window->validateMenus();
  QAction* openItem = window->findChild<QAction*>("openSelection");
  ASSERT_NE(openItem, nullptr);
  EXPECT_EQ(openItem->text(), "Open \"a.txt\"");
  select({"setup.deb"});
  window->validateMenus();
  EXPECT_EQ(openItem->text(), "Install \"setup.deb\"");
  opened.clear();
  openItem->trigger();
  idle();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().endsWith("/setup.deb"));
}

TEST_F(OpenAndInstallTest, TheOpenWithMenuListsTheDefaultApplicationFirstAndOpensWithTheChosenOne) {
  const QString id = addApplication("appender", "text/plain", "echo opened >> \"$1\"");
  open(makeTools());
  select({"a.txt"});
  window->validateMenus();
  QMenu* menu = window->openCommands()->openWithMenu();
  EXPECT_TRUE(menu->menuAction()->isEnabled());
  window->openCommands()->fillOpenWithMenu();
  ASSERT_FALSE(menu->actions().isEmpty());
  QAction* first = menu->actions().first();
  EXPECT_EQ(first->data().toString(), id);
  menu->popup(window->mapToGlobal(QPoint(200, 200)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  qvtest::SaveScreens(menu, "open-with-menu");
  menu->hide();
  // The chosen application runs with the copy (no hook for it): the copy gets its line.
  first = menu->actions().first();
  first->trigger();
  idle();
  ASSERT_EQ(vc()->temporaryOpenedFiles().size(), 1);
  const QString copy = *vc()->temporaryOpenedFiles().begin();
  EXPECT_TRUE(WaitFor([&] {
    QFile f(copy);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("opened");
  }));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenAndInstallTest, ALinkEntryCannotBeEditedAndNothingOpens) {
  WriteFile(path("l/target.txt"), "t");
  Sh(path("l"), "ln -s target.txt link && zip -qy ../links.zip target.txt link");
  open(path("links.zip"));
  QXZipEntry* link = doc->rootFolder()->entryForPath("link");
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->isSymlink());
  select({"target.txt", "link"});
  prompter.expectAlert("'link' cannot be edited", "Okay");
  vc()->openSelectionWith(QString());
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  idle();
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(keeping->sheets.last().informativeText, "This file is a link to another file, and links cannot be edited in Quova.");
}

TEST_F(OpenAndInstallTest, AnAppImageLandsInTheConfirmedFolderExecutableAndIsNeverRun) {
  const QString marker = path("ran");
  WriteFile(path("t/tools/App.AppImage"), ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
  WriteFile(path("t/readme.txt"), "r");
  Sh(path("t"), "zip -qr ../app.zip .");
  open(path("app.zip"));
  QDir().mkpath(path("apps"));
  // Cancelled: nothing is extracted.
  panels.answer({false, {}, {}});
  vc()->installFromZipAction();
  idle();
  ASSERT_EQ(panels.requests().size(), 1);
  const PanelRequest asked = panels.requests().first();
  EXPECT_EQ(asked.kind, PanelRequest::Kind::ChooseFolder);
  EXPECT_EQ(asked.prompt, "Install");
  // No ~/Applications and no setting: the panel starts at home.
  EXPECT_EQ(asked.directory, QDir::homePath());
  EXPECT_TRUE(QDir(path("apps")).isEmpty());
  // Confirmed: the AppImage alone, with u+x, and the script never ran.
  QDir().mkpath(QDir::homePath() + "/Applications");
  panels.answer({true, {path("apps")}, path("apps")});
  vc()->installFromZipAction();
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(path("apps/App.AppImage")); }));
  idle();
  EXPECT_EQ(panels.requests().last().directory, QDir::homePath() + "/Applications");
  const QFileInfo installed(path("apps/App.AppImage"));
  ASSERT_TRUE(installed.isFile()) << QDir(path("apps")).entryList().join(',').toStdString();
  EXPECT_TRUE(installed.permissions() & QFile::ExeOwner);
  EXPECT_EQ(QDir(path("apps")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"App.AppImage"});
  EXPECT_FALSE(QFileInfo::exists(marker));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenAndInstallTest, ThePickerOffersEveryInstallerAndOpensTheChosenPackage) {
  addApplication("rpminstaller", "application/x-rpm", "true");
  WriteFile(path("t/setup.deb"), "!<arch>\n");
  WriteFile(path("t/tools/pkg.rpm"), "rpm");
  WriteFile(path("t/notes.txt"), "n");
  Sh(path("t"), "zip -qr ../two.zip .");
  open(path("two.zip"));
  // A selection without installers offers the archive's.
  select({"notes.txt"});
  QStringList listed;
  prompter.expect(PromptStep{"dialog", "QXInstallerPickerWindowController", "accept", [&](QDialog* d) {
                               auto* picker = static_cast<QXInstallerPickerWindowController*>(d);
                               for (const EntryPtr& e : picker->installers()) listed << e->path();
                               picker->show();
                               if (QTest::qWaitForWindowExposed(picker)) qvtest::SaveScreens(picker, "installer-picker");
                               picker->hide();
                             }});
  prompter.expectAlert("Please select a installer to install", "OK");
  prompter.expect(PromptStep{"dialog", "QXInstallerPickerWindowController", "accept", [](QDialog* d) {
                               auto* picker = static_cast<QXInstallerPickerWindowController*>(d);
                               for (int row = 0; row < picker->installers().size(); ++row)
                                 if (picker->installers().at(row)->path().endsWith(".rpm"))
                                   picker->installersTableView()->setCurrentRow(row);
                             }});
  vc()->installFromZipAction();
  idle();
  EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"setup.deb", "tools/pkg.rpm"}));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().endsWith("/pkg.rpm"));

  // Cancelled picker: nothing.
  opened.clear();
  prompter.expect(PromptStep{"dialog", "QXInstallerPickerWindowController", "reject", {}});
  vc()->installFromZipAction();
  idle();
  EXPECT_TRUE(opened.isEmpty());
  // The .deb alone, with no application for it: our alert, nothing extracted.
  select({"setup.deb"});
  prompter.expectAlert("No application is set up to install \u201Csetup.deb\u201D.", "OK");
  vc()->installFromZipAction();
  idle();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(opened.isEmpty());
  // Install with nothing chosen in a real picker says so and the picker stays.
  Prompter::setShared(keeping.get());
  QXInstallerPickerWindowController picker;
  picker.makeInstallerArray(doc->rootFolder()->children());
  prompter.expectAlert("Please select a installer to install", "OK");
  picker.show();
  picker.installerButton()->click();
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(prompter.remaining(), 0u);
}

// A package is checked by its content too: a script or a program named like a package is refused
// with an alert and handed to nothing, while a package of its kind is installed.
TEST_F(OpenAndInstallTest, APackageWhoseContentIsOfAnotherKindIsNotInstalled) {
  addApplication("pkginstaller", "application/vnd.debian.binary-package", "true");
  QByteArray elf(64, '\0');
  elf.replace(0, 7, QByteArray("\x7f" "ELF\x02\x01\x01", 7));
  elf[16] = 2;     // an executable
  elf[18] = 0x3e;  // for x86-64
  const struct {
    const char* name;
    QByteArray content;
    bool installed;
  } cases[] = {
      {"script.deb", "#!/bin/sh\necho run\n", false},
      {"program.deb", elf, false},
      {"package.deb", "!<arch>\ndebian-binary   ", true},
  };
  for (const auto& c : cases) WriteFile(path(QString("p/") + c.name), c.content);
  Sh(path("p"), "zip -qr ../packages.zip .");
  open(path("packages.zip"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select({c.name});
    opened.clear();
    if (!c.installed) prompter.expectAlert(QString("\u201C%1\u201D is not installed").arg(c.name), "OK");
    vc()->installFromZipAction();
    idle();
    EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
    EXPECT_EQ(opened.size(), c.installed ? 1 : 0);
  }
}

TEST_F(OpenAndInstallTest, AnArchiveWithoutInstallersSaysSo) {
  WriteFile(path("t/a.txt"), "a");
  Sh(path("t"), "zip -qr ../plain.zip .");
  open(path("plain.zip"));
  prompter.expectAlert("No installer in this archive", "OK");
  vc()->installFromZipAction();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(panels.requests().isEmpty());
}

TEST_F(OpenAndInstallTest, QuickLookClosesOnASecondToggleAndReopensForAnotherSelection) {
  FakeClock clock;
  Clock::setShared(&clock);
  open(makeTools());
  select({"a.txt"});
  window->validateMenus();
  EXPECT_EQ(window->findChild<QAction*>("togglePreviewPanelShown")->text(), "Quick Look \"a.txt\"");
  vc()->togglePreviewPanelShown();
  ASSERT_TRUE(WaitFor([] { return PreviewPanel::isVisible(); }));
  EXPECT_EQ(PreviewPanel::currentTitle(), "a.txt");
  EXPECT_EQ(PreviewPanel::currentKind(), "text");
  qvtest::SaveScreens(PreviewPanel::window(), "quick-look-text");
  // Shown for this selection: the toggle (a second Space) closes it, and it stays closed.
  vc()->togglePreviewPanelShown();
  EXPECT_FALSE(PreviewPanel::isVisible());
  clock.advance(std::chrono::milliseconds(600));
  QCoreApplication::processEvents();
  EXPECT_FALSE(PreviewPanel::isVisible());
  // Shown for another selection: the toggle closes it, and half a second later it previews the
  // selection of that moment.
  vc()->togglePreviewPanelShown();
  ASSERT_TRUE(WaitFor([] { return PreviewPanel::isVisible() && PreviewPanel::currentTitle() == "a.txt"; }));
  select({"setup.deb"});
  vc()->togglePreviewPanelShown();
  EXPECT_FALSE(PreviewPanel::isVisible());
  clock.advance(std::chrono::milliseconds(499));
  QCoreApplication::processEvents();
  EXPECT_FALSE(PreviewPanel::isVisible());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(WaitFor([] { return PreviewPanel::isVisible() && PreviewPanel::currentTitle() == "setup.deb"; }));
  EXPECT_EQ(PreviewPanel::currentKind(), "facts");
  // Updated entries close it, and so does the window going.
  vc()->closeQLForUpdatedFiles();
  EXPECT_FALSE(PreviewPanel::isVisible());
  EXPECT_EQ(vc()->previewOperation(), nullptr);
  vc()->togglePreviewPanelShown();
  ASSERT_TRUE(WaitFor([] { return PreviewPanel::isVisible(); }));
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(PreviewPanel::isVisible());
  Clock::setShared(nullptr);
}

TEST_F(OpenAndInstallTest, GetInfoTwiceBringsTheSameWindow) {
  open(makeTools());
  select({"a.txt"});
  vc()->showGetInfoWindow();
  QXGetInfoWindowController* first = window->openCommands()->getInfoWindow("a.txt");
  ASSERT_NE(first, nullptr);
  vc()->showGetInfoWindow();
  EXPECT_EQ(window->openCommands()->getInfoWindowCount(), 1);
  EXPECT_EQ(window->openCommands()->getInfoWindow("a.txt"), first);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  qvtest::SaveScreens(first, "get-info-window");
  // Closed, it goes from the table; the next Get Info makes a new one.
  first->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->openCommands()->getInfoWindowCount(), 0);
  select({"a.txt", "b.txt"});
  vc()->showGetInfoWindow();
  EXPECT_EQ(window->openCommands()->getInfoWindowCount(), 2);
  QPointer<QXGetInfoWindowController> kept = window->openCommands()->getInfoWindow("b.txt");
  // They go with the archive window.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(window->openCommands()->getInfoWindowCount(), 0);
  EXPECT_TRUE(kept.isNull());
}

// Editing in place: the copies are opened by the test's desktop entry, which appends a line.
class InPlaceEditingTest : public OpenAndInstallTest {
 protected:
  QString appender;
  void SetUp() override {
    OpenAndInstallTest::SetUp();
    appender = addApplication("appender", "text/plain", "echo edited >> \"$1\"");
  }
  // Opens the entry with the appender and waits for its line; the copy's path.
  QString openAndEdit(const QString& entry) {
    select({entry});
    const QSet<QString> before = vc()->temporaryOpenedFiles();
    vc()->openSelectionWith(appender);
    idle();
    QString copy;
    for (const QString& p : vc()->temporaryOpenedFiles())
      if (!before.contains(p)) copy = p;
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_TRUE(WaitFor([&] { return readCopy(copy).contains("edited"); }));
    // Watched from the end of the open: a change after it (the opener may have written before).
    EXPECT_TRUE(vc()->inPlaceEditing()->monitor().watchedPaths().contains(copy));
    editAgain(copy, "");
    return copy;
  }
  static QByteArray readCopy(const QString& copy) {
    QFile f(copy);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Another edit with a later time.
  static void editAgain(const QString& copy, const QByteArray& line) {
    QFile f(copy);
    f.open(QIODevice::Append);
    f.write(line);
    f.close();
    const QDateTime later = QFileInfo(copy).lastModified().addSecs(5);
    QFile g(copy);
    g.open(QIODevice::ReadWrite);
    g.setFileTime(later, QFileDevice::FileModificationTime);
  }
  void scan() {
    bool done = false;
    vc()->inPlaceEditing()->triggerScanForChanges([&] { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }, 20000));
    idle();
  }
};

TEST_F(InPlaceEditingTest, UpdateWritesTheEditBackAndLaterEditsGoInUnasked) {
  const QString zip = makeTools();
  open(zip);
  const QString copy = openAndEdit("a.txt");
  // The window becoming active starts the scan: the question, answered Update.
  prompter.expectAlert("Do you want to update \"a.txt\" in the Zip file?", "Update");
  bool scanned = false;
  vc()->inPlaceEditing()->triggerScanForChanges([&] { scanned = true; });
  ASSERT_TRUE(WaitFor([&] { return scanned; }, 20000));
  idle();
  EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
  saveSheet("update-question");
  EXPECT_EQ(member(zip, "a.txt"), "alpha\nedited\n");
  EXPECT_TRUE(vc()->inPlaceEditing()->alwaysUpdateOpenFiles().contains("a.txt"));
  // A second edit goes in without a question; the other members are untouched.
  editAgain(copy, "second\n");
  scan();
  EXPECT_EQ(member(zip, "a.txt"), "alpha\nedited\nsecond\n");
  EXPECT_EQ(member(zip, "b.txt"), "beta\n");
  int status = -1;
  Sh(dir.path(), "unzip -tq '" + zip + "' >/dev/null", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(InPlaceEditingTest, ClosingWithAnEditPendingAsksFirstAndTheNextCloseGoes) {
  const QString zip = makeTools();
  open(zip);
  c->useWindowsEditing = true;
  const QString copy = openAndEdit("a.txt");
  prompter.expectAlert("Do you want to update \"a.txt\" in the Zip file?", "Update");
  EXPECT_FALSE(window->close());
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0 && !vc()->isScanningForChanges(); }, 20000));
  idle();
  EXPECT_EQ(member(zip, "a.txt"), "alpha\nedited\n");
  EXPECT_TRUE(window->close());
  // The copies went with the window.
  EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(InPlaceEditingTest, DontUpdateStopsThisEditAndTheNext) {
  const QString zip = makeTools();
  open(zip);
  const QByteArray before = sha256(zip);
  const QString copy = openAndEdit("b.txt");
  prompter.expectAlert("Do you want to update \"b.txt\" in the Zip file?", "Don't Update");
  scan();
  EXPECT_EQ(prompter.remaining(), 0u);
  editAgain(copy, "more\n");
  scan();
  EXPECT_EQ(sha256(zip), before);
  EXPECT_EQ(member(zip, "b.txt"), "beta\n");
}

TEST_F(InPlaceEditingTest, ASevenZipArchiveIsReadOnlyAndSaysSoOnlyWhenAsked) {
  WriteFile(path("s/a.txt"), "alpha\n");
  Sh(path("s"), "7z a -bd -y ../notes.7z a.txt >/dev/null");
  const QString archive = path("notes.7z");
  open(archive, "7z");
  const QByteArray before = sha256(archive);
  const QString copy = openAndEdit("a.txt");
  // Not asked for: nothing is shown.
  scan();
  EXPECT_TRUE(prompter.log().filter("dialog").filter("NoUpdate").isEmpty());
  UserDefaults::standard().setObject("prefsNoUpdateRemindMe", true);
  editAgain(copy, "again\n");
  prompter.expect(PromptStep{"dialog", "NoUpdate", "accept", [](QDialog* d) {
                               d->show();
                               if (QTest::qWaitForWindowExposed(d)) qvtest::SaveScreens(d, "read-only-notice");
                               d->hide();
                             }});
  scan();
  EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
  EXPECT_EQ(sha256(archive), before);
}

TEST_F(InPlaceEditingTest, ADeletedCopyIsNoticedOnceAndNeverWrittenBack) {
  const QString zip = makeTools();
  open(zip);
  const QString copy = openAndEdit("a.txt");
  prompter.expectAlert("Do you want to update \"a.txt\" in the Zip file?", "Update");
  scan();
  const QByteArray updated = sha256(zip);
  const QString crc = Sh(dir.path(), "unzip -v '" + zip + "' a.txt | tail -3 | head -1");
  // The copy goes: one notice, the always-update entry keeps its member, and the copy is forgotten.
  editAgain(copy, "x\n");
  QFile::remove(copy);
  prompter.expectAlert("'a.txt' was removed while editing it.", "Ok");
  scan();
  EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
  saveSheet("removed-notice");
  EXPECT_EQ(sha256(zip), updated);
  EXPECT_EQ(Sh(dir.path(), "unzip -v '" + zip + "' a.txt | tail -3 | head -1"), crc);
  EXPECT_FALSE(vc()->inPlaceEditing()->monitor().watchedPaths().contains(copy));
  scan();
  EXPECT_EQ(prompter.log().filter("was removed while editing").size(), 1);
}

TEST_F(InPlaceEditingTest, AFailedWriteBackKeepsTheArchive) {
  const QString zip = makeTools();
  open(zip);
  const QByteArray before = sha256(zip);
  const QString copy = openAndEdit("a.txt");
  // The update waits behind another operation, and the copy goes before it runs: the add fails with
  // its error and the archive stays as it was.
  auto hold = std::make_shared<std::atomic<bool>>(true);
  doc->performOperation(std::make_shared<HoldOperation>(doc.get(), hold));
  prompter.expectAlert("Do you want to update \"a.txt\" in the Zip file?", "Update");
  prompter.setFailureHandler({});
  bool scanned = false;
  vc()->inPlaceEditing()->triggerScanForChanges([&] { scanned = true; });
  ASSERT_TRUE(WaitFor([&] { return scanned; }, 20000));
  QFile::remove(copy);
  hold->store(false);
  idle();
  EXPECT_FALSE(prompter.failures().isEmpty());  // the update's error
  EXPECT_EQ(sha256(zip), before);
  EXPECT_EQ(member(zip, "a.txt"), "alpha\n");
  int status = -1;
  Sh(dir.path(), "unzip -tq '" + zip + "' >/dev/null", &status);
  EXPECT_EQ(status, 0);
}

}  // namespace
