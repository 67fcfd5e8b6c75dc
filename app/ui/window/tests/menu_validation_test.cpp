// Menu and toolbar validation over archives made by zip, 7z, tar, a split zip and qvtool's LHA, with
// no entry, one, several or the root selected, and the titles, hidden states, check marks and account
// submenus the commands take; then the program's window applying it to its File menu.
#include <QMenu>
#include <QMenuBar>

#include "core/documents/QXZipRootFolder.h"
#include "core/window/MenuValidation.h"
#include "core/window/tests/ControllerRig.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::Rig;
using qvwin::Sh;
using qvwin::WriteFile;

namespace {

class MenuValidationTest : public qvwin::WindowTest {
 protected:
  void makeFiles() {
    WriteFile(path("m/a.txt"), "a");
    WriteFile(path("m/b.txt"), "b");
    WriteFile(path("m/docs/c.txt"), QByteArray(200000, 'c'));
  }
  MenuValidationAnswer ask(const QString& action, const MenuValidationState& s, qint64 tag = 0) {
    return MenuValidation::validateMenuItem(action, tag, false, s);
  }
};

enum class Pick { None, One, Several, Root };

TEST_F(MenuValidationTest, TheEntryCommandsFollowTheFormatAndTheSelection) {
  makeFiles();
  const QString qvtool = QString(QV_BINARY_DIR) + "/bin/qvtool";
  Sh(path("m"), "zip -qr ../t.zip .");
  Sh(path("m"), "7z a -bd -y ../t.7z . >/dev/null");
  Sh(path("m"), "tar -cf ../t.tar a.txt b.txt docs");
  Sh(path("m"), "python3 -c \"import os; open('big.bin','wb').write(os.urandom(300000))\" && zip -q -s 64k ../split.zip big.bin a.txt b.txt docs/c.txt");
  Sh(path("m"), "'" + qvtool + "' add ../t.lha a.txt b.txt docs >/dev/null");
  struct Format {
    const char* file;
    const char* type;
    bool rename, move, addFolder, del, lha, split;
  } formats[] = {
      {"t.zip", "zip", true, true, true, true, false, false},   {"t.7z", "7z", false, false, false, false, false, false},
      {"t.tar", "tar", false, false, false, false, false, false}, {"split.zip", "zip", false, false, false, false, false, true},
      {"t.lha", "lha", false, false, false, true, true, false},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    ASSERT_TRUE(QFileInfo::exists(path(f.file)));
    Rig r;
    Load(r.doc, path(f.file), f.type);
    r.setUp();
    r.vc->updateView();
    const auto info = r.doc.supportInfo();
    ASSERT_TRUE(info);
    for (Pick pick : {Pick::None, Pick::One, Pick::Several, Pick::Root}) {
      SCOPED_TRACE(int(pick));
      QList<QXZipEntry*> chosen;
      if (pick == Pick::One) chosen = {r.at("a.txt")};
      if (pick == Pick::Several) chosen = {r.at("a.txt"), r.at("b.txt")};
      r.vc->currentViewObjectController()->setSelectedObjects(chosen);
      MenuValidationState s = r.vc->menuValidationState(0);
      if (pick == Pick::Root) {  // the root entry among the selection
        s.selectedCount = 1;
        s.rootSelected = true;
      }
      const bool one = pick == Pick::One || pick == Pick::Root, any = pick != Pick::None;
      const bool root = pick == Pick::Root;
      // Split archives refuse what changes them in the engine's own support answer.
      const bool rename = info->supportsRenameFiles(), del = info->supportsDeleteFiles();
      if (!f.split) {
        EXPECT_EQ(rename, f.rename);
        EXPECT_EQ(del, f.del);
      }
      EXPECT_EQ(ask("presentPanelToRenameFiles:", s).enabled, one && rename && !root);
      EXPECT_EQ(ask("presentPanelToMoveFiles:", s).enabled, any && rename && !root);
      EXPECT_EQ(ask("presentPanelToDeleteFiles:", s).enabled, any && del && !root);
      EXPECT_EQ(ask("presentAddFolderSheet:", s).enabled, !f.lha && info->supportsAddFiles());
      if (!f.split) {
        EXPECT_EQ(ask("presentAddFolderSheet:", s).enabled, f.addFolder);
      }
      EXPECT_EQ(ask("presentPanelToRenameZipArchive:", s).enabled, !any);
      EXPECT_EQ(ask("showGetInfoWindow:", s).enabled, any);
      EXPECT_EQ(ask("presentPanelToConvertFiles:", s).enabled, any);
      EXPECT_EQ(ask("presentPanelToShowDiagnostic:", s).enabled, true);
      // The encryption sort is the one LHA cannot do; the sort in use is ticked.
      EXPECT_EQ(ask("arrangeFileEntries:", s, 0).enabled, !f.lha);
      EXPECT_TRUE(ask("arrangeFileEntries:", s, 1).enabled);
      EXPECT_EQ(ask("presentBurnSheet:", s).enabled, !f.split);
    }
  }
}

TEST_F(MenuValidationTest, TitlesHiddenItemsAndSubmenus) {
  MenuValidationState s;
  s.isEmpty = false;
  s.itemCount = 3;
  s.supportsExtractFiles = s.supportsAddFiles = true;
  // Open and Quick Look take the entry's name; an installer kind installs.
  s.selectedCount = 1;
  s.firstFilename = "setup.deb";
  s.firstPath = "pkgs/setup.deb";
  EXPECT_EQ(ask("openSelection:", s).title, "Install \"setup.deb\"");
  s.firstFilename = "a.txt";
  s.firstPath = "a.txt";
  EXPECT_EQ(ask("openSelection:", s).title, "Open \"a.txt\"");
  EXPECT_EQ(ask("togglePreviewPanelShown:", s).title, "Quick Look \"a.txt\"");
  EXPECT_EQ(ask("openSelectionWith:", s).openWithExtension, "txt");
  s.firstFilename = "Setup.PKG";
  s.firstPath = "Setup.PKG";
  EXPECT_EQ(ask("openSelection:", s).title, "Open \"Setup.PKG\"");
  s.selectedCount = 2;
  EXPECT_EQ(ask("openSelection:", s).title, "Open");
  EXPECT_EQ(ask("togglePreviewPanelShown:", s).title, "Quick Look");
  EXPECT_FALSE(ask("openSelectionWith:", s).enabled);
  EXPECT_TRUE(MenuValidation::validateMenuItem("openSelectionWith:", 0, true, s).enabled);
  // Paste: hidden without file names, then its count.
  EXPECT_EQ(ask("pasteItem:", s).hidden, true);
  s.clipboardFileCount = 1;
  EXPECT_EQ(ask("pasteItem:", s).title, "Paste Item");
  EXPECT_EQ(ask("pasteItem:", s).hidden, false);
  s.clipboardFileCount = 3;
  EXPECT_EQ(ask("pasteItem:", s).title, "Paste 3 Items");
  // Combining into one PDF is hidden exactly when it is off.
  EXPECT_EQ(ask("convertToOnePdf:", s).hidden, true);
  s.selectionConvertsToPdf = true;
  EXPECT_EQ(ask("convertToOnePdf:", s).hidden, false);
  EXPECT_TRUE(ask("convertToOnePdf:", s).enabled);
  // An unknown action, and the sub-items that only their parent reaches, are on.
  EXPECT_TRUE(ask("someCommandNobodyKnows:", s).enabled);
  MenuValidationState off;
  EXPECT_TRUE(ask("composePasteboardAndInsertTheLinkUsingDropboxSubMenuItem:", off).enabled);
  EXPECT_FALSE(ask("composeMailAndInsertTheLinkUsingDropboxSubMenuItem:", off).enabled);
  EXPECT_FALSE(ask("removeAllFav:", s).enabled);
  // Cloud commands name their account submenu.
  const auto dropbox = ask("extractFilesToDropbox:", s);
  EXPECT_EQ(dropbox.submenuService, "Dropbox");
  EXPECT_EQ(dropbox.submenuAction, "extractFilesToDropboxSubMenuItem:");
  EXPECT_EQ(ask("composeMailAndInsertTheLinkUsingGoogleDrive:", s).submenuAction,
            "composeMailAndInsertTheLinkUsingGoogleDriveSubMenuItem:");
  EXPECT_TRUE(ask("saveFilesToOneDrive:", off).enabled);
  // Share via Clipboard: the choice of services without one, else the plain command.
  EXPECT_EQ(ask("composePasteboardAndInsertTheLink:", s).title, "Share via Clipboard...");
  EXPECT_TRUE(ask("composePasteboardAndInsertTheLink:", s).clipboardShareSubmenu);
  s.hasDefaultShareService = true;
  EXPECT_EQ(ask("composePasteboardAndInsertTheLink:", s).title, "Share via Clipboard");
  s.spansMultipleFiles = true;
  EXPECT_FALSE(ask("composePasteboardAndInsertTheLink:", s).enabled);
  EXPECT_FALSE(ask("composeMailAndOrderFront:", s).enabled);
  EXPECT_EQ(MenuValidation::validateToolbarItem("composeMailAndOrderFront:", s), false);
  EXPECT_EQ(MenuValidation::validateToolbarItem("presentPanelToAddFiles:", s), true);
  EXPECT_EQ(MenuValidation::validateToolbarItem("viewIcons:", s), std::nullopt);
  // The sort in use is ticked.
  s.sortKey = "uncompressedBytes";
  EXPECT_EQ(ask("arrangeFileEntries:", s, 4).checked, true);
  EXPECT_EQ(ask("arrangeFileEntries:", s, 1).checked, false);
  // Deleting the archive file: not for an unsaved temporary archive.
  s.isUnsavedTmpArchive = true;
  EXPECT_FALSE(ask("presentPanelToDeleteZipArchive:", s).enabled);
  EXPECT_EQ(MenuValidation::toolbarAllowedItemIdentifiers().first(), "kToolBarBackItem");
}

TEST_F(MenuValidationTest, TheWindowsFileMenuFollowsTheSelection) {
  makeFiles();
  Sh(path("m"), "zip -qr ../t.zip .");
  QXZipArchive doc;
  Load(doc, path("t.zip"));
  auto c = std::make_shared<RecordingWindowHost>();
  QXZipArchiveWindow window(&doc, c);
  window.show();
  QCoreApplication::processEvents();
  window.archiveViewController()->updateView();
  auto find = [&](const char* title) -> QAction* {
    for (QAction* a : window.fileMenu()->actions())
      if (a->objectName() == title) return a;
    return nullptr;
  };
  window.validateMenus();
  ASSERT_NE(find("Rename Zip..."), nullptr);
  EXPECT_TRUE(find("Rename Zip...")->isEnabled());
  EXPECT_FALSE(find("Delete Selected File(s)...")->isEnabled());
  EXPECT_TRUE(find("Test")->isEnabled());
  window.archiveViewController()->currentViewObjectController()->setSelectedObjects({doc.rootFolder()->entryForPath("a.txt")});
  window.validateMenus();
  EXPECT_FALSE(find("Rename Zip...")->isEnabled());
  EXPECT_TRUE(find("Delete Selected File(s)...")->isEnabled());
  EXPECT_TRUE(find("Rename Selected File...")->isEnabled());

  // The View menu's Enclosing Folder: off at the root, on inside a folder.
  QAction* up = window.findChild<QAction*>("gotoParentFolder");
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->isEnabled());
  window.archiveViewController()->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  window.validateMenus();
  EXPECT_TRUE(up->isEnabled());
  up->trigger();
  window.validateMenus();
  EXPECT_EQ(window.archiveViewController()->representedObject(), doc.rootFolder().get());
  EXPECT_FALSE(up->isEnabled());
}

}  // namespace
