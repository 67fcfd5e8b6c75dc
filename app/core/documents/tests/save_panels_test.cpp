// The save panels of new archives: the name rule that forces the chosen format's extension, the
// 255-character limit counted after it, the replace question about the corrected name, the format
// pop-up of the save-a-copy panel, and that panel's answer through the scripted panels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "core/documents/ArchiveSavePanel.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/QXConvertPanel.h"
#include "core/documents/QXFileTypeAccessoryView.h"
#include "core/documents/QXSaveAccessoryController.h"
#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/tests/DocumentFixture.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"

using namespace quova;

namespace {

// Builds save panels from a PanelRequest and checks which path they answer for a typed name. On
// accept() the name is first given the right extension, then measured, and only then compared with
// existing files, so result() holds a path once all three steps have let it through. The
// save-a-copy panel is tested one level higher: ScriptedPanels takes the place of the shared
// panels, no dialog opens, and the test works the accessory found in the recorded request. That
// panel also remembers its folder in the user defaults, which links one run to the next.
class SavePanelsTest : public qvdoc::EngineDocumentTest {
 protected:
  // An owner function, when given, decides the extension ahead of the accessory and the allowed
  // list. The caller owns the returned panel, which is already shown.
  std::unique_ptr<ArchiveSavePanel> makePanel(QWidget* accessory, const QStringList& allowed = {"zip"},
                                                std::function<QString()> owner = {}) {
    PanelRequest request;
    request.kind = PanelRequest::Kind::Save;
    request.directory = dir.path();
    request.allowedExtensions = allowed;
    request.accessory = accessory;
    request = savePanelRequest(request, std::move(owner));
    // The request has to pass through savePanelRequest first, since the cast relies on its
    // makeDialog building an ArchiveSavePanel. With a null parent, the unique_ptr is the one that
    // deletes it.
    std::unique_ptr<ArchiveSavePanel> panel(static_cast<ArchiveSavePanel*>(request.makeDialog(request, nullptr)));
    panel->show();
    QCoreApplication::processEvents();
    return panel;
  }
  void type(ArchiveSavePanel* panel, const QString& name) { panel->findChild<QLineEdit*>("fileNameEdit")->setText(name); }
};

TEST_F(SavePanelsTest, TheNameGetsTheChosenFormatsExtensionOnce) {
  // For "a.zipx.zip" with zipx, dropping .zip leaves a.zipx, which already ends as wanted, so
  // nothing is added. "A.ZIPX.zip" shows that this comparison ignores case and keeps the typed
  // letters. "a.b.c" loses only its last part, and an empty wanted extension leaves the name
  // alone.
  const struct {
    QString typed, wanted, name;
  } table[] = {
      {"a.zip", "zipx", "a.zipx"},   {"a.zipx.zip", "zipx", "a.zipx"}, {"a", "zipx", "a.zipx"},
      {"a.zipx", "zipx", "a.zipx"},  {"A.ZIPX.zip", "zipx", "A.ZIPX"},  {"report.tar", "lha", "report.lha"},
      {"a.b.c", "zip", "a.b.zip"},   {"a.zip", "", "a.zip"},
  };
  for (const auto& c : table)
    EXPECT_EQ(ArchiveSavePanel::stringWithValidExtensionForFileName(c.typed, c.wanted), c.name) << c.typed.toStdString();

  // The wanted extension: the owner's answer, else the accessory's pop-up, else the first allowed one.
  auto* types = new QXFileTypeAccessoryView;
  types->fileTypes()->setCurrentIndex(1);
  auto panel = makePanel(types);
  type(panel.get(), "a.zip");
  EXPECT_EQ(panel->filename(), "a.zipx");
  // The name field is not touched here: filename() works out the extension from the pop-up's
  // current choice, so a new choice is enough to turn a.zipx into a.lha.
  types->fileTypes()->setCurrentIndex(2);
  EXPECT_EQ(panel->filename(), "a.lha");
  // The owner's zipx wins although zip is the allowed extension. The slash in "a/b.zip" becomes a
  // dash, as it would otherwise point into a folder named a.
  auto owned = makePanel(new QXFileTypeAccessoryView, {"zip"}, [] { return QStringLiteral("zipx"); });
  type(owned.get(), "a/b.zip");
  EXPECT_EQ(owned->filename(), "a-b.zipx");
  auto plain = makePanel(nullptr, {"lha"});
  type(plain.get(), "x");
  EXPECT_EQ(plain->filename(), "x.lha");
}

TEST_F(SavePanelsTest, TheLengthCountsAfterTheCorrectionAndTheReplaceQuestionNamesTheCorrectedFile) {
  auto panel = makePanel(nullptr, {"zipx"});
  // 250 + ".zipx" is 255: accepted; one more is refused with the alert and the panel stays open.
  type(panel.get(), QString(250, 'n') + ".zip");
  panel->accept();
  // value(0) gives an empty string when there is no path, so a refused name fails the comparison
  // instead of reading past the end of the list.
  EXPECT_EQ(panel->result().paths.value(0), dir.filePath(QString(250, 'n') + ".zipx"));
  auto longer = makePanel(nullptr, {"zipx"});
  prompter.expectAlert("The file name is too long", "OK");
  // As typed this is 255 characters and would fit; .zipx in place of .zip makes it 256, which
  // shows that the corrected name is the one measured.
  type(longer.get(), QString(251, 'n') + ".zip");
  longer->accept();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(longer->isVisible());
  EXPECT_TRUE(longer->result().paths.isEmpty());
  EXPECT_TRUE(prompter.log().join('\n').contains("Please enter a file name with up to 255 characters"));
  // 204 units but 404 bytes: more than the folder takes, refused with the same alert before any question.
  const QString wide = QString(200, QChar(0xE9));
  qvdoc::WriteFile(dir.filePath("x.zipx"), "in the way");
  auto bytes = makePanel(nullptr, {"zipx"});
  prompter.expectAlert("The file name is too long", "OK");
  // Each of these characters takes two bytes in UTF-8, so the corrected name has 205 characters
  // but 405 bytes; a limit counted in characters alone would let it pass.
  type(bytes.get(), wide + ".zip");
  bytes->accept();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(bytes->isVisible());
  EXPECT_TRUE(bytes->result().paths.isEmpty());

  // report.zip typed with Zipx while report.zipx exists: the question is about report.zipx.
  qvdoc::WriteFile(dir.filePath("report.zipx"), "old");
  qvdoc::WriteFile(dir.filePath("report.zip"), "other");
  // Both files exist, so a question about the typed report.zip would appear too, but with a text
  // the queued step does not expect. Cancel leaves the path empty, and Replace answers
  // report.zipx.
  for (const QString answer : {"Cancel", "Replace"}) {
    auto asks = makePanel(nullptr, {"zipx"});
    type(asks.get(), "report.zip");
    prompter.expectAlert("\u201Creport.zipx\u201D already exists. Do you want to replace it?", answer);
    asks->accept();
    EXPECT_EQ(asks->result().paths.value(0), answer == QString("Replace") ? dir.filePath("report.zipx") : QString());
  }
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(SavePanelsTest, TheFormatPopUpOffersTheArchivesOwnFormatAsItsThirdItem) {
  // Row 2 is needed only when the archive is neither Zip nor Zipx, which the first two rows cover.
  // Its title follows the archive, while its type string is the same for 7z and LHA, so that
  // string alone does not tell the two apart. "a.ZIPX" selects row 1, so case is ignored.
  const struct {
    QString name;
    bool third;
    QString title;
    int selected;
    QString type;
  } table[] = {
      {"a.7z", true, "7z", 2, "public.archive.lha"},
      {"a.zip", false, "", 0, "com.quova.zip-archive"},
      {"a.ZIPX", false, "", 1, "com.quova.zipx-archive"},
      {"a.lha", true, "LHA", 2, "public.archive.lha"},
  };
  for (const auto& c : table) {
    QXSaveAccessoryController accessory;
    accessory.configWithArchiveName(c.name);
    auto* view = qobject_cast<QListView*>(accessory.saveTypePopupButton()->view());
    // Asked of the pop-up's list view, because a QComboBox itself has no hidden state for an item.
    EXPECT_EQ(!view->isRowHidden(2), c.third) << c.name.toStdString();
    if (c.third) {
      EXPECT_EQ(accessory.saveTypePopupButton()->itemText(2), c.title);
    }
    EXPECT_EQ(accessory.saveTypePopupButton()->currentIndex(), c.selected);
    EXPECT_EQ(accessory.selectedArchiveType(), c.type);
  }
}

TEST_F(SavePanelsTest, TheSaveACopyPanelAnswersThePathWithTheFormatsExtensionAndRemembersItsFolder) {
  qvdoc::Sh(dir.path(), "echo a > a.txt && 7z a -bd x.7z a.txt >/dev/null");
  QXZipArchive doc;
  doc.readFromFile(dir.filePath("x.7z"), "", nullptr);
  ScriptedPanels panels;
  Panels::setShared(&panels);
  QDir().mkpath(dir.filePath("out"));
  // The scripted panel answers out/x.zip both times, so the difference in the paths comes from the
  // format: index 1 gives .zipx, and index 2 gives the document's own .7z.
  struct Case {
    int index;
    QString path;
    QString type;
  } cases[] = {{1, "out/x.zipx", "com.quova.zipx-archive"}, {2, "out/x.7z", "public.archive.lha"}};
  for (const Case& c : cases) {
    panels.answer({true, {dir.filePath("out/x.zip")}, dir.filePath("out")});
    auto panel = std::make_shared<QXConvertPanel>(&doc);
    int result = -1;
    panel->runModalSaveToMyMacForWindow(nullptr, [&](int r) { result = r; });
    const PanelRequest request = panels.requests().last();
    // The suggested name comes without the document's extension, since the chosen format supplies
    // one at the end.
    EXPECT_EQ(request.fileName, "x");
    EXPECT_EQ(request.allowedExtensions, QStringList{"7z"});
    EXPECT_EQ(request.title, "Save Zip File");
    auto* popup = request.accessory->findChild<QComboBox*>("saveTypePopupButton");
    popup->setCurrentIndex(c.index);
    // setCurrentIndex does not emit activated, which Qt sends when a user picks an item, so the
    // signal is sent by hand.
    emit popup->activated(c.index);
    // The answer is worked out after the run call has returned, which is why a format picked in
    // between still counts.
    ASSERT_TRUE(qvdoc::WaitFor([&] { return result >= 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(panel->archivePath(), dir.filePath(c.path));
    EXPECT_EQ(panel->saveAsArchiveType(), c.type);
  }
  EXPECT_EQ(UserDefaults::standard().urlForKey("PrefsNewFileSaveLocation").toLocalFile(), dir.filePath("out"));
  // The next run starts there; a cancelled one answers 0.
  panels.answer({false, {}, {}});
  // A new panel object, so the starting folder can only come from the stored preference and not
  // from the previous panel.
  auto again = std::make_shared<QXConvertPanel>(&doc);
  int result = -1;
  again->runModalSaveToMyMacForWindow(nullptr, [&](int r) { result = r; });
  EXPECT_EQ(panels.requests().last().directory, dir.filePath("out"));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return result >= 0; }));
  EXPECT_EQ(result, 0);
  // panels is a local, so the shared pointer has to be taken back before it goes out of scope.
  Panels::setShared(nullptr);
}

TEST_F(SavePanelsTest, Screens) {
  QXSaveAccessoryController* accessory = new QXSaveAccessoryController;
  accessory->configWithArchiveName("x.7z");
  auto panel = makePanel(accessory, {"7z"});
  type(panel.get(), "x.7z");
  panel->resize(760, 560);
  qvtest::SaveScreens(panel.get(), "save-copy-panel");
  // The first two alerts come from the functions that build them for the program; the disk-full
  // one is put together here around the error's own description.
  const struct {
    AlertRequest alert;
    const char* name;
  } alerts[] = {
      {ArchiveSavePanel::nameTooLongAlert(), "save-name-too-long-alert"},
      {QXSaveAsOperation::withoutEncryptionQuestion("x.zip", "LHA"), "save-lha-encryption-question"},
      {{QString::fromStdString(*PendingArchiveFile::diskFullError("big.zip")->localizedDescription()), {}, {}, AlertRequest::Style::Warning},
       "save-disk-full-alert"},
  };
  for (const auto& a : alerts) {
    std::unique_ptr<QDialog> box(makeAlertBox(a.alert, nullptr));
    // Shown without being run modally, so the box needs no answer and the loop can go on to the
    // next alert.
    box->show();
    QCoreApplication::processEvents();
    qvtest::SaveScreens(box.get(), a.name);
  }
}

}  // namespace
