// Names with markup in them (a member named as a link, one named as a heading) through every kind of
// prompt on the widget prompter: modal alerts and alert sheets, the replace, overwrite and retry windows
// asked from an operation's thread, and the password, no-update and rename sheets. Each
// shows the name as the characters it is, and clicking on it opens nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <future>

#include "DocumentFixture.h"
#include "core/documents/QXNoUpdateController.h"
#include "core/documents/QXOverwriteWindowController.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXRenameSheet.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXRetryWindowController.h"
#include "platform/Prompter.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

const QString kLinkName = "<a href=\"smb:evil.example\">CLICK ME";
const QString kHeadingName = "<h1>BIG <b>bold.txt";

// Records every address handed to the desktop.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  OpenedUrls() {
    for (const char* scheme : {"smb", "http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~OpenedUrls() override {
    for (const char* scheme : {"smb", "http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

// What a label shows, as characters.
QString shownText(const QLabel* label) {
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (!rich) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

class MarkupNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { Prompter::setShared(nullptr); }

  // Every label of the prompt that holds a name shows it whole, and a click across it opens nothing.
  void ExpectNamesShownAsText(QWidget* prompt, const QString& screen) {
    SCOPED_TRACE(screen.toStdString());
    int named = 0;
    for (QLabel* label : prompt->findChildren<QLabel*>()) {
      if (!label->isVisible() || !(label->text().contains("CLICK") || label->text().contains("BIG"))) continue;
      ++named;
      const QString shown = shownText(label);
      EXPECT_TRUE(shown.contains(kLinkName) || shown.contains(kHeadingName)) << shown.toStdString();
      for (int x = 2; x < label->width(); x += 6)
        for (int y = 2; y < label->height(); y += 6) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
    }
    EXPECT_GT(named, 0);
    EXPECT_TRUE(opened.urls.isEmpty()) << opened.urls.value(0).toString().toStdString();
    qvtest::SaveScreens(prompt->window(), screen);
  }

  // Runs the inspection on the next modal window that opens, then presses its last button or rejects it.
  void WhenAModalOpens(const QString& screen) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [this, poll, screen] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      ExpectNamesShownAsText(modal, screen);
      ++inspected;
      if (auto* box = qobject_cast<QMessageBox*>(modal); box && !box->buttons().isEmpty())
        box->buttons().last()->click();
      else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    });
    poll->start(10);
  }

  OpenedUrls opened;
  int inspected = 0;
};

TEST_F(MarkupNamesTest, AlertsShowNamesAsText) {
  const AlertRequest alert{"'" + kLinkName + "' cannot be edited",
                           "Replace \"" + kHeadingName + "\" in the folder \"" + kLinkName + "\"?",
                           {"Replace", "Cancel"}};
  WhenAModalOpens("markup-name-alert");
  Prompter::shared().runAlert(alert);
  EXPECT_EQ(inspected, 1);

  // Only an informative text: it becomes the message.
  WhenAModalOpens("markup-name-alert-informative");
  Prompter::shared().runAlert({QString(), kHeadingName + " can't be pasted into itself.", {}});
  EXPECT_EQ(inspected, 2);

  QWidget window;
  window.resize(520, 360);
  window.show();
  int answer = -1;
  Prompter::shared().beginAlertSheet(&window, {"Delete \"" + kLinkName + "\" immediately?", kHeadingName, {}},
                                     [&](int a) { answer = a; });
  QCoreApplication::processEvents();
  QMessageBox* sheet = nullptr;
  for (QMessageBox* b : window.findChildren<QMessageBox*>())
    if (b->isVisible()) sheet = b;
  ASSERT_NE(sheet, nullptr);
  ExpectNamesShownAsText(sheet, "markup-name-alert-sheet");
  sheet->buttons().first()->click();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return answer != -1; }));
}

TEST_F(MarkupNamesTest, TheReplaceOverwriteAndRetryWindowsShowNamesAsText) {
  QXReplaceWindowController replace;
  QXOverwriteWindowController overwrite;
  QXRetryWindowController retry;
  const struct {
    PromptWindowController* window;
    const char* screen;
  } windows[] = {{&replace, "markup-name-replace"}, {&overwrite, "markup-name-overwrite"},
                 {&retry, "markup-name-retry"}};
  for (const auto& w : windows) {
    // Set and asked from an operation's thread, as the operations do.
    auto asked = std::async(std::launch::async, [&] {
      w.window->setCaption("An item named \"" + kHeadingName + "\" already exists in this location.");
      w.window->setDetail("Do you want to replace it with the one you're moving? " + kLinkName);
      return w.window->showModal();
    });
    WhenAModalOpens(w.screen);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(asked.get(), 2);  // rejected: Stop
  }
  EXPECT_EQ(inspected, 3);
}

TEST_F(MarkupNamesTest, TheSheetsShowNamesAsText) {
  QWidget window;
  window.resize(560, 400);
  window.show();

  auto* password = new QXPasswordSheet;
  password->setFileName(kLinkName + ".zip");
  auto* noUpdate = new QXNoUpdateController;
  noUpdate->setText("\"" + kHeadingName + "\" was changed, but the archive cannot take the change.");
  auto* rename = new QXRenameSheet;
  rename->archiveNameExtensionLabel()->setText("." + kLinkName);

  const struct {
    QDialog* sheet;
    const char* screen;
  } sheets[] = {{password, "markup-name-password-sheet"}, {noUpdate, "markup-name-no-update-sheet"},
                {rename, "markup-name-rename-sheet"}};
  for (const auto& s : sheets) {
    bool ended = false;
    Prompter::shared().beginDialogSheet(&window, s.sheet, [&](int) { ended = true; });
    ASSERT_TRUE(qvdoc::WaitFor([&] { return s.sheet->isVisible(); }));
    ExpectNamesShownAsText(s.sheet, s.screen);
    s.sheet->reject();
    ASSERT_TRUE(qvdoc::WaitFor([&] { return ended; }));
  }
}

}  // namespace

#include "markup_names_test.moc"
