// The HTML dialog frame and the first-use page: the plist's web view size and the window's height
// following it, the accessory's place under the one-pixel line, links that never navigate the page,
// a window that cannot be closed ignoring its close, and the first-use page's check box and answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include "core/install/HTMLViewBundle.h"
#include "core/install/QXAppSetup.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/common/QXHTMLWindow.h"
#include "ui/install/QXFirstUseController.h"

using namespace quova;

namespace {

TEST(HTMLViewBundle, SizesAreReadFromTheFoldersPlist) {
  const struct {
    const char* text;
    int w, h;
  } good[] = {{"{600, 400}", 600, 400}, {"{560,300}", 560, 300}, {" { 10.4 , 20.6 } ", 10, 21}};
  // Spaces around the numbers are accepted and fractions round to the nearest whole: 10.4 and 20.6
  // give 10 by 21.
  for (const auto& c : good) {
    const auto size = HTMLViewBundle::sizeFromString(c.text);
    ASSERT_TRUE(size.has_value()) << c.text;
    EXPECT_EQ(*size, QSize(c.w, c.h)) << c.text;
  }
  for (const char* bad : {"", "600x400", "{600}", "{-1, 5}", "{99999999, 1}"})
    EXPECT_FALSE(HTMLViewBundle::sizeFromString(bad).has_value()) << bad;
  EXPECT_EQ(HTMLViewBundle::webViewSize("FirstUse"), QSize(560, 400));
  EXPECT_FALSE(HTMLViewBundle::webViewSize("NoSuchFolder").has_value());
  // The path leaves the named folder for a page that does exist, as the next line shows, so the
  // empty answer is not due to a missing file.
  EXPECT_TRUE(HTMLViewBundle::pathForResource("../FirstUse/index.html", "Welcome").isEmpty());
  EXPECT_FALSE(HTMLViewBundle::pathForResource("index.html", "FirstUse").isEmpty());
}

TEST(HTMLWindow, TheWindowFollowsTheWebViewAndTheAccessory) {
  QXHTMLWindow window;
  auto* accessory = new QWidget;
  accessory->setFixedHeight(48);
  window.setAccessoryView(accessory);
  window.setWebViewSize({500, 300});
  const int before = window.height();
  EXPECT_EQ(before, 300 + 1 + accessory->sizeHint().height());
  window.setWebViewSize(*HTMLViewBundle::sizeFromString("{600, 400}"));
  EXPECT_EQ(window.webView()->size(), QSize(600, 400));
  // Only the web view grew, from 300 to 400, so the whole difference is 100; the line then starts
  // at y 400 and the accessory one pixel lower.
  EXPECT_EQ(window.height() - before, 100);
  EXPECT_EQ(window.width(), 600);
  EXPECT_EQ(window.bottomHorizontalLine()->geometry(), QRect(0, 400, 600, 1));
  EXPECT_EQ(accessory->geometry().top(), 401);
  EXPECT_EQ(accessory->width(), 600);

  // A link is reported and the page stays.
  window.setHtml("<p><a href=\"https://example.com/\">away</a></p>", QUrl());
  QSignalSpy clicked(&window, &QXHTMLWindow::linkClicked);
  const QString page = window.webView()->toHtml();
  // The signal is emitted by hand in place of a mouse click, after the spy and the copy of the
  // page are made, so both can show its effect.
  emit window.webView()->anchorClicked(QUrl("https://example.com/"));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(window.webView()->toHtml(), page);
  EXPECT_TRUE(window.webView()->source().isEmpty());

  window.show();
  window.setCanBeClosed(false);
  // Shown again so that the check below starts from a visible window even if setCanBeClosed()
  // hides it.
  window.show();
  window.close();
  EXPECT_TRUE(window.isVisible());
  window.setCanBeClosed(true);
  window.close();
  EXPECT_FALSE(window.isVisible());
}

class FirstUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prompter::setShared(&prompter);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    // A stored answer left by an earlier test would hide the default, so each test starts without
    // one.
    UserDefaults::standard().removeObject("firstUseAskMeNextTime");
  }
  // Runs before the prompter member is destroyed, so the shared pointer does not outlast it.
  void TearDown() override { Prompter::setShared(nullptr); }
  ScriptedPrompter prompter;
};

TEST_F(FirstUseTest, TheCheckBoxIsStoredAndNotNowInstallsNothing) {
  EXPECT_TRUE(QXFirstUseController::askMeNextTime());
  QXFirstUseController page;
  // The answer is queued before present(), which runs the dialog modally and returns only when it
  // has ended. A failed ASSERT inside the handler returns from the handler only; the test goes on.
  prompter.expect({"dialog", "firstUse", "reject", [](QDialog* d) {
                     auto* box = d->findChild<QCheckBox*>("askMeNextTime");
                     ASSERT_NE(box, nullptr);
                     EXPECT_TRUE(box->isChecked());
                     // The whole page shows, with no scrolling.
                     auto* web = d->findChild<QTextBrowser*>("webView");
                     ASSERT_NE(web, nullptr);
                     // Lays the text out again, narrower than the view: at the FirstUse folder's
                     // 560 by 400 the text gets a width of 540 and may be at most 400 high.
                     web->document()->setTextWidth(web->width() - 20);  // room for a scroll bar
                     EXPECT_LE(web->document()->size().height(), web->height());
                     qvtest::SaveScreens(d, "first-use");
                     // Fires the toggled connection, so the answer is stored although the page is
                     // then rejected.
                     box->setChecked(false);
                   }});
  page.present();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_FALSE(QXFirstUseController::askMeNextTime());
  EXPECT_TRUE(UserDefaults::standard().contains("firstUseAskMeNextTime"));
  EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/.local/opt/Quova"));
}

// The page names the place the copy goes to: the per-user folder, or the system place for every user
// when that is the installed location.
TEST_F(FirstUseTest, ThePageNamesThePlaceTheCopyGoesTo) {
  // This place lies under the home folder, yet the page must name it in full: htmlContent()
  // returns from its every-user branch before it would shorten the home folder to ~.
  const QString system = QDir::homePath() + "/system/Quova";
  const struct {
    QString installedLocation;  // empty: the default
    QStringList says;
    QStringList never;
  } cases[] = {
      {{}, {"your own programs folder (~/.local/opt/Quova)", "Nothing is changed outside your home folder"}, {"every user"}},
      {system, {system + " for every user of this computer", "administrator"}, {"~/.local/opt/Quova", "Nothing is changed outside"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installedLocation.toStdString());
    UserDefaults::standard().setObject("QuovaSystemLocation", system);
    if (c.installedLocation.isEmpty()) UserDefaults::standard().removeObject("QuovaInstalledLocation");
    else UserDefaults::standard().setObject("QuovaInstalledLocation", c.installedLocation);
    QString text;
    prompter.expect({"dialog", "firstUse", "reject", [&](QDialog* d) {
                       auto* web = d->findChild<QTextBrowser*>("webView");
                       ASSERT_NE(web, nullptr);
                       // simplified() turns line breaks and runs of spaces into single spaces, so
                       // a phrase is found however the page's text is broken up.
                       text = web->toPlainText().simplified();
                     }});
    QXFirstUseController().present();
    for (const QString& s : c.says) EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    for (const QString& s : c.never) EXPECT_FALSE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
  }
  // SetUp() clears only the check box's key, so these two are removed here to keep the locations
  // from reaching later tests.
  UserDefaults::standard().removeObject("QuovaInstalledLocation");
  UserDefaults::standard().removeObject("QuovaSystemLocation");
}

TEST_F(FirstUseTest, SetUpInstallsRecordsAndStartsTheCopy) {
  int quits = 0;
  QStringList launched;
  QXAppSetup::appSetup().setTerminator([&] { ++quits; });
  // The comma expression appends the program to the list and then returns true as the launcher's
  // answer.
  QXAppSetup::appSetup().setLauncher([&](const QString& program, const QStringList&) { return launched << program, true; });
  prompter.expect({"dialog", "firstUse", "accept", {}});
  QXFirstUseController().present();
  // The launch and the quit come from a callback that may run after present() has returned, so
  // events are processed for up to 30 seconds until the quit is counted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 30000));
  const QString copy = QDir::homePath() + "/.local/opt/Quova";
  EXPECT_TRUE(QFileInfo::exists(copy + "/share/quova/app-id"));
  EXPECT_EQ(launched, QStringList{copy + "/bin/quova"});
  EXPECT_FALSE(UserDefaults::standard().stringForKey("localVersion").isEmpty());
}

}  // namespace
