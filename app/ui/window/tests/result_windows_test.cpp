// The add-complete summary and the test-result window: readable byte counts, the saving of an archive
// of known totals and of a stored-only archive, the encryption picture and text, the check box
// stored at once, 64-bit totals reaching the bar graph whole, when the summary follows an add, and
// copying the selection or the whole report; screens light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>

#include "core/window/tests/WindowFixture.h"
#include "testsupport/Screens.h"
#include "ui/window/QXAddCompleteController.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/QXTextBoxController.h"

using namespace quova;

namespace {

// Adds nothing to WindowTest; the tests below lean on its temporary folder (path), its archive
// loader (Load) and its scripted answers to dialogs (prompter).
class ResultWindowsTest : public qvwin::WindowTest {};

}  // namespace

// The division runs only while the value is strictly above 1024. 1024 therefore stays in bytes,
// while 1025 is divided once and rounds to 1.00 KB. 1572864 becomes 1536, still above 1024, and
// then 1.50 MB. A negative count is never above 1024, so it stays in bytes whatever its size.
TEST_F(ResultWindowsTest, ByteCountsReadAsAFloatDividedWhileAbove1024) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.00 B"},         {1024, "1024.00 B"},      {1025, "1.00 KB"},
      {1048576, "1024.00 KB"}, {1572864, "1.50 MB"},    {-5000, "-5000.00 B"},
      {int64_t(6) << 30, "6.00 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QXAddCompleteController::transformedByteCount(c.bytes), c.text) << c.bytes;
}

TEST_F(ResultWindowsTest, TheSavingOfKnownTotals) {
  QXZipArchive doc;
  // The compressed total comes first and the original second: 1000 - 600 = 400 bytes saved, which
  // is 40% of 1000.
  doc.setTotals(600, 1000);
  QXAddCompleteController window(&doc);
  EXPECT_EQ(window.savingSpaceLabel()->text(), "400.00 B (40%)");
  EXPECT_EQ(window.originalSize()->text(), "1000.00 B");
  EXPECT_EQ(window.compressedSize()->text(), "600.00 B");
  // Larger than the original: a negative saving and no per cent.
  EXPECT_EQ(QXAddCompleteController::savingText(1000, 6000), "-5000.00 B (0%)");
  // savingText takes the original size first, the reverse of setTotals. An original of 0 must give
  // 0% and not the result of a division by zero.
  EXPECT_EQ(QXAddCompleteController::savingText(0, 0), "0.00 B (0%)");
}

TEST_F(ResultWindowsTest, AStoredArchiveSavesNothing) {
  qvwin::WriteFile(path("s/a.txt"), QByteArray(5000, 'a'));
  qvwin::WriteFile(path("s/b.txt"), QByteArray(3000, 'b'));
  // With -0 zip stores the members unpacked, so both totals are the same 8000 bytes and the saving
  // is exactly zero.
  qvwin::Sh(path("s"), "zip -q -0 ../stored.zip a.txt b.txt");
  QXZipArchive doc;
  Load(doc, path("stored.zip"));
  QXAddCompleteController window(&doc);
  EXPECT_EQ(window.savingSpaceLabel()->text(), "0.00 B (0%)");
  EXPECT_EQ(window.fileCountLabel()->text(), "2");
  // The window is not shown in this test, so isVisible() would be false in any case. isVisibleTo()
  // tells whether the picture would appear along with its window.
  EXPECT_FALSE(window.encryptImage()->isVisibleTo(&window));
  EXPECT_EQ(window.messageLabel()->text(), "Your files have been added. The files will be compressed when saved.");
}

TEST_F(ResultWindowsTest, OneEncryptedMemberShowsThePictureAndTheText) {
  qvwin::WriteFile(path("s/plain.txt"), QByteArray(500, 'p'));
  qvwin::WriteFile(path("s/secret.txt"), QByteArray(500, 's'));
  // Two runs of zip are needed because -P applies to a whole run. The second adds secret.txt to
  // the same archive, leaving plain.txt unencrypted, so one encrypted member must be enough to
  // change the text.
  qvwin::Sh(path("s"), "zip -q ../mixed.zip plain.txt && zip -q -P pw ../mixed.zip secret.txt");
  QXZipArchive doc;
  Load(doc, path("mixed.zip"));
  QXAddCompleteController window(&doc);
  EXPECT_TRUE(window.encryptImage()->isVisibleTo(&window));
  EXPECT_FALSE(window.encryptImage()->pixmap().isNull());
  EXPECT_EQ(window.messageLabel()->text(),
            "Your files have been added. The files will be compressed and encrypted when saved.");
  qvtest::SaveScreens(&window, "add-complete-encrypted");
}

TEST_F(ResultWindowsTest, TheCheckBoxIsStoredBeforeTheWindowCloses) {
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  QXZipArchive doc;
  doc.setTotals(10, 20);
  QXAddCompleteController window(&doc);
  // The callback runs while the dialog is still open. From a stored true, the three clicks give
  // false, true and false, and reading the setting between them proves that it is written at the
  // click, not on accept.
  prompter.expect({"dialog", "QXAddCompleteController", "accept", [](QDialog* d) {
                     auto* w = qobject_cast<QXAddCompleteController*>(d);
                     w->notShowAgainCheckBox()->click();
                     EXPECT_FALSE(UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog"));
                     w->notShowAgainCheckBox()->click();
                     EXPECT_TRUE(UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog"));
                     w->notShowAgainCheckBox()->click();
                   }});
  window.runModal();
  // Nothing left over means that the dialog did open and the checks in the callback were really
  // made.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_FALSE(UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog"));
}

TEST_F(ResultWindowsTest, TotalsPast4GiBReachTheGraphWhole) {
  QXZipArchive doc;
  // 6 GiB is 6442450944, which does not fit in 32 bits; cut short it would read as 2 GiB. The
  // saving is 5 of 6 GiB, 83.3%, shown as 83%.
  const uint64_t six = uint64_t(6) << 30, one = uint64_t(1) << 30;
  doc.setTotals(one, six);
  QXAddCompleteController window(&doc);
  EXPECT_EQ(window.statusBar()->unzippedSize(), six);
  EXPECT_EQ(window.statusBar()->zippedSize(), one);
  EXPECT_EQ(window.savingSpaceLabel()->text(), "5.00 GB (83%)");
  window.resize(window.sizeHint());
  qvtest::SaveScreens(&window, "add-complete");
}

TEST_F(ResultWindowsTest, TheSummaryFollowsAnAddByTheSettingAndSkipsOnceWhenHidden) {
  QXZipArchive doc;
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  EXPECT_TRUE(QXAddCompleteController::shouldShowAfterAdd(&doc));
  // The flag works for one add only: the next call answers false and clears it, and the call after
  // that follows the setting again.
  doc.hideAddComplete.store(true);
  EXPECT_FALSE(QXAddCompleteController::shouldShowAfterAdd(&doc));
  EXPECT_FALSE(doc.hideAddComplete.load());
  EXPECT_TRUE(QXAddCompleteController::shouldShowAfterAdd(&doc));
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", false);
  EXPECT_FALSE(QXAddCompleteController::shouldShowAfterAdd(&doc));
  EXPECT_FALSE(QXAddCompleteController::shouldShowAfterAdd(nullptr));
}

TEST_F(ResultWindowsTest, CopyTakesTheSelectionOrTheWholeReport) {
  {
    QXTextBoxController window;
    window.setResultMsg("line one\nline two\nline three");
    // Fills the browser without a modal loop, so the buttons can be pressed directly from the
    // test.
    window.showReport();
    window.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "line one\nline two\nline three");
    QTextCursor cursor = window.msgWebView()->textCursor();
    // "line one" takes positions 0 to 7 and its line end position 8, so 5 is the start of "one"
    // and 17 the end of "line two". The selection crosses a line end, which must reach the
    // clipboard as a newline.
    cursor.setPosition(5);
    cursor.setPosition(17, QTextCursor::KeepAnchor);
    window.msgWebView()->setTextCursor(cursor);
    window.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "one\nline two");
  }
  QXTextBoxController window;
  // This message is HTML, so the copied report must come out as plain text with one line for each
  // paragraph.
  window.setTestMsg("<p>3 files tested.</p><p style=\"color:red\">Tip: test again after repairing.</p>");
  prompter.expect({"dialog", "QXTextBoxController", "accept", [](QDialog* d) {
                     auto* w = qobject_cast<QXTextBoxController*>(d);
                     EXPECT_TRUE(w->msgWebView()->toPlainText().contains("Tip: test again"));
                     w->copyButton()->click();
                     w->resize(520, 300);
                     qvtest::SaveScreens(w, "test-result");
                   }});
  window.runModal();
  EXPECT_EQ(QApplication::clipboard()->text(), "3 files tested.\nTip: test again after repairing.");
  // The red tip kept its colour in the browser.
  EXPECT_TRUE(window.msgWebView()->toHtml().contains("#ff0000"));
}
