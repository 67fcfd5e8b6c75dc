// The welcome window over the document controller's recent list: four links of five recents, the link
// name and title of a spaced name, the lha icon of lzh, names and where-froms shown as text, a link to
// an archive that left the list, other links that change nothing, the commands, the window's flag.
#include <sys/xattr.h>

#include <QCheckBox>
#include <QTextBrowser>

#include "core/install/WelcomePage.h"
#include "program/controller/QXWelcomeController.h"
#include "program/controller/tests/ShellFixture.h"
#include "testsupport/Screens.h"
#include "ui/common/QXHTMLWindow.h"

using namespace quova;

namespace {

// The controller comes from a static accessor, so what one test does to it would still hold in the
// next; TearDown undoes that.
class WelcomeTest : public qvtest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    makeDelegate();
  }
  // The window is closed and presenting is enabled again before the base fixture is torn down.
  // Without the second call, a test that disabled the page would leave later ones with no window.
  void TearDown() override {
    welcome().closeWindow();
    welcome().setEnabled(true);
    ShellFixture::TearDown();
  }
  static QXWelcomeController& welcome() { return QXWelcomeController::welcomeController(); }
  QStringList links() const {
    QStringList out;
    const QString html = welcome().htmlContent();
    qsizetype at = 0;
    // Each match is stepped over by the six characters of the attribute name, equals sign and
    // quote, so the index stands on the link itself. The link runs to the closing quote, and the
    // next search starts from there.
    while ((at = html.indexOf("href=\"quova://recent/", at)) >= 0) {
      at += 6;
      out << html.mid(at, html.indexOf('"', at) - at);
    }
    return out;
  }
};

TEST_F(WelcomeTest, FiveRecentsGiveFourLinksWithEncodedNamesTitlesAndIcons) {
  // The newest recent comes first, so the names are noted in reverse: My Archive.zip, noted last,
  // becomes link 0, and e.7z, noted first, is the fifth.
  for (const char* name : {"e.7z", "d.tar", "c.lzh", "b.zip", "My Archive.zip"}) controller().noteNewRecentDocument(makeFile(name));
  const QStringList l = links();
  // The size is asserted because entries 0 to 3 are indexed below.
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[0], "quova://recent/0/My%20Archive.zip");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(l[i].startsWith(QString("quova://recent/%1/").arg(i)));
  const QString html = welcome().htmlContent();
  // The title drops the extension and keeps the plain space, while the link to the same file has
  // it as %20.
  EXPECT_TRUE(html.contains("<b>My Archive</b>"));
  EXPECT_TRUE(html.contains("file-512-lha.svg"));
  EXPECT_FALSE(html.contains("e.7z")) << "the fifth is left out";
  // The extension is matched without regard to case.
  EXPECT_EQ(WelcomePage::iconSuffix("/x/a.LZH"), "lha");
  EXPECT_EQ(WelcomePage::parse("quova://recent/2/My%20Archive.zip").index, 2);
  // Parsing leaves the name percent-encoded as it stood in the link; only the index is turned into
  // a number.
  EXPECT_EQ(WelcomePage::parse("quova://recent/2/My%20Archive.zip").name, "My%20Archive.zip");

  welcome().presentModelessWindow();
  ASSERT_NE(welcome().window(), nullptr);
  EXPECT_EQ(welcome().window()->windowTitle(), "Welcome to Quova");
  qvtest::SaveScreens(welcome().window(), "welcome-four-recents");
}

TEST_F(WelcomeTest, NamesAndWhereFromsShowAsTextAndAddNoLink) {
  // The second tag has no slash because a file name cannot hold one.
  const QString path = makeFile("<b>x<b>&.zip");
  // The origin carries a complete link of the kind the page itself uses. Put into the page
  // unescaped, it would raise the count below from 1 to 2.
  const QByteArray from = "https://evil.example/<a href=\"quova://new\">go</a>";
  ::setxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", from.constData(), from.size(), 0);
  controller().noteNewRecentDocument(path);
  const QString html = welcome().htmlContent();
  EXPECT_FALSE(html.contains("<b>x<b>"));
  EXPECT_TRUE(html.contains("&lt;b&gt;x&lt;b&gt;&amp;"));
  EXPECT_EQ(html.count("href=\"quova://new\""), 1) << "only the header's";
  // Only the values are escaped: the template's own tags stay as they are, and each placeholder
  // takes the next value in turn.
  EXPECT_EQ(WelcomePage::fillTemplate("<i>%@</i>|%@|%@", {"<a>", "\"q\"", "&"}), "<i>&lt;a&gt;</i>|&quot;q&quot;|&amp;");
}

TEST_F(WelcomeTest, ALinkToAnArchiveThatLeftTheListSaysSoAndRebuilds) {
  controller().noteNewRecentDocument(makeFile("gone.zip"));
  welcome().presentModelessWindow();
  QXHTMLWindow* first = welcome().window();
  prompter.expectAlert("Could not open archive.", "OK");
  // Index 0 is in the list, but the name there is gone.zip, so the link is refused and the window
  // is replaced by a new one.
  welcome().linkClicked(QUrl("quova://recent/0/other.zip"));
  EXPECT_NE(welcome().window(), first);
  prompter.expectAlert("Could not open archive.", "OK");
  // Here the name is right and the index is past the end of a list of one. Together the two clicks
  // show that a link needs both to match.
  welcome().linkClicked(QUrl("quova://recent/7/gone.zip"));
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(WelcomeTest, OtherLinksChangeNothingAndNewMakesAnArchive) {
  welcome().presentModelessWindow();
  QTextBrowser* view = welcome().window()->webView();
  const QString page = view->toHtml();
  const int documents = int(controller().documents().size());
  // Two of these are near misses: one merely begins like the new link, and the other names the
  // recent list without an index.
  for (const char* url : {"https://example.com/", "quova://newer", "quova://recent", "file:///etc/passwd"}) {
    // The signal is emitted on the view, so the window's own connection is tested along with the
    // handler.
    emit view->anchorClicked(QUrl(url));
    EXPECT_EQ(view->toHtml(), page) << url;
    EXPECT_EQ(controller().documents().size(), documents) << url;
  }
  // The exact link does make a document through the same signal, which proves that the loop above
  // was not passing merely because nothing was connected.
  emit view->anchorClicked(QUrl("quova://new"));
  EXPECT_EQ(controller().documents().size(), documents + 1);
}

TEST_F(WelcomeTest, PresentingDoesNothingWhileShownOrDisabled) {
  welcome().presentModelessWindow();
  QXHTMLWindow* shown = welcome().window();
  ASSERT_NE(shown, nullptr);
  // The same pointer must come back: presenting a window already shown does not rebuild it.
  welcome().presentModelessWindow();
  EXPECT_EQ(welcome().window(), shown);
  // Disabling closes the window on show as well as refusing the next request.
  welcome().setEnabled(false);
  EXPECT_EQ(welcome().window(), nullptr);
  welcome().presentModelessWindow();
  EXPECT_EQ(welcome().window(), nullptr);
  welcome().setEnabled(true);
  // With no stored value the page is shown at startup, so the key is removed to test that default.
  UserDefaults::standard().removeObject("prefsShowWelcomeOnStart");
  EXPECT_TRUE(QXWelcomeController::shouldShowWelcomeWindowOnStartup());
  welcome().presentModelessWindow();
  auto* box = welcome().window()->findChild<QCheckBox*>("showWelcomeOnStart");
  ASSERT_NE(box, nullptr);
  // Unticking the box must store the choice at once, since the static question is asked again with
  // the window still open.
  box->setChecked(false);
  EXPECT_FALSE(QXWelcomeController::shouldShowWelcomeWindowOnStartup());
}

}  // namespace
