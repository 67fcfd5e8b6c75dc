// The Get Info window of archive entries (the spinner, the icon then the preview, "Yes" or "None" for
// encryption, its own close only) and the two-line labels of the icon views (where the name breaks,
// the highlight's height, no highlight while editing, the colours of key and background windows).
// Screens, light and dark.
#include <QFontMetricsF>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTest>

#include "core/documents/EntryPreviewImages.h"
#include "core/window/tests/ControllerRig.h"
#include "platform/IconItemLabel.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/views/EntryPictures.h"
#include "ui/views/QXIconView.h"
#include "ui/views/ViewSupport.h"
#include "ui/window/QXGetInfoWindowController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;

namespace {

// One archive serves these tests: a folder, an unencrypted file that is no real picture, and an
// encrypted file, so each case only has to pick a path.
class GetInfoTest : public qvwin::WindowTest {
 protected:
  QXZipArchive doc;
  void SetUp() override {
    WindowTest::SetUp();
    qvwin::WriteFile(path("src/docs/notes.txt"), "notes");
    qvwin::WriteFile(path("src/photo.png"), "not really a picture");
    qvwin::WriteFile(path("src/secret.txt"), "hidden");
    // The second zip run adds to the archive the first one made, and its password covers only
    // secret.txt, so plain and encrypted entries sit side by side in one file.
    qvwin::Sh(path("src"), "zip -qr ../a.zip docs photo.png && zip -q -P pw ../a.zip secret.txt");
    Load(doc, path("a.zip"));
  }
  void TearDown() override {
    // Previews are stored through static calls, not on the fixture, so they are cleared here lest
    // one reach the next test and stop its spinner from starting.
    EntryPreviewImages::clearAll();
    WindowTest::TearDown();
  }
  // A missing path is reported with its name and gives null, and the test goes on; a fatal ASSERT
  // is not possible in a function that returns a value.
  EntryPtr entry(const QString& p) {
    QXZipEntry* e = doc.rootFolder()->entryForPath(p);
    EXPECT_NE(e, nullptr) << p.toStdString();
    return e ? e->shared_from_this() : nullptr;
  }
};

TEST_F(GetInfoTest, AFolderNeverSpinsAFileSpinsUntilItsPreviewWorkEnds) {
  QXGetInfoWindowController folder(entry("docs/"));
  EXPECT_FALSE(folder.isSpinning());

  QXGetInfoWindowController file(entry("photo.png"));
  file.show();
  EXPECT_TRUE(file.isSpinning());
  // Until a preview is stored, the window answers with the entry's own picture at 128 pixels.
  EXPECT_EQ(file.previewImage(), EntryPictures::picture(*file.zipEntry(), 128).toImage());
  qvtest::SaveScreens(&file, "get-info-spinning");

  // The preview shows as soon as it is stored; the spinner stops when its owner says so.
  QImage preview(256, 128, QImage::Format_ARGB32);
  preview.fill(QColor(40, 120, 200));
  // The window is already open here, so the checks that follow show that it takes up a preview
  // stored later, without being made again.
  EntryPreviewImages::setPreview(entry("photo.png"), preview, QImage());
  EXPECT_EQ(file.previewImage(), preview);
  // The 256 by 128 preview is halved to fit 128 across, giving 128 by 64; stretching it to a
  // square would fail here.
  EXPECT_EQ(file.imageWell()->pixmap().size(), QSize(128, 64));
  EXPECT_TRUE(file.isSpinning());
  file.removeProgressIndicator();
  EXPECT_FALSE(file.isSpinning());
  qvtest::SaveScreens(&file, "get-info-preview");

  // A file whose preview exists does not spin.
  QXGetInfoWindowController again(entry("photo.png"));
  // This window is made after the preview was stored, so it has nothing to wait for.
  EXPECT_FALSE(again.isSpinning());
  EXPECT_EQ(again.previewImage(), preview);
}

TEST_F(GetInfoTest, EncryptionAndTheWindowsOwnClose) {
  struct { const char* path; const char* encrypted; } table[] = {
      {"secret.txt", "Yes"}, {"photo.png", "None"}, {"docs/notes.txt", "None"}, {"docs/", "None"}};
  for (const auto& c : table) EXPECT_EQ(QXGetInfoWindowController(entry(c.path)).isEncrypted(), c.encrypted) << c.path;

  QXGetInfoWindowController info(entry("secret.txt"));
  QList<QXGetInfoWindowController*> closed;
  QObject::connect(&info, &QXGetInfoWindowController::willClose, [&](QXGetInfoWindowController* c) { closed << c; });
  info.show();
  QWidget other;
  other.show();
  // The close of another widget is passed in directly and then really happens; neither may be
  // announced as this window's own.
  info.windowWillClose(&other);
  other.close();
  EXPECT_TRUE(closed.isEmpty());
  info.close();
  // Comparing whole lists checks two things: the signal came exactly once, and it carried this
  // controller.
  EXPECT_EQ(closed, QList<QXGetInfoWindowController*>{&info});
}

// The label's layout, a table of names and states.
TEST(IconItemLabelTest, NamesBreakAtWordsOnTwoLinesAtMost) {
  QFont font;
  font.setPointSize(10);
  const QFontMetricsF m(font);
  const QRect bounds(3, 76, 108, 29);
  // Expected heights come from the font's own metrics, so the checks hold whichever font the
  // machine supplies.
  const double h = m.height();
  IconLabelState plain, selected, editing, background;
  // The editing state is selected too, so its empty highlight below can only be due to the editing
  // flag.
  selected.selected = editing.selected = background.selected = true;
  editing.editing = true;
  background.keyWindow = false;

  const IconLabelLayout one = IconItemLabel::layout("a.txt", font, bounds, selected);
  EXPECT_FALSE(one.twoLines);
  EXPECT_EQ(one.firstLine, "a.txt");
  // The highlight starts 2 below the top of the bounds (76 + 2 = 78) and is 2 shorter than the
  // line, so it still ends at 76 + h. With two lines it ends at 76 + 2h in the same way.
  EXPECT_EQ(one.highlight, QRectF(3, 78, 108, h - 2));
  EXPECT_TRUE(IconItemLabel::layout("a.txt", font, bounds, plain).highlight.isEmpty());
  EXPECT_TRUE(IconItemLabel::layout("a.txt", font, bounds, editing).highlight.isEmpty());

  const QString words = "holiday photos from the beach in the summer of last year.jpg";
  // If the name fitted on one line, the checks below would test no break at all, so the test stops
  // here.
  ASSERT_GT(m.horizontalAdvance(words), 108);
  const IconLabelLayout two = IconItemLabel::layout(words, font, bounds, selected);
  EXPECT_TRUE(two.twoLines);
  EXPECT_EQ(two.highlight, QRectF(3, 78, 108, 2 * h - 2));
  EXPECT_TRUE(words.startsWith(two.firstLine));
  EXPECT_TRUE(two.firstLine.endsWith(' ')) << two.firstLine.toStdString();  // a word boundary
  // The first line keeps its trailing space, which may hang over the edge; only the visible text
  // has to fit in 108.
  EXPECT_LE(m.horizontalAdvance(two.firstLine.trimmed()), 108);
  // The ellipsis falls inside the second line and the end of the name survives, so the extension
  // stays readable.
  EXPECT_TRUE(two.secondLine.contains(QChar(0x2026))) << two.secondLine.toStdString();
  EXPECT_TRUE(two.secondLine.endsWith("year.jpg") || two.secondLine.endsWith(".jpg")) << two.secondLine.toStdString();
  EXPECT_LE(m.horizontalAdvance(two.secondLine), 102);
  EXPECT_EQ(two.secondRect.top(), two.firstRect.top() + h);
  EXPECT_TRUE(IconItemLabel::layout(words, font, bounds, editing).highlight.isEmpty());

  // A name without spaces breaks where it must; a short remainder is not elided.
  const QString solid(int(108 / m.horizontalAdvance('x')) + 2, 'x');
  const IconLabelLayout forced = IconItemLabel::layout(solid, font, bounds, plain);
  EXPECT_TRUE(forced.twoLines);
  EXPECT_FALSE(forced.firstLine.isEmpty());
  // Joined again, the lines must give the exact name, so the forced break neither drops a letter
  // nor adds an ellipsis.
  EXPECT_EQ(forced.firstLine + forced.secondLine, solid);

  // Colours: the key window's selection, a background window's paler one.
  QPalette palette;
  EXPECT_EQ(IconItemLabel::textColor(palette, selected), palette.color(QPalette::Active, QPalette::HighlightedText));
  // A selected label in a background window uses the ordinary text colour, just like an unselected
  // one, so its highlight is what marks it.
  EXPECT_EQ(IconItemLabel::textColor(palette, background), palette.color(QPalette::Text));
  EXPECT_EQ(IconItemLabel::textColor(palette, plain), palette.color(QPalette::Text));
  EXPECT_NE(IconItemLabel::highlightColor(palette, selected), IconItemLabel::highlightColor(palette, background));
}

class IconLabelWindowTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  QXZipArchive doc;
};

TEST_F(IconLabelWindowTest, ScreensOfTheLabelsInTheArchiveWindow) {
  qvwin::WriteFile(path("src/a.txt"), "a");
  qvwin::WriteFile(path("src/holiday photos from the beach in the summer of last year.jpg"), "b");
  qvwin::WriteFile(path("src/report.pdf"), "c");
  qvwin::Sh(path("src"), "zip -q ../labels.zip *");
  Load(doc, path("labels.zip"));
  QXZipArchiveWindow window(&doc, c);
  window.resize(900, 500);
  window.show();
  QCoreApplication::processEvents();
  auto* vc = window.archiveViewController();
  vc->updateView();
  vc->switchViewType(0);
  QCoreApplication::processEvents();
  auto* icons = qobject_cast<QXIconView*>(window.contentView(0));
  ASSERT_NE(icons, nullptr);
  // The selection takes a one-line and a two-line name and leaves report.pdf out, so one screen
  // shows all three labels.
  vc->zipArchiveArrayController()->setSelectedObjects(
      {doc.rootFolder()->entryForPath("a.txt"), doc.rootFolder()->entryForPath("holiday photos from the beach in the summer of last year.jpg")});
  window.activateWindow();
  // activateWindow only asks the window system, so Qt is also told directly which window is
  // active.
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  EXPECT_TRUE(icons->isActiveWindow());
  qvtest::SaveScreens(&window, "icon-labels-key");
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  EXPECT_FALSE(icons->isActiveWindow());
  qvtest::SaveScreens(&window, "icon-labels-background");
  QApplication::setActiveWindow(&window);
  QModelIndex report;
  // The row is found by its shown name rather than by a fixed number, so the test does not depend
  // on the sort order; with no match the index stays invalid and the ASSERT below stops the test.
  for (int r = 0; r < icons->model()->rowCount(); ++r)
    if (icons->model()->index(r, 0).data().toString() == "report.pdf") report = icons->model()->index(r, 0);
  ASSERT_TRUE(report.isValid());
  icons->support().beginRename(report);
  QCoreApplication::processEvents();
  ASSERT_TRUE(icons->support().isEditing());
  qvtest::SaveScreens(&window, "icon-labels-editing");
}

}  // namespace
