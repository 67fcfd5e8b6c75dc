// The wizard's window driven offscreen: files listed once (one event each, "dnd" for drops, "picker"
// for panels), rows removed, the size line, the window growing with the list and keeping its top edge
// across pages; Continue's names, the delivery pair, the empty-name bubble for 3 s, the cloud list
// without an account; the password page's rules and the clipboard; step three's layouts, detail
// line, days limit, combine name, save folder and watermark defaults; closing with and without files;
// a whole share through the window with the rating, survey and thanks pages; screens of every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>

#include "base/analytics/tests/TallyportRecorder.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXZipArchive.h"
#include "core/picker/CloudPickerState.h"
#include "core/picker/PickerItemModel.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/MailComposer.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include <QAbstractItemView>
#include <QAccessible>
#include "testsupport/AccessibleToggles.h"
#include "testsupport/Screens.h"
#include "ui/vaultsend/QXPromptView.h"
#include "ui/vaultsend/QXVaultsendController.h"
#include "ui/vaultsend/QXVaultsendItemCellView.h"

using namespace quova;
using P = VaultsendPage;

namespace {

class WizardWindowTest : public ::testing::Test {
 protected:
  // Everything is in place before a test calls open(): the controller reads the stored defaults
  // and the cloud registry as it loads, so a test that wants a stored setting or an account writes
  // it between SetUp and open().
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    QXSingletonCloudServiceDictionary::getInstance().reset();
    // A complaint from the prompter becomes a test failure here, so a prompt that went against the
    // script is not lost inside the window's own event handling.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    Panels::setShared(&panels);
    MailComposer::setShared(&mail);
    qvtest::TallyportRecorder::install();
    // Tracking is switched on because many tests count the recorded events; without it
    // eventsNamed() would have nothing to return.
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
    root = qvpeer::folder("files");
  }
  void TearDown() override {
    // The window goes first, while the prompter, panels, mail composer and recorder it may call
    // are still installed. The pointer is a QPointer, so a window that was already destroyed reads
    // as null here and the delete does nothing.
    delete wizard.data();
    qvtest::TallyportRecorder::remove();
    MailComposer::setShared(nullptr);
    Panels::setShared(nullptr);
    Prompter::setShared(nullptr);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    UserDefaults::setStandard(nullptr);
  }

  // Shows a new wizard at a fixed position and hands back a reference that holds only as long as
  // that window lives. A second call points `wizard` at the new window without deleting the former
  // one, so tests that open twice close the first window before.
  QXVaultsendController& open(const QStringList& files = {}) {
    QXVaultsendController::Host host;
    // Every archive gets a numbered folder of its own ("new-1", "new-2"), so two shares in one
    // test can use the same archive name without meeting each other's file. The document is handed
    // out as a bare pointer and the fixture keeps none.
    host.newDocument = [this](const QString& name) {
      const QString folder = qvpeer::folder("new-" + QString::number(++made));
      auto* doc = new QXZipArchive;
      doc->createWithName(folder + "/" + name, "zip");
      doc->setFilePath(folder + "/" + name);
      return doc;
    };
    host.windowClosed = [this] { ++closed; };
    wizard = new QXVaultsendController(std::move(host), files);
    wizard->move(100, 100);
    wizard->present();
    return *wizard;
  }
  // Writes `size` bytes of 'x' below the test's folder and returns the full path. The same name
  // again gives the same path with new content, so tests that need separate entries use separate
  // names.
  QString file(const QString& name, qint64 size = 10) {
    qvpeer::write(root + "/" + name, QByteArray(size, 'x'));
    return root + "/" + name;
  }
  // Returns the data of the matching events in the order they were recorded, so a test can check
  // both how many there were and which came first.
  QStringList eventsNamed(const QString& name) const {
    QStringList out;
    for (const auto& e : qvtest::TallyportRecorder::shared().events())
      if (e.name == name) out << e.data;
    return out;
  }
  // Plays a whole drag: the enter event first, whose chosen action is kept in lastDropAction, then
  // the drop. Both are sent synchronously, so the mime data on the stack outlives their handling.
  // `actions` is what the drag source offers, copy and link unless a test narrows it.
  void drop(QXVaultsendController& w, const QStringList& paths, Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    lastDropAction = enter.dropAction();
    QDropEvent event(QPointF(50, 50), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  }

  ScriptedPrompter prompter;
  ScriptedPanels panels;
  RecordingMailComposer mail;
  // A guarded pointer: it turns null by itself when the window is destroyed, which lets a test
  // close its window without upsetting TearDown.
  QPointer<QXVaultsendController> wizard;
  QString root;
  int made = 0;
  int closed = 0;
  Qt::DropAction lastDropAction = Qt::IgnoreAction;
};

// The contrast ratio of two colours by their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  // Each channel is taken out of its gamma curve before weighting, with the straight piece near
  // black; the weights add up to 1, so white gives 1 and black 0.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 keeps
  // black from dividing by zero: white on black is 1.05 / 0.05 = 21, and a colour on itself is 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A colour with alpha laid over an opaque one.
QColor over(const QColor& top, const QColor& base) {
  // Plain source-over mixing per channel. The row's grey of 211 at alpha 128 has a weight of about
  // 0.5, so over white (255) it comes out near 233.
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + base.redF() * (1 - a)), float(top.greenF() * a + base.greenF() * (1 - a)),
                          float(top.blueF() * a + base.blueF() * (1 - a)));
}

}  // namespace

TEST_F(WizardWindowTest, FilesAreListedOnceFromDropsAndPanelsAndRowsRemove) {
  QXVaultsendController& w = open();
  qvtest::SaveScreens(&w, "vaultsend-step-one-empty");
  EXPECT_EQ(w.views().selectFilesButton->toolTip(), "Select Files");
  // One binary megabyte and half of one: together they read 1.5 MB in the size line, and 512 KB
  // once the first is removed.
  const QString a = file("a.txt", 1048576), b = file("b.jpg", 524288);
  // The same path twice in one drop, then once more in a drop of its own, must still leave one
  // entry. The second drop also offers copying alone: link is taken when it is offered, and copy
  // otherwise.
  drop(w, {a, a});
  EXPECT_EQ(lastDropAction, Qt::LinkAction);
  drop(w, {a}, Qt::CopyAction);
  EXPECT_EQ(lastDropAction, Qt::CopyAction);
  // The answer is queued before the click that asks for it. It repeats a.txt, which is listed
  // already, so b.jpg alone is appended and the order stays a, b.
  panels.answer({true, {b, a}, {}});
  w.views().selectFilesButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.items().size() == 2; }, 2000));
  EXPECT_EQ(w.items(), (QStringList{a, b}));
  // Five paths went in (a three times by drops, then b and a from the panel), yet two events are
  // expected: a path that is not added reports nothing.
  const QStringList adds = eventsNamed("feature.file-add");
  ASSERT_EQ(adds.size(), 2);
  EXPECT_TRUE(adds[0].contains("source=dnd") && adds[0].contains("type=txt") && adds[0].contains("product.app-name=Vaultsend"))
      << adds[0].toStdString();
  EXPECT_TRUE(adds[1].contains("source=picker") && adds[1].contains("type=jpg")) << adds[1].toStdString();
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].title, "Select file(s) to add");
  EXPECT_EQ(panels.requests()[0].prompt, "Add");
  EXPECT_TRUE(w.views().listContentView->isVisible());
  EXPECT_FALSE(w.views().initialView->isVisible());
  EXPECT_EQ(w.windowTitle(), "Quova Vaultsend");
  EXPECT_EQ(w.views().fileSizeLabel->text(), "Total unzipped size: 1.5 MB(2 items)");
  qvtest::SaveScreens(&w, "vaultsend-step-one-listed");
  // The row's button removes its entry.
  ASSERT_NE(w.rowView(0), nullptr);
  EXPECT_EQ(w.rowView(0)->label()->text(), "a.txt");
  EXPECT_FALSE(w.rowView(0)->indicator()->isVisible());
  // The selected row is marked a moment later: light grey and its mark; the others are not.
  w.views().fileTable->selectRow(1);
  // Read straight after the selection, before the event loop has run, so this fails if the mark is
  // ever set synchronously; the wait that follows then sees it arrive.
  EXPECT_FALSE(w.rowView(1)->isMarked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.rowView(1)->isMarked(); }, 1000));
  EXPECT_TRUE(w.rowView(1)->indicator()->isVisible());
  // The mark is drawn in its own blue.
  {
    // One pixel of the exact colour is enough. Smoothed edges are blended with the background, so
    // comparing every pixel of the mark would fail on a correct drawing.
    const QImage mark = w.rowView(1)->indicator()->grab().toImage();
    bool blue = false;
    for (int y = 0; y < mark.height() && !blue; ++y)
      for (int x = 0; x < mark.width() && !blue; ++x) blue = QColor(mark.pixel(x, y)) == QColor(1, 123, 200);
    EXPECT_TRUE(blue);
  }
  EXPECT_EQ(w.rowView(1)->background(), QColor(211, 211, 211, 128));
  EXPECT_FALSE(w.rowView(0)->isMarked());
  EXPECT_EQ(w.rowView(0)->background().alpha(), 0);
  // The selected row's name reads in both looks: at least 4.5:1 against its background.
  const QPalette before = QApplication::palette();
  // The palette is set on the application and on the window, and the events are processed before
  // the colours are read back, so the table and its row report the look under test.
  for (const QPalette& look : {qvtest::LightPalette(), qvtest::DarkPalette()}) {
    QApplication::setPalette(look);
    w.setPalette(look);
    QApplication::processEvents();
    // The row's grey is half transparent, so the contrast has to be measured against the mix of
    // that grey and the table's base colour rather than against either alone.
    const QColor under = w.views().fileTable->viewport()->palette().color(QPalette::Base);
    const QColor shown = over(w.rowView(1)->background(), under);
    EXPECT_NE(shown, under);  // still marked
    const QLabel* name = w.rowView(1)->label();
    EXPECT_GE(contrast(name->palette().color(name->foregroundRole()), shown), 4.5)
        << "on " << look.color(QPalette::Window).name().toStdString();
  }
  // The application palette outlives this test; left changed, it would colour the screens and
  // checks of the tests that run after it.
  QApplication::setPalette(before);
  w.setPalette(before);
  qvtest::SaveScreens(&w, "vaultsend-step-one-selected");
  w.views().fileTable->selectRow(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.rowView(0)->isMarked(); }, 1000));
  EXPECT_FALSE(w.rowView(1)->isMarked());
  EXPECT_FALSE(w.rowView(1)->indicator()->isVisible());
  // Removing the first row moves b.jpg up to row 0; the size line counts again and switches to the
  // singular, "1 item".
  w.rowView(0)->closeButton()->click();
  EXPECT_EQ(w.items(), QStringList{b});
  EXPECT_EQ(w.views().fileSizeLabel->text(), "Total unzipped size: 512 KB(1 item)");
}

TEST_F(WizardWindowTest, ALongListGrowsTheWindowAndPagesKeepItsTopEdge) {
  QXVaultsendController& w = open();
  const int start = w.height();
  const QPoint top = w.geometry().topLeft();
  QStringList files;
  // Six rows fit the natural height, the seventh adds 40 for its row, and twelve files bring the
  // window to 460. That last height is the one the way back from the other pages has to restore.
  for (int i = 0; i < 6; ++i) files << file(QString("f%1.txt").arg(i));
  w.addFiles(files, false);
  EXPECT_EQ(w.height(), start);
  w.addFiles({file("f6.txt")}, false);
  EXPECT_EQ(w.height(), start + 40);
  for (int i = 7; i < 12; ++i) w.addFiles({file(QString("f%1.txt").arg(i))}, false);
  EXPECT_EQ(w.height(), 460);
  EXPECT_EQ(w.geometry().topLeft(), top);
  // Another page: the top edge stays, the window takes the page's height; back restores the list's.
  w.continueBtnAction();
  // From here the heights belong to the pages and not to the list: 360 for step two, 220 for step
  // three with text files alone, 300 for the save folder page. The list's 460 must be remembered
  // meanwhile.
  EXPECT_EQ(w.height(), 360);
  w.stepTwoNext();
  EXPECT_EQ(w.pages().current(), P::StepThree);
  EXPECT_EQ(w.geometry().topLeft(), top);
  EXPECT_EQ(w.height(), 220);
  w.views().settingsButtons[P::SaveCopy]->click();
  EXPECT_EQ(w.height(), 300);
  // Three steps back, one for each page on the way: save folder to step three, to step two, to
  // step one.
  w.backBtnAction();
  w.backBtnAction();
  w.backBtnAction();
  EXPECT_EQ(w.pages().current(), P::StepOne);
  EXPECT_EQ(w.height(), 460);
  EXPECT_EQ(w.geometry().topLeft(), top);
}

TEST_F(WizardWindowTest, ContinueNamesTheArchiveAndTheDeliveryChoicesActAsPairs) {
  QXVaultsendController& w = open();
  // A single archive keeps its own name, extension included. With several files the first one
  // names the archive and its extension is replaced, so a.txt with b.zipx gives a.zip although an
  // archive is among them.
  const struct {
    QStringList files;
    const char* name;
  } cases[] = {{{file("report.zipx")}, "report.zipx"}, {{file("a.txt"), file("b.zipx")}, "a.zip"}};
  for (const auto& c : cases) {
    // finish() empties the list and the name between the cases. A name left in the field would be
    // kept by Continue, as the typed name further down shows, and the next case would read the
    // former one's.
    w.finish();
    w.addFiles(c.files, false);
    w.continueBtnAction();
    EXPECT_EQ(w.views().zipFileNameLabel->text(), c.name);
  }
  // The folder has to exist on disk before it is listed. It has no extension to replace, so ".zip"
  // is simply added to its name.
  QDir().mkpath(root + "/Photos");
  w.finish();
  w.addFiles({root + "/Photos"}, false);
  w.continueBtnAction();
  EXPECT_EQ(w.views().zipFileNameLabel->text(), "Photos.zip");
  qvtest::SaveScreens(&w, "vaultsend-step-two");
  // A typed name survives going back and Continue.
  QTest::keyClicks(w.views().zipFileNameLabel, "X");
  // The key went in at the end of the text, giving "Photos.zipX". Continue fills in a name of its
  // own for a new list, but must not overwrite one the user has edited.
  w.backBtnAction();
  w.continueBtnAction();
  EXPECT_EQ(w.views().zipFileNameLabel->text(), "Photos.zipX");

  auto& v = w.views();
  // The two delivery boxes behave like radio buttons. Clicking the chosen one would untick a plain
  // check box, so the second click on the link box checks that it is ticked again and that one way
  // of delivery stays chosen.
  v.emailLinkCheckbox->click();
  EXPECT_TRUE(v.emailLinkCheckbox->isChecked());
  EXPECT_FALSE(v.emailAttachmentCheckbox->isChecked());
  EXPECT_TRUE(v.cloudAccountNoticeView->isVisible());
  v.emailLinkCheckbox->click();
  EXPECT_TRUE(v.emailLinkCheckbox->isChecked());
  v.emailAttachmentCheckbox->click();
  EXPECT_TRUE(v.emailAttachmentCheckbox->isChecked());
  EXPECT_FALSE(v.emailLinkCheckbox->isChecked());
  EXPECT_FALSE(v.cloudAccountNoticeView->isVisible());

  // No account: Done says so; Next with a link goes to the cloud list.
  v.emailLinkCheckbox->click();
  w.stepTwoNext();
  EXPECT_EQ(w.pages().current(), P::CloudList);
  qvtest::SaveScreens(&w, "vaultsend-cloud-list");
  // The cloud boxes exclude one another as well: ticking the third takes the tick off the second.
  // The ticked service has no account, so Done shows its message and stays on this page.
  v.cloudListCheckboxes[1]->click();
  v.cloudListCheckboxes[2]->click();
  EXPECT_FALSE(v.cloudListCheckboxes[1]->isChecked());
  w.cloudAccountDone();
  EXPECT_EQ(v.cloudAccountAlertLabel->text(), "Please add an account to share.");
  EXPECT_EQ(v.emailLinkLabel->text(), "Add account");
  EXPECT_EQ(w.pages().current(), P::CloudList);
}

TEST_F(WizardWindowTest, AnEmptyNameShowsTheBubbleForThreeSeconds) {
  QXVaultsendController& w = open({file("a.txt")});
  w.continueBtnAction();
  w.views().zipFileNameLabel->clear();
  // Started before the call that shows the bubble, so the measured time cannot come out shorter
  // than the bubble's real time on screen.
  QElapsedTimer shown;
  shown.start();
  w.stepTwoNext();
  EXPECT_EQ(w.pages().current(), P::StepTwo);
  QXPromptView* bubble = w.fileNameEmptyPromptView();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->message(), "Filename cannot be empty");
  EXPECT_EQ(bubble->size(), QSize(200, 46));
  EXPECT_TRUE(bubble->isVisible());
  qvtest::SaveScreens(&w, "vaultsend-step-two-empty-name");
  // Hidden again after 3 s (a timer never fires early; a loaded machine may make it late).
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bubble->isVisible(); }, 8000));
  // 10 ms of slack below the 3000 ms, against rounding between the two clocks. The upper bound is
  // the 8 s wait above, kept wide for slow machines.
  EXPECT_GE(shown.elapsed(), 2990);
}

TEST_F(WizardWindowTest, ThePasswordIsKeptCopiedAndChosenOnItsPage) {
  QXVaultsendController& w = open({file("a.txt")});
  auto& v = w.views();
  w.continueBtnAction();
  v.encryptFileCheckbox->click();
  // Kept for the rest of the test: the encryption box, the label, the clipboard and the password
  // page are all compared with this one value.
  const QString suggested = w.selectPassword();
  EXPECT_EQ(suggested.size(), 8);
  EXPECT_EQ(v.passwordLabel->text(), "Password:********");
  EXPECT_TRUE(v.passwordCopyBtn->isVisible());
  // Four clicks are an even number, off and on twice, so the box ends ticked as it began. The
  // password must survive that; a new one at each tick would invalidate a password the user has
  // already copied.
  for (int i = 0; i < 4; ++i) v.encryptFileCheckbox->click();
  EXPECT_EQ(w.selectPassword(), suggested);
  EXPECT_TRUE(v.encryptFileCheckbox->isChecked());
  v.passwordVisibilityBtn->click();
  EXPECT_EQ(v.passwordLabel->text(), "Password:" + suggested);
  EXPECT_EQ(v.passwordVisibilityBtn->property("image").toString(), "icon_hide_password");
  // Hides the password again, which matters further down: the label is expected to be masked when
  // the page comes back with the custom password.
  v.passwordVisibilityBtn->click();
  // A known text goes in first, so the comparison after the click proves that the button wrote the
  // password and that it was not there from before.
  QApplication::clipboard()->setText("before");
  v.passwordCopyBtn->click();
  EXPECT_EQ(QApplication::clipboard()->text(), suggested);
  ASSERT_NE(w.passwordCopiedPromptView(), nullptr);
  EXPECT_EQ(w.passwordCopiedPromptView()->message(), "Copied");
  EXPECT_TRUE(w.passwordCopiedPromptView()->isVisible());
  qvtest::SaveScreens(&w, "vaultsend-step-two-copied");

  v.encryptSettingsButton->click();
  EXPECT_EQ(w.pages().current(), P::Encrypt);
  EXPECT_EQ(v.suggestPasswordLabel->text(), suggested);
  qvtest::SaveScreens(&w, "vaultsend-password");
  // The custom field is read-only until its box is ticked, so the keys typed below would have no
  // effect without this click.
  v.customPasswordCheckbox->click();
  EXPECT_FALSE(v.suggestPasswordCheckbox->isChecked());
  EXPECT_FALSE(v.customPasswordLabel->isReadOnly());
  QTest::keyClicks(v.customPasswordLabel, "Tr0ub4dor");
  // Only the first of the two fields is filled. An empty repetition is reported as an empty
  // password and not as a mismatch, and the page stays open.
  w.passwordViewBack();
  EXPECT_EQ(v.customPasswordAlertLabel->text(), "The password can not be empty.");
  EXPECT_EQ(w.pages().current(), P::Encrypt);
  // Differs from the password in the case of its last letter alone, so a comparison that ignores
  // case would let it pass.
  QTest::keyClicks(v.verificationPasswordLabel, "Tr0ub4doR");
  w.passwordViewBack();
  EXPECT_EQ(v.customPasswordAlertLabel->text(), "The passwords do not match.");
  // With the two fields still different the copy must do nothing: the clipboard keeps the
  // suggested password from before. Once they match, the same action copies the custom one.
  w.copyCustomPassword();
  EXPECT_EQ(QApplication::clipboard()->text(), suggested);
  v.verificationPasswordLabel->clear();
  QTest::keyClicks(v.verificationPasswordLabel, "Tr0ub4dor");
  v.customPasswordCopyBtn->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "Tr0ub4dor");
  // Leaving with matching fields accepts the custom password, and from then on selectPassword(),
  // the label and its copy on step two use it in place of the suggested one.
  w.passwordViewBack();
  EXPECT_EQ(w.pages().current(), P::StepTwo);
  EXPECT_EQ(w.selectPassword(), "Tr0ub4dor");
  EXPECT_EQ(v.passwordLabel->text(), "Password:********");
  v.passwordVisibilityBtn->click();
  EXPECT_EQ(v.passwordLabel->text(), "Password:Tr0ub4dor");
}

TEST_F(WizardWindowTest, StepThreeShowsTheRowsItsFilesNeed) {
  QXVaultsendController& w = open();
  // The height follows the kinds of file and not their number: one PDF and two PDFs both give 310,
  // text alone 220, a picture 440, pictures together with a PDF 490. The mixed case stays last
  // because the rest of the test works on its files.
  const struct {
    QStringList files;
    int height;
    const char* screen;
  } cases[] = {{{file("a.pdf"), file("b.pdf")}, 310, "pdfs"},
               {{file("a.pdf")}, 310, "one-pdf"},
               {{file("a.txt")}, 220, "no-pictures"},
               {{file("a.jpg")}, 440, "one-picture"},
               {{file("a.jpg"), file("b.jpeg"), file("c.pdf")}, 490, "mixed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    w.finish();
    w.addFiles(c.files, false);
    w.continueBtnAction();
    w.stepTwoNext();
    EXPECT_EQ(w.pages().current(), P::StepThree);
    EXPECT_EQ(w.height(), c.height);
    qvtest::SaveScreens(&w, QString("vaultsend-step-three-%1").arg(c.screen));
  }
  // From here the window holds a.jpg, b.jpeg and c.pdf from the last case. Both spellings of the
  // picture extension count as JPG, hence "2 JPG, 1 PDF" in the detail line.
  auto& v = w.views();
  EXPECT_TRUE(v.combinePdfEnableView->isVisible());
  v.settingsButtons[P::Watermark]->click();
  EXPECT_EQ(v.watermarkDetailLabel->text(), "Enable to watermark 2 JPG, 1 PDF files.");
  EXPECT_EQ(v.watermarkTextLabel->text(), "Confidential, do not copy");
  // The same choice has a box on step three and one on its option page, and each must follow the
  // other. A programmatic click works on a box whose page is hidden, so the test can use both
  // without changing pages.
  v.watermarkEnableCheckbox->click();
  EXPECT_TRUE(v.watermarkSettingCheckbox->isChecked());
  v.watermarkSettingCheckbox->click();
  EXPECT_FALSE(v.watermarkEnableCheckbox->isChecked());
  v.watermarkSettingCheckbox->click();
  EXPECT_TRUE(w.choices().addWatermark);
  // An assistive tool toggles a box without a click: the choice follows it too.
  for (QCheckBox* box : {v.reducePhotoEnableCheckbox, v.convertPdfSettingCheckbox}) {
    // The toggle goes through the accessibility interface, which changes the box without a mouse
    // or key press. Code that listens to clicks alone would leave the choices as they were.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  }
  EXPECT_TRUE(w.choices().reducePhoto);
  EXPECT_TRUE(v.reducePhotoSettingCheckbox->isChecked());
  EXPECT_TRUE(w.choices().convertPdf);
  EXPECT_TRUE(v.convertPdfEnableCheckbox->isChecked());
  // The choice is read from the "image" property, which holds the icon's name. An unselected
  // placement has no image at all, while an unselected direction shows a variant of its own with a
  // 0 appended: "watermark_direction_00" for the first.
  v.placementButtons[4]->click();
  EXPECT_EQ(v.placementButtons[4]->property("image").toString(), "watermark_placement_select");
  EXPECT_TRUE(v.placementButtons[0]->property("image").toString().isEmpty());
  v.directionButtons[2]->click();
  EXPECT_EQ(v.directionButtons[2]->property("image").toString(), "watermark_direction_2");
  EXPECT_EQ(v.directionButtons[0]->property("image").toString(), "watermark_direction_00");
  qvtest::SaveScreens(&w, "vaultsend-watermark");
  w.backBtnAction();
  v.settingsButtons[P::ReducePhoto]->click();
  qvtest::SaveScreens(&w, "vaultsend-reduce-photo");
  w.backBtnAction();
  v.settingsButtons[P::ConvertPdf]->click();
  qvtest::SaveScreens(&w, "vaultsend-convert-pdf");
  w.backBtnAction();

  v.settingsButtons[P::CombinePdf]->click();
  // The suggested name comes from the first listed file, a.jpg, with its extension replaced.
  EXPECT_EQ(v.combinePdfNameLabel->text(), "a.pdf");
  v.combinePdfEnableCheckbox->click();
  EXPECT_TRUE(v.deleteOriginAfterCombineCheckbox->isEnabled());
  v.combinePdfNameLabel->clear();
  // This is the page's own way out, which checks the name first: an empty one keeps the page open
  // with the message. Typing clears the message, and leaving then adds ".pdf" to "merged".
  w.combinePdfBackAction();
  EXPECT_EQ(v.combinePdfAlertLabel->text(), "File name can not be empty.");
  QTest::keyClicks(v.combinePdfNameLabel, "merged");
  EXPECT_TRUE(v.combinePdfAlertLabel->text().isEmpty());
  qvtest::SaveScreens(&w, "vaultsend-combine-pdf");
  w.combinePdfBackAction();
  EXPECT_EQ(v.combinePdfNameLabel->text(), "merged.pdf");
  EXPECT_EQ(w.pages().current(), P::StepThree);

  v.autoDeleteEnableCheckbox->click();
  v.settingsButtons[P::AutoDelete]->click();
  v.expireDateTextField->clear();
  // Typed key by key, so the limit has to act while the text changes: 2000 is over the maximum and
  // becomes 1825. The row on step three and the date both use the limited number.
  QTest::keyClicks(v.expireDateTextField, "2000");
  EXPECT_EQ(v.expireDateTextField->text(), "1825");
  EXPECT_EQ(v.autoDeleteEnableCheckbox->text(), "Delete file from the cloud in 1825 day(s)");
  // The file expires at 23:59 of the last day and not at the hour of sharing, so the user gets the
  // whole of that day.
  EXPECT_EQ(w.expireDate(), QDateTime(QDate::currentDate(), QTime(23, 59, 0)).addDays(1825));
  qvtest::SaveScreens(&w, "vaultsend-auto-delete");
}

TEST_F(WizardWindowTest, TheCombineNameTheSaveFolderAndTheWatermarkDefaults) {
  // Stored before the window opens, because the option page is filled at load. Each value differs
  // from what an untouched page would be likely to show, so a setting that was not read stands
  // out.
  QVariantMap mark{{"WatermarkPlacementKey", 5}, {"WatermarkDirectionKey", 1}, {"WatermarkTransparencyKey", 0.25},
                   {"WatermarkTextKey", "Draft"}, {"WatermarkDateStampKey", true}, {"WatermarkTimeStampKey", false}};
  UserDefaults::standard().setObject("WatermarkSettingsKey", mark);
  UserDefaults::standard().setObject("VaultsendLastSaveLocalPath", root);
  {
    QXVaultsendController& w = open({file("report.pdf"), file("b.jpg")});
    auto& v = w.views();
    EXPECT_EQ(v.watermarkTextLabel->text(), "Draft");
    // The slider runs opposite to the stored value: 0.25 is shown as 100 - 25 = 75, and moving the
    // slider to 40 stores 1 - 0.40 = 0.6.
    EXPECT_EQ(v.transparencySlider->value(), 75);
    EXPECT_TRUE(v.dateStampCheckbox->isChecked());
    EXPECT_FALSE(v.timeStampCheckbox->isChecked());
    EXPECT_EQ(w.choices().placement, 5);
    EXPECT_EQ(w.choices().direction, 1);
    v.transparencySlider->setValue(40);
    EXPECT_DOUBLE_EQ(w.choices().transparency, 0.6);
    w.continueBtnAction();
    w.stepTwoNext();
    v.settingsButtons[P::CombinePdf]->click();
    // report.pdf is itself in the list, so a combined file of that name would meet it; a number is
    // put before the extension instead.
    EXPECT_EQ(v.combinePdfNameLabel->text(), "report(2).pdf");
    w.backBtnAction();
    v.settingsButtons[P::SaveCopy]->click();
    EXPECT_EQ(v.saveCopyPathLabel->text(), root);
    // The remembered folder is used once: it is removed from the defaults when it is taken. The
    // window opened below therefore finds none and falls back to the user's documents folder.
    EXPECT_FALSE(UserDefaults::standard().contains("VaultsendLastSaveLocalPath"));
    qvtest::SaveScreens(&w, "vaultsend-save-copy");
    prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "OK");
    w.close();
  }
  // A capital extension is recognised too: photo.JPG gives photo.pdf and not photo.JPG.pdf. No
  // listed file has that name, so no number is added.
  QXVaultsendController& next = open({file("photo.JPG")});
  next.continueBtnAction();
  next.stepTwoNext();
  next.views().settingsButtons[P::CombinePdf]->click();
  EXPECT_EQ(next.views().combinePdfNameLabel->text(), "photo.pdf");
  next.backBtnAction();
  next.views().settingsButtons[P::SaveCopy]->click();
  EXPECT_EQ(next.saveCopyPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST_F(WizardWindowTest, ClosingAsksOnlyWithFilesListed) {
  {
    // No alert is scripted for this window, so a question on closing an empty wizard would be
    // reported through the prompter's failure handler.
    QXVaultsendController& w = open();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed, 1);
  }
  QXVaultsendController& w = open({file("a.txt")});
  // Cancel must leave the window open and must not tell the host: `closed` keeps the 1 from the
  // first window until the second answer lets this one go.
  prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "Cancel");
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(closed, 1);
  prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "OK");
  EXPECT_TRUE(w.close());
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(WizardWindowTest, AShareThroughTheWindowEndsOnItsPagesAndTheRatingLeadsToTheSurvey) {
  if (!qvpeer::have("unzip")) GTEST_SKIP() << "unzip is not installed";
  QXVaultsendController& w = open({file("a.txt", 40000)});
  auto& v = w.views();
  w.continueBtnAction();
  w.stepTwoNext();
  v.shareButton->click();
  // The very first run rates.
  EXPECT_EQ(w.pages().current(), P::Rate);
  // The share button is off for as long as the run lasts, so a second click cannot start another
  // one over the same files.
  EXPECT_FALSE(v.shareButton->isEnabled());
  EXPECT_EQ(v.rateFinishBtn->text(), "Skip");
  // The button on the rating page becomes usable when the run has ended, which makes it the signal
  // to wait for before reading the mail count and the result line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.rateFinishBtn->isEnabled(); }, 30000));
  ASSERT_EQ(mail.count(), 1);
  EXPECT_TRUE(v.ratePageProgressLabel->text().startsWith("Shared size: ")) << v.ratePageProgressLabel->text().toStdString();
  EXPECT_TRUE(v.ratePageProgressLabel->text().endsWith("%reduction)"));
  EXPECT_FALSE(v.ratePageProgressBar->isVisible());
  // The buttons count from 0 and the ratings from 1: the second button is two stars. The stars up
  // to the one clicked are filled, the later ones stay empty, and "Skip" becomes "Done".
  v.starButtons[1]->click();
  EXPECT_EQ(w.lastRateStar(), 2);
  EXPECT_EQ(v.starButtons[1]->property("image").toString(), "icon_vaultsend_star_select");
  EXPECT_EQ(v.starButtons[2]->property("image").toString(), "icon_vaultsend_star");
  EXPECT_EQ(v.rateFinishBtn->text(), "Done");
  qvtest::SaveScreens(&w, "vaultsend-rate");
  v.rateFinishBtn->click();
  EXPECT_EQ(w.pages().current(), P::Survey);
  EXPECT_FALSE(v.surveySubmitBtn->isEnabled());
  // "Other" is the fourth answer and asks for words: ticking it opens the text field, and Submit
  // stays off until something is typed there.
  v.surveyButtons[3]->click();
  EXPECT_FALSE(v.surveySubmitBtn->isEnabled());
  EXPECT_TRUE(v.surveyOtherDetailView->isVisible());
  QTest::keyClicks(v.surveyOtherTextView, "More clouds");
  EXPECT_TRUE(v.surveySubmitBtn->isEnabled());
  qvtest::SaveScreens(&w, "vaultsend-survey");
  v.surveySubmitBtn->click();
  EXPECT_EQ(w.pages().current(), P::Thanks);
  qvtest::SaveScreens(&w, "vaultsend-thanks");
  const QStringList feedback = eventsNamed("feature.feedback");
  ASSERT_EQ(feedback.size(), 1);
  EXPECT_TRUE(feedback[0].contains("feedback.answer=comment") && feedback[0].contains("feedback.comment=More clouds") &&
              feedback[0].contains("feedback.policyclick=no"))
      << feedback[0].toStdString();
  // The thanks page leaves by itself, without a click. The list and the archive name must be empty
  // by then, so that the next share starts from nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().current() == P::StepOne; }, 4000));
  EXPECT_TRUE(w.items().isEmpty());
  EXPECT_TRUE(v.zipFileNameLabel->text().isEmpty());
  const QStringList rating = eventsNamed("application.rating");
  ASSERT_EQ(rating.size(), 1);
  EXPECT_TRUE(rating[0].contains("review-stars=2")) << rating[0].toStdString();
  EXPECT_EQ(UserDefaults::standard().integerForKey("VaultsendUseCount"), 1);

  // The next run waits on the plain page; a failure shows there.
  w.addFiles({file("b.txt")}, false);
  // A run so soon after the first does not ask for a rating, so it ends on the plain page. The
  // mail outcome and the expected alert are set before the click, since the run reaches the mail
  // step on its own.
  w.continueBtnAction();
  w.stepTwoNext();
  mail.setOutcome(MailOutcome::Failed);
  prompter.expectAlert("Not able to compose Email", "OK");
  v.shareButton->click();
  EXPECT_EQ(w.pages().current(), P::Finish);
  EXPECT_EQ(v.waitPageProgressLabel->text(), "Zipping and Sharing file...");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.waitFinishBtn->isEnabled(); }, 30000));
  EXPECT_EQ(v.finishLabel->text(), "Something went wrong.");
  EXPECT_TRUE(v.waitPageProgressLabel->text().startsWith("Failed to share."));
  EXPECT_EQ(v.finishImageView->property("image").toString(), "icon_vaultsend_fail");
  qvtest::SaveScreens(&w, "vaultsend-failed");
  v.waitFinishBtn->click();
  EXPECT_EQ(w.pages().current(), P::StepOne);
  // Still the one event from the first run: a run that ends on the plain page reports no rating,
  // not even a skipped one.
  EXPECT_EQ(eventsNamed("application.rating").size(), 1);
}

TEST_F(WizardWindowTest, TheSuccessPageNamesAStepThatFailedAndTheFilesItLeft) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(root + "/one.jpg"));
  // A listed folder takes the combined PDF's name ("one.pdf"): the combine cannot write it.
  qvpeer::write(root + "/one.pdf/inside.txt", "in");
  // The folder one.pdf is listed but is no PDF file, so the picture is the only thing to combine,
  // and the name it suggests is the one the folder already takes.
  QXVaultsendController& w = open({root + "/one.jpg", root + "/one.pdf"});
  auto& v = w.views();
  w.continueBtnAction();
  w.stepTwoNext();
  v.settingsButtons[P::CombinePdf]->click();
  EXPECT_EQ(v.combinePdfNameLabel->text(), "one.pdf");
  v.combinePdfSettingCheckbox->click();
  w.combinePdfBackAction();
  ASSERT_TRUE(w.choices().combinePdf);
  v.shareButton->click();
  // Whether this run lands on the rating page depends on the use count and time, so the test reads
  // the label and button of whichever page is showing and holds for both.
  QLabel* label = w.pages().current() == P::Rate ? v.ratePageProgressLabel : v.waitPageProgressLabel;
  QPushButton* finish = w.pages().current() == P::Rate ? v.rateFinishBtn : v.waitFinishBtn;
  ASSERT_TRUE(QTest::qWaitFor([&] { return finish->isEnabled(); }, 30000));
  // A failed option step does not stop the share: the mail still goes out once, with the untouched
  // picture. The result has the usual size on its first line and the failure, with the files left
  // alone, on its second.
  ASSERT_EQ(mail.count(), 1);
  const QStringList lines = label->text().split('\n');
  ASSERT_EQ(lines.size(), 2) << label->text().toStdString();
  EXPECT_TRUE(lines[0].startsWith("Shared size: ")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("Combine into one PDF failed: ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("Left as they were: one.jpg.")) << lines[1].toStdString();
  qvtest::SaveScreens(&w, "vaultsend-step-failed");
}

TEST_F(WizardWindowTest, FourStarsGoStraightBackAndClosingAnUnratedPageSkips) {
  QXVaultsendController& w = open({file("a.txt", 2000)});
  auto& v = w.views();
  w.continueBtnAction();
  w.stepTwoNext();
  v.shareButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.rateFinishBtn->isEnabled(); }, 30000));
  // The fourth button is four stars. A rating that high skips the survey and returns to step one,
  // where the two stars of the earlier test led to it.
  v.starButtons[3]->click();
  v.rateFinishBtn->click();
  EXPECT_EQ(w.pages().current(), P::StepOne);
  ASSERT_EQ(eventsNamed("application.rating").size(), 1);
  EXPECT_TRUE(eventsNamed("application.rating")[0].contains("review-stars=4"));

  // Sets the last use far into the past, so the next run asks for a rating again; otherwise it
  // would end on the plain page and there would be nothing to skip.
  UserDefaults::standard().setObject("VaultsendLastUseTime", 0.0);
  w.addFiles({file("b.txt")}, false);
  w.continueBtnAction();
  w.stepTwoNext();
  v.shareButton->click();
  ASSERT_EQ(w.pages().current(), P::Rate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.rateFinishBtn->isEnabled(); }, 30000));
  // The files are still listed while the rating page shows, so closing asks its usual question.
  // Confirming it without a star counts as "skip", and that event must be sent before the window
  // is gone.
  prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "OK");
  EXPECT_TRUE(w.close());
  const QStringList rating = eventsNamed("application.rating");
  ASSERT_EQ(rating.size(), 2);
  EXPECT_TRUE(rating[1].contains("review-stars=skip")) << rating[1].toStdString();
}

TEST_F(WizardWindowTest, ClosingDuringARunCancelsItAndTheMainThreadNeverStalls) {
  QStringList photos;
  // Pictures of six megapixels give the steps enough work that running them on the main thread
  // would show up as a long gap between ticks.
  for (int i = 0; i < 3; ++i) {
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(QColor(30 * i, 90, 160));
    photos << root + QString("/p%1.jpg").arg(i);
    ASSERT_TRUE(image.save(photos.last(), "JPEG", 85));
  }
  // The checksums are compared at the very end: reducing and watermarking must work on copies and
  // leave the user's own photos byte for byte as they were.
  QMap<QString, QByteArray> before;
  for (const QString& p : photos) before[p] = QCryptographicHash::hash(qvpeer::bytes(p), QCryptographicHash::Sha256);
  {
    QXVaultsendController& w = open(photos);
    w.continueBtnAction();
    w.stepTwoNext();
    w.views().reducePhotoEnableCheckbox->click();
    w.views().watermarkEnableCheckbox->click();
    // The steps run off the main thread: a 10 ms timer keeps ticking meanwhile.
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    // Keeps the longest pause between two ticks. Counting starts at 0 with the clock, so a stall
    // directly after the click on Share is measured too, although no tick came before it.
    QObject::connect(&tick, &QTimer::timeout, [&] {
      worst = std::max(worst, clock.elapsed() - last);
      last = clock.elapsed();
    });
    clock.start();
    tick.start(10);
    w.views().shareButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.views().rateFinishBtn->isEnabled(); }, 60000));
    tick.stop();
    EXPECT_EQ(mail.count(), 1);
    // ASan builds run slower; the gap stays well below the whole run's length.
    EXPECT_LT(worst, 250) << worst;
    // Back to an empty step one without closing: the block below uses the same window again
    // through `wizard`.
    w.finish();
  }
  QXVaultsendController& w = *wizard;
  w.addFiles(photos, false);
  w.continueBtnAction();
  w.stepTwoNext();
  w.views().shareButton->click();
  prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "OK");
  EXPECT_TRUE(w.close());
  // The run goes on after the window closed and mails once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mail.count() >= 1; }, 60000));
  EXPECT_EQ(mail.count(), 1);
  for (const QString& p : photos) EXPECT_EQ(QCryptographicHash::hash(qvpeer::bytes(p), QCryptographicHash::Sha256), before[p]);
}

TEST_F(WizardWindowTest, AScriptsFilesAreListedAtLoadAndTheAddMenuNamesTheClouds) {
  QXVaultsendController& w = open({file("m.txt"), file("n.txt")});
  EXPECT_EQ(w.items().size(), 2);
  EXPECT_EQ(eventsNamed("feature.file-add").size(), 2);
  // Writes a menu as a list of its texts with "*" after each checked item, so one comparison
  // covers order, titles and marks.
  const auto titles = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text() + (a->isChecked() ? "*" : "");
    return out;
  };
  // Closed, both menus start with their title item "+", selected.
  const QStringList items{"Local Files...", "iCloud Drive...", "Linkora...", "Dropbox...", "Google Drive...", "OneDrive..."};
  for (QMenu* menu : {w.addMenu(), w.listAddMenu()}) EXPECT_EQ(titles(menu), (QStringList{"+*"} + items));
  // Opening takes the title away and clears the marks; the item chosen is marked; closing puts "+" back
  // on top, selected, once the choice has run.
  w.addMenu()->actions()[3]->setChecked(true);
  // The mark set on the Linkora item just above is there to be cleared: it must be gone from the
  // list once the menu has opened.
  w.menuWillOpen(w.addMenu());
  EXPECT_EQ(titles(w.addMenu()), items);
  // With the title item gone the local files are item 0 and iCloud Drive is item 1, which is
  // listed but cannot be chosen.
  EXPECT_FALSE(w.addMenu()->actions()[1]->isEnabled());
  panels.answer({false, {}, {}});
  w.addMenu()->actions()[0]->trigger();
  EXPECT_EQ(titles(w.addMenu())[0], "Local Files...*");
  // The title item does not come back in the call itself but at the next turn of the event loop.
  // Putting it back at once would change the menu's items before the chosen action has run.
  w.menuDidClose(w.addMenu());
  EXPECT_EQ(titles(w.addMenu())[0], "Local Files...*");
  QCoreApplication::processEvents();
  EXPECT_EQ(titles(w.addMenu()), (QStringList{"+*", "Local Files...*"} + items.mid(1)));
  w.menuWillOpen(w.addMenu());
  EXPECT_EQ(titles(w.addMenu()), items);
  w.menuDidClose(w.addMenu());
  QCoreApplication::processEvents();
  // Closed twice in a row the menu still gets a single title item, so putting it back has to check
  // whether it is there already.
  w.menuDidClose(w.addMenu());
  QCoreApplication::processEvents();
  EXPECT_EQ(titles(w.addMenu()), (QStringList{"+*"} + items));
  // Shown through its button, the menu lists no title item.
  QStringList shown;
  // showMenu() does not return until the menu closes, so the reading and the closing are queued
  // beforehand and run inside the menu's own event loop. Without the close the test would hang
  // here.
  QTimer::singleShot(0, w.listAddMenu(), [&] {
    shown = titles(w.listAddMenu());
    w.listAddMenu()->close();
  });
  w.views().listAddFromPopUp->showMenu();
  EXPECT_EQ(shown, items);
  // The parent item of an account submenu does nothing.
  w.addItemsFromCloud("Google Drive", QString());
  EXPECT_EQ(w.items().size(), 2);
  EXPECT_EQ(w.picker("Google Drive")->isShowing(), false);
}

TEST_F(WizardWindowTest, CloudPicksAreDownloadedOneAtATimeAndListed) {
  const QString cloud = qvpeer::folder("cloud");
  qvpeer::write(cloud + "/b.txt", "bee");
  qvpeer::write(cloud + "/c.pdf", "pdf");
  qvpeer::write(cloud + "/photos/e.jpg", "jpeg");
  qvpeer::write(cloud + "/other.txt", "not picked");
  auto account = qvcloud::LocalAccount(cloud);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  // The account is registered under its identifier, which is how the add menu asks for it, and as
  // the Dropbox service itself.
  registry.multicloudServiceDictionary().insert("acct1", account);
  registry.setCloudService("Dropbox", account);
  QXVaultsendController& w = open();
  // Each item's progress window stands where the last one was when its download ended: the user moves
  // the first and the second.
  QList<QPoint> shownAt;
  // Guarded pointers, because a progress window may be destroyed after its download; at the end
  // each one must be either gone or hidden.
  QList<QPointer<QWidget>> windows;
  QObject::connect(&w, &QXVaultsendController::downloadProgressWindowShown, &w, [&](QWidget* window) {
    // The position is noted before the window is moved, so shownAt[1] is where the second window
    // appeared: at the first one's last place, (321, 123). The third is expected at (333, 144) in
    // the same way.
    shownAt << window->pos();
    windows << window;
    if (windows.size() == 1) window->move(321, 123);
    if (windows.size() == 2) window->move(333, 144);
  });
  // The handler plays the user inside the picker dialog: it waits for the root folder to be
  // listed, selects two files and a folder, and confirms. other.txt stays unselected and must not
  // turn up in the list.
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                     d->show();
                     QXPickerWindowController* p = w.picker("Dropbox");
                     ASSERT_TRUE(QTest::qWaitFor([&] { return p->state().model()->isRootListed(); }, 20000));
                     QCoreApplication::processEvents();
                     QAbstractItemView* v = p->currentView();
                     auto* m = p->state().model();
                     // A selection the picker made by itself would add to the three rows, so it is
                     // cleared first; the rows are then added one by one.
                     v->selectionModel()->clearSelection();
                     for (int r = 0; r < m->rowCount(); ++r)
                       if (QStringList{"b.txt", "c.pdf", "photos"}.contains(m->index(r, 0).data().toString()))
                         v->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                     QCoreApplication::processEvents();
                     p->addFilesToJob();
                   }});
  w.addItemsFromCloud("Dropbox", "acct1");
  // The folder counts as one entry although it brings a file along, so three picks give three
  // rows, three progress windows and three events.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.items().size() == 3; }, 30000)) << w.items().join(", ").toStdString();
  EXPECT_EQ(prompter.remaining(), 0u);
  const QString folder = w.downloadTempPath();
  EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("qvVS."));
  EXPECT_EQ(w.items(), (QStringList{folder + "/b.txt", folder + "/c.pdf", folder + "/photos"}));
  EXPECT_EQ(qvpeer::bytes(folder + "/photos/e.jpg"), "jpeg");
  EXPECT_EQ(w.downloadProgressWindow(), nullptr);
  ASSERT_EQ(shownAt.size(), 3);
  EXPECT_EQ(shownAt[1], QPoint(321, 123));
  EXPECT_EQ(shownAt[2], QPoint(333, 144));
  for (const QPointer<QWidget>& window : windows) EXPECT_TRUE(!window || !window->isVisible());
  EXPECT_EQ(eventsNamed("feature.file-add").size(), 3);
  EXPECT_EQ(qvpeer::bytes(cloud + "/b.txt"), "bee");
}

TEST_F(WizardWindowTest, APickWithANameOverTwoHundredFiftyFiveBytesAddsNothing) {
  QXVaultsendController& w = open({file("kept.txt")});
  const QString fine = file("fine.txt");
  // 128 characters of two bytes each: counted in bytes, not characters.
  for (const QString& name : {QString(300, 'n'), QString(128, QChar(0xE9))}) {
    PickerItemRef good = PickerItemRef::initWithLocalPath(fine, false);
    // Both items point at the same valid local file and differ in the name alone, so nothing but
    // the length can be the reason for the refusal.
    PickerItemRef longName = PickerItemRef::initWithLocalPath(fine, false);
    longName.setName(name);
    prompter.expectAlert(QString("The name \u201C%1\u201D is too long.").arg(name), "OK");
    // One name that is too long refuses the whole pick: the good item is not added either. The
    // second name has 128 characters but 256 bytes in UTF-8, one over the limit of 255.
    w.downloadPicked({good, longName}, "Dropbox");
    EXPECT_EQ(prompter.remaining(), 0u);
    // The check runs before any work begins, so there is no temporary folder and no progress
    // window. The short wait that follows would catch an entry arriving late.
    EXPECT_TRUE(w.downloadTempPath().isEmpty());
    EXPECT_EQ(w.downloadProgressWindow(), nullptr);
    QTest::qWait(50);
    EXPECT_EQ(w.items(), QStringList{root + "/kept.txt"});
  }
}

TEST_F(WizardWindowTest, AccountsInTheAddMenuTheCloudPagesAndTheLastUsedAccount) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  QVariantMap ids, emails;
  // Registers a service and notes its identifier and e-mail in the two local maps. The wizard
  // reads those from the defaults, so the maps have to be stored again after every round of
  // additions.
  auto add = [&](const QString& cloud, const QString& id, const QString& email) {
    auto service = qvcloud::LocalAccount(qvpeer::folder("acct-" + id), cloud == "Dropbox" ? "Dropbox" : cloud == "OneDrive" ? "OneDrive" : "GoogleDrive");
    registry.multicloudServiceDictionary().insert(id, service);
    ids[cloud] = ids.value(cloud).toStringList() << id;
    emails[id] = email;
  };
  add("Dropbox", "d1", "one@example.com");
  add("Dropbox", "d2", "two@example.com");
  add("Dropbox", "d3", "three@example.com");
  add("Google Drive", "g1", "gee@example.com");
  UserDefaults::standard().setObject("MultiCloudIdentifiers", ids);
  UserDefaults::standard().setObject("CloudEmails", emails);
  // The last used account is given by service name and identifier, here the second of three, so
  // that preselecting simply the first account would be noticed.
  UserDefaults::standard().setObject("VaultsendUseCloudName", "Dropbox");
  UserDefaults::standard().setObject("VaultsendLastUseCloudIdentifier", "d2");

  QXVaultsendController& w = open({file("a.txt")});
  auto& v = w.views();
  // Three Dropbox accounts: a submenu of their e-mails; one Google Drive account, no account of OneDrive: items.
  w.menuWillOpen(w.addMenu());
  // Looked up by text, since the position of an item depends on what the menu holds at that
  // moment. The actions are asked for again after each opening, because the menu's items may be
  // new ones.
  QMap<QString, QAction*> items;
  for (QAction* a : w.addMenu()->actions()) items[a->text()] = a;
  ASSERT_TRUE(items.contains("Dropbox..."));
  ASSERT_NE(items["Dropbox..."]->menu(), nullptr);
  // An item with a submenu carries no identifier, as the choice is made below it. A service with
  // one account carries that account's identifier directly, and one without any carries a name to
  // sign in under.
  EXPECT_EQ(items["Dropbox..."]->data().toString(), "");
  QStringList subs;
  for (QAction* a : items["Dropbox..."]->menu()->actions()) subs << a->text() + "=" + a->data().toString();
  EXPECT_EQ(subs, (QStringList{"one@example.com=d1", "two@example.com=d2", "three@example.com=d3"}));
  ASSERT_TRUE(items.contains("Google Drive..."));
  EXPECT_EQ(items["Google Drive..."]->menu(), nullptr);
  EXPECT_EQ(items["Google Drive..."]->data().toString(), "g1");
  ASSERT_TRUE(items.contains("OneDrive..."));
  EXPECT_EQ(items["OneDrive..."]->menu(), nullptr);
  EXPECT_TRUE(items["OneDrive..."]->data().toString().startsWith("Quova OneDrive Auth"));

  // The last used account is preselected.
  EXPECT_EQ(v.emailLinkLabel->text(), "Dropbox(two@example.com)");
  EXPECT_TRUE(v.cloudListCheckboxes[1]->isChecked());
  EXPECT_EQ(v.accountLabels[1]->text(), "two@example.com");

  w.continueBtnAction();
  v.emailLinkCheckbox->click();
  w.addCloudAccount();
  EXPECT_EQ(w.pages().current(), P::CloudList);
  EXPECT_EQ(v.accountLabels[2]->text(), "gee@example.com");
  // The first account page marks the last used account, once; three accounts hide "Add account".
  v.detailButtons[0]->click();
  // Linkora has no account page, so the detail buttons start at Dropbox: detailButtons[0] belongs
  // to cloudListCheckboxes[1] and accountLabels[1].
  EXPECT_EQ(w.pages().current(), P::CloudDetail);
  EXPECT_EQ(v.cloudAccountTitleLabel->text(), "Dropbox");
  EXPECT_TRUE(v.accountCheckboxes[1]->isChecked());
  EXPECT_FALSE(v.accountCheckboxes[0]->isChecked());
  EXPECT_FALSE(v.addAccountButton->isVisible());
  qvtest::SaveScreens(&w, "vaultsend-cloud-accounts");
  // A choice on the account page shows at once in the cloud list's label, but step two keeps its
  // text until Done.
  v.accountCheckboxes[2]->click();
  EXPECT_FALSE(v.accountCheckboxes[1]->isChecked());
  EXPECT_EQ(v.accountLabels[1]->text(), "three@example.com");
  w.backBtnAction();
  v.detailButtons[0]->click();
  // The last used account is marked on the first visit only; afterwards the user's own choice must
  // stand, or going back and forth would quietly undo it.
  EXPECT_TRUE(v.accountCheckboxes[2]->isChecked());
  EXPECT_FALSE(v.accountCheckboxes[1]->isChecked());
  w.backBtnAction();
  // Done takes the ticked service's chosen account and goes back to step two.
  w.cloudAccountDone();
  EXPECT_EQ(w.pages().current(), P::StepTwo);
  EXPECT_EQ(v.emailLinkLabel->text(), "Dropbox(three@example.com)");
  EXPECT_TRUE(v.emailLinkCheckbox->isChecked());
  EXPECT_EQ(w.choices().accountIdentifier, "d3");
  // Done with nothing ticked keeps the service.
  w.addCloudAccount();
  // The boxes are cleared by code, a state that clicking cannot reach because the chosen box stays
  // ticked. Done then keeps the service it had before.
  for (QCheckBox* b : v.cloudListCheckboxes) b->setChecked(false);
  w.cloudAccountDone();
  EXPECT_EQ(w.choices().cloudName, "Dropbox");
  EXPECT_EQ(w.pages().current(), P::StepTwo);

  // Signing out the chosen account: "Add account", and Next opens the cloud list.
  w.addCloudAccount();
  v.detailButtons[0]->click();
  // Index 2 is the third account, d3, the one in use. Signing it out has to clear it in every
  // place that names it: step two's label, the cloud list's label and the service's tick.
  w.signOutAccountAction(2);
  EXPECT_EQ(v.emailLinkLabel->text(), "Add account");
  EXPECT_EQ(v.accountLabels[1]->text(), "Add account");
  EXPECT_FALSE(v.cloudListCheckboxes[1]->isChecked());
  w.backBtnAction();
  w.backBtnAction();
  EXPECT_EQ(w.pages().current(), P::StepTwo);
  w.stepTwoNext();
  EXPECT_EQ(w.pages().current(), P::CloudList);
  // A second Google Drive account turns its item into a sub-menu at the next opening; the parent does
  // nothing when chosen.
  add("Google Drive", "g2", "gee2@example.com");
  // The new account is in the local maps only until it is stored here. The menu is then closed and
  // opened again, as it looks at the accounts when it opens.
  UserDefaults::standard().setObject("MultiCloudIdentifiers", ids);
  UserDefaults::standard().setObject("CloudEmails", emails);
  w.menuDidClose(w.addMenu());
  QCoreApplication::processEvents();
  w.menuWillOpen(w.addMenu());
  items.clear();
  for (QAction* a : w.addMenu()->actions()) items[a->text()] = a;
  ASSERT_NE(items["Google Drive..."]->menu(), nullptr);
  EXPECT_EQ(items["Google Drive..."]->menu()->actions().size(), 2);
  items["Google Drive..."]->trigger();
  EXPECT_FALSE(w.picker("Google Drive")->isShowing());
  w.menuDidClose(w.addMenu());
  QCoreApplication::processEvents();
}

TEST_F(WizardWindowTest, TheLastUsedLinkoraAccountIsShownWithItsEmail) {
  auto linkora = qvcloud::LocalAccount(qvpeer::folder("linkora"), "Linkora");
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Linkora", linkora);
  UserDefaults::standard().setObject("VaultsendUseCloudName", "Linkora");
  QXVaultsendController& w = open({file("a.txt")});
  auto& v = w.views();
  // The e-mail is fetched in the background after the window has opened, so the label changes some
  // time later and has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.emailLinkLabel->text() != "Add account"; }, 5000));
  EXPECT_TRUE(v.emailLinkLabel->text().startsWith("Linkora(")) << v.emailLinkLabel->text().toStdString();
  EXPECT_TRUE(v.cloudListCheckboxes[0]->isChecked());
  w.continueBtnAction();
  v.emailLinkCheckbox->click();
  w.stepTwoNext();
  // Signed in: Next goes on to step three with the link ticked, the expiry row shown.
  EXPECT_EQ(w.pages().current(), P::StepThree);
  EXPECT_TRUE(v.autoDeleteEnableView->isVisible());
  EXPECT_EQ(w.choices().cloudName, "Linkora");
  // Linkora is held as a single service and not as one of several accounts, so the cloud name
  // alone says where the upload goes and the identifier stays empty.
  EXPECT_TRUE(w.choices().accountIdentifier.isEmpty());
}

TEST_F(WizardWindowTest, ALinkWithAnExpirySchedulesTheUploadedFileAtTheDaysEnd) {
  const QString linkoraFolder = qvpeer::folder("linkora");
  auto linkora = qvcloud::LocalAccount(linkoraFolder, "Linkora");
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Linkora", linkora);
  UserDefaults::standard().setObject("VaultsendUseCloudName", "Linkora");
  QXVaultsendController& w = open({file("report.txt", 3000)});
  auto& v = w.views();
  // Next opens step three only when an account is known; going on before the account has loaded
  // would lead to the cloud list instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.emailLinkLabel->text() != "Add account"; }, 5000));
  w.continueBtnAction();
  v.emailLinkCheckbox->click();
  w.stepTwoNext();
  ASSERT_EQ(w.pages().current(), P::StepThree);
  v.autoDeleteEnableCheckbox->click();
  v.settingsButtons[P::AutoDelete]->click();
  v.expireDateTextField->clear();
  QTest::keyClicks(v.expireDateTextField, "7");
  // The plain way back is enough here, as the number of days was already taken over while it was
  // typed.
  w.backBtnAction();
  EXPECT_EQ(v.autoDeleteEnableCheckbox->text(), "Delete file from the cloud in 7 day(s)");
  // Seven days from today at 23:59, worked out before the share starts, to match the date the
  // typed number has already set.
  const QDateTime expected(QDate::currentDate().addDays(7), QTime(23, 59, 0));
  v.shareButton->click();
  // Waits for the mail and for the end of the run, since the page is finished only after both and
  // the scheduled entry is read right afterwards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1 && v.rateFinishBtn->isEnabled(); }, 30000));
  const QStringList uploaded = QDir(linkoraFolder).entryList(QDir::Files);
  ASSERT_EQ(uploaded.size(), 1);
  const auto scheduled = QXScheduleForDeletionHelper::allScheduledItems();
  ASSERT_EQ(scheduled.size(), 1);
  EXPECT_EQ(scheduled[0].expireDate, expected);
  EXPECT_EQ(scheduled[0].expireDateString(), expected.toString("M-d-yyyy"));
  EXPECT_EQ(scheduled[0].cloudName, "Linkora");
  // The entry names the file by its cloud and the name it was uploaded under, which is read from
  // the folder because the upload may have been given a different name than the archive.
  EXPECT_EQ(scheduled[0].fullPath, "Linkora/" + uploaded[0]);
  EXPECT_TRUE(scheduled[0].isCloud());
  // With a link the mail carries the address of the upload alone; an attachment here would send
  // the file a second time.
  EXPECT_TRUE(mail.messages().last().attachments.isEmpty());
}

// An assistive tool toggles a box without clicking it: every box of the wizard takes that toggle as its
// click, the one-of-several boxes too (the chosen one toggled off stays chosen, as a click leaves it).
TEST_F(WizardWindowTest, EveryBoxOfTheWizardTakesAnAssistiveToggleAsItsClick) {
  using qvtest::ToggleAccessibly;
  QXVaultsendController& w = open();
  // A picture, a PDF and a text file together, so the picture and PDF options both have something
  // to act on.
  w.addFiles({file("a.jpg"), file("b.pdf"), file("c.txt")}, false);
  w.continueBtnAction();
  auto& v = w.views();
  // Checks every box of a group: the chosen one must be ticked and all others not, which catches
  // both a second tick and a group left with none.
  const auto onlyChecked = [](const QList<QCheckBox*>& boxes, QCheckBox* chosen) {
    for (QCheckBox* b : boxes) EXPECT_EQ(b->isChecked(), b == chosen) << b->text().toStdString();
  };

  ToggleAccessibly(v.emailLinkCheckbox);
  EXPECT_TRUE(w.choices().link);
  onlyChecked({v.emailLinkCheckbox, v.emailAttachmentCheckbox}, v.emailLinkCheckbox);
  // Toggling the chosen box unticks it first, so the wizard has to tick it again, and the choice
  // behind it must not change on the way.
  ToggleAccessibly(v.emailLinkCheckbox);
  EXPECT_TRUE(w.choices().link);
  ToggleAccessibly(v.emailAttachmentCheckbox);
  EXPECT_FALSE(w.choices().link);
  onlyChecked({v.emailLinkCheckbox, v.emailAttachmentCheckbox}, v.emailAttachmentCheckbox);

  ToggleAccessibly(v.encryptFileCheckbox);
  EXPECT_TRUE(w.choices().encrypt);
  EXPECT_FALSE(w.choices().password.isEmpty());
  // isHidden() asks for the widget's own flag, whatever its page does. isVisible() would be false
  // for anything on a page that is not showing, as with the survey's field below.
  EXPECT_FALSE(v.passwordLabel->isHidden());
  ToggleAccessibly(v.customPasswordCheckbox);
  EXPECT_FALSE(v.customPasswordLabel->isReadOnly());
  onlyChecked({v.suggestPasswordCheckbox, v.customPasswordCheckbox}, v.customPasswordCheckbox);
  ToggleAccessibly(v.suggestPasswordCheckbox);
  EXPECT_TRUE(v.customPasswordLabel->isReadOnly());
  EXPECT_TRUE(w.choices().suggestedPassword);

  for (int i = 0; i < v.cloudListCheckboxes.size(); ++i) {
    ToggleAccessibly(v.cloudListCheckboxes[i]);
    onlyChecked(v.cloudListCheckboxes, v.cloudListCheckboxes[i]);
  }

  // The box on step three is toggled without its option page having been opened, so the combined
  // file's name has to be filled in by the toggle itself. The same goes for the save folder and
  // the expiry date below.
  ToggleAccessibly(v.combinePdfEnableCheckbox);
  EXPECT_TRUE(w.choices().combinePdf);
  EXPECT_TRUE(v.combinePdfSettingCheckbox->isChecked());
  EXPECT_FALSE(w.choices().combineName.isEmpty());
  ToggleAccessibly(v.combinePdfSettingCheckbox);
  EXPECT_FALSE(w.choices().combinePdf);
  EXPECT_FALSE(v.combinePdfEnableCheckbox->isChecked());
  ToggleAccessibly(v.saveCopyEnableCheckbox);
  EXPECT_TRUE(w.choices().saveCopy);
  EXPECT_FALSE(w.choices().saveCopyPath.isEmpty());
  EXPECT_TRUE(v.saveCopySettingCheckbox->isChecked());
  ToggleAccessibly(v.saveCopySettingCheckbox);
  EXPECT_FALSE(w.choices().saveCopy);
  ToggleAccessibly(v.autoDeleteEnableCheckbox);
  EXPECT_TRUE(w.choices().scheduleDeletion);
  EXPECT_TRUE(w.choices().expireDate.isValid());
  for (QCheckBox* b : v.reduceOptionButtons) {
    ToggleAccessibly(b);
    // Each box carries its option number in the "tag" property, and that number, not the position
    // in the list, is what the choices store.
    EXPECT_EQ(w.choices().resizeOption, b->property("tag").toInt());
    onlyChecked(v.reduceOptionButtons, b);
  }

  for (int i = 0; i < v.surveyButtons.size(); ++i) {
    ToggleAccessibly(v.surveyButtons[i]);
    onlyChecked(v.surveyButtons, v.surveyButtons[i]);
    // Only the fourth answer, "other", opens the text field; moving on to the fifth must close it
    // again.
    EXPECT_EQ(!v.surveyOtherDetailView->isHidden(), i == 3);
  }
}
