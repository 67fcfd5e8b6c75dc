// The About window, the acknowledgements and the agreement window: the menu item's title, what each
// window shows, the agreement's runs and links, the analytics opt-out, and that closing either modal
// window ends its run. Each window is saved for review.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include "base/analytics/QXTallyportHelper.h"
#include "base/analytics/tests/TallyportRecorder.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/about/QXAboutPanel.h"
#include "ui/about/QXAcknowledgementController.h"
#include "ui/about/QXLicenseAgreementController.h"

using namespace quova;
using qvtest::TallyportRecorder;

namespace {

// A stretch of text in one character format, copied out of the document.
struct TextRun {
  QString text;
  QTextCharFormat format;
};

// Walks the blocks and, within each, the fragments, which end where the format changes or the
// block ends. Line breaks inserted in the text become block boundaries, so they appear in no run,
// and an empty block adds none.
QList<TextRun> runs(QTextDocument* doc) {
  QList<TextRun> out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) out.append({it.fragment().text(), it.fragment().charFormat()});
  return out;
}

// Puts a scripted prompter, a recorder for analytics and a list of opened addresses in place of
// the real ones for each test. These are shared by the whole process, so whatever SetUp replaces
// has to be put back in TearDown.
class About : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(nullptr);
    UserDefaults::standard().setObject("QuovaEULAURL", "https://quova.test/eula");
    UserDefaults::standard().setObject("QuovaBULAURL", "https://quova.test/bula");
    UserDefaults::standard().setObject("QuovaPrivacyPolicyURL", "https://quova.test/privacy");
    UserDefaults::standard().setObject("QuovaAgreementFAQURL", "https://quova.test/faq");
    UserDefaults::standard().setObject("QuovaTermsOfUseURL", "https://quova.test/terms");
    // The choice is written before the helper is told to read it, so a test starts with analytics
    // allowed whatever the one before it chose.
    UserDefaults::standard().setBool("AnalyticsDoNotSend", false);
    QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
    TallyportRecorder::install();
    QXTallyportHelper::sharedQXTallyportHelper().initialize();
    // ADD_FAILURE marks the test as failed but lets it run on, so TearDown still restores the
    // shared objects.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    // The opener is kept in a static variable and captures this fixture, so it must not outlive
    // the test. It records the address and reports success without starting a browser.
    QXLicenseAgreementController::setUrlOpener([this](const QUrl& url) {
      opened << url.toString();
      return true;
    });
  }
  void TearDown() override {
    // An expectation left over means its dialog never ran, and the checks inside its callback were
    // skipped without a failure of their own.
    EXPECT_EQ(prompter.remaining(), 0u);
    // The prompter is a member of the fixture, so the shared pointer has to let go of it before
    // the fixture is destroyed.
    Prompter::setShared(nullptr);
    // An empty function makes the controller fall back to Workspace::openUrl.
    QXLicenseAgreementController::setUrlOpener({});
    QXTallyportHelper::sharedQXTallyportHelper().uninitialize();
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
    TallyportRecorder::remove();
    UserDefaults::setStandard(nullptr);
  }
  ScriptedPrompter prompter;
  QStringList opened;
};

}  // namespace

TEST_F(About, PanelShowsNameVersionAndCopyrightAndTitlesItsMenuItem) {
  QAction item("About");
  QXAboutPanel::validateMenuItem(&item, "Quova");
  EXPECT_EQ(item.text(), "About Quova");
  QXAboutPanel panel;
  panel.orderFront("Quova");
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.findChild<QLabel*>("aboutTitleLabel")->text(), "Quova");
  // The test has its own macro for the version, so the build must give it the same text as the
  // panel's QUOVA_APP_VERSION.
  EXPECT_EQ(panel.appVersion(), QStringLiteral(QUOVA_TEST_VERSION));
  EXPECT_TRUE(panel.findChild<QLabel*>("versionLabel")->text().contains(panel.appVersion()));
  EXPECT_TRUE(panel.copyright().contains("Quova"));
  qvtest::SaveScreens(&panel, "about-panel");
}

TEST_F(About, AcknowledgementsListTheLinkedLibrariesWithTheirLicences) {
  QXAboutPanel panel;
  // The expectation is queued before the click, because the click returns only after the modal run
  // has ended. The second string matches the object name the dialog sets in its constructor.
  prompter.expect({"dialog", "acknowledgements", "accept", [](QDialog* d) {
                     auto* a = qobject_cast<QXAcknowledgementController*>(d);
                     ASSERT_NE(a, nullptr);
                     const QString text = a->contentTextView()->toPlainText();
                     // The first five names come from the first column of the table and "LGPL"
                     // from the licence column, so both are known to reach the text.
                     for (const char* name : {"Qt 6", "Zstandard", "liblzma", "libarchive", "libsecret", "LGPL"})
                       EXPECT_TRUE(text.contains(name)) << name;
                     EXPECT_EQ(a->separatorLine()->palette().color(QPalette::Window), QColor::fromRgbF(0, 0, 0.5));
                     qvtest::SaveScreens(a, "about-acknowledgements");
                   }});
  panel.findChild<QPushButton*>("acknowledgementsButton")->click();
}

TEST_F(About, AgreementShowsItsTextLinksCheckBoxAndOK) {
  QXAboutPanel panel;
  prompter.expect({"dialog", "licenseAgreement", "accept", [](QDialog* d) {
                     auto* a = qobject_cast<QXLicenseAgreementController*>(d);
                     ASSERT_NE(a, nullptr);
                     const QString text = a->contentTextView()->toPlainText();
                     for (const char* piece : {"License Agreement", "End User License Agreement",
                                               "Business User License Agreement", "Quova Analytics",
                                               "privacy-preserving techniques", "Privacy Policy"})
                       EXPECT_TRUE(text.contains(piece)) << piece;
                     // The label holds HTML, so the ampersand of the title is found in its escaped
                     // form.
                     EXPECT_TRUE(a->faqTextField()->text().contains("EULA &amp; BULA FAQ"));
                     EXPECT_TRUE(a->faqTextField()->text().contains("https://quova.test/faq"));
                     EXPECT_TRUE(a->termsTextField()->text().contains("Terms of Use"));
                     EXPECT_TRUE(a->faqTextField()->textInteractionFlags() & Qt::LinksAccessibleByMouse);
                     EXPECT_FALSE(a->doNotSendButton()->isChecked());
                     EXPECT_EQ(a->findChild<QPushButton*>("okButton")->text(), "OK");
                     // Each style covers exactly its piece.
                     QStringList linked;
                     for (const TextRun& r : runs(a->contentTextView()->document())) {
                       if (r.format.isAnchor()) linked << r.text + " -> " + r.format.anchorHref();
                       // The whole text is compared, since "End User License Agreement" also
                       // contains "License Agreement" but is a link in normal weight.
                       if (r.text == "License Agreement" || r.text == "Quova Analytics") {
                         EXPECT_EQ(r.format.fontWeight(), QFont::ExtraBold) << r.text.toStdString();
                       }
                       if (r.text.startsWith("All data")) {
                         EXPECT_EQ(r.format.fontWeight(), QFont::Light);
                       }
                       if (r.format.isAnchor()) {
                         EXPECT_TRUE(r.format.fontUnderline());
                         // Blue is used only while the window colour has a lightness of 128 or
                         // more. Under a dark palette fillContent picks another link colour, so
                         // this check needs a light one.
                         EXPECT_EQ(r.format.foreground().color(), QColor(Qt::blue));
                         EXPECT_EQ(r.format.fontPointSize(), 12);
                       }
                     }
                     // The runs come in document order, so this also fixes the order of the links.
                     // The blanks around them have their own format and must not show up in the
                     // linked text.
                     EXPECT_EQ(linked, (QStringList{"End User License Agreement -> https://quova.test/eula",
                                                    "Business User License Agreement -> https://quova.test/bula",
                                                    "Privacy Policy -> https://quova.test/privacy"}));
                     // The signals are emitted directly in place of mouse clicks. Of the three
                     // addresses, the file one has neither a web scheme nor a host, so openLink
                     // drops it and two reach the opener.
                     emit a->contentTextView()->anchorClicked(QUrl("https://quova.test/privacy"));
                     emit a->contentTextView()->anchorClicked(QUrl("file:///etc/passwd"));
                     emit a->faqTextField()->linkActivated("https://quova.test/faq");
                     qvtest::SaveScreens(a, "about-agreement");
                   }});
  panel.findChild<QPushButton*>("licenseAgreementButton")->click();
  EXPECT_EQ(opened, (QStringList{"https://quova.test/privacy", "https://quova.test/faq"}));
}

// A build that names none of the five pages shows their names as plain text: no link leads nowhere.
TEST_F(About, AgreementPagesWithoutAnAddressAreNoLinks) {
  // SetUp has already written these keys, so they are taken away before the window is created and
  // fills its text.
  for (const char* key : {"QuovaEULAURL", "QuovaBULAURL", "QuovaPrivacyPolicyURL", "QuovaAgreementFAQURL", "QuovaTermsOfUseURL"})
    UserDefaults::standard().removeObject(key);
  QXAboutPanel panel;
  prompter.expect({"dialog", "licenseAgreement", "accept", [](QDialog* d) {
                     auto* a = qobject_cast<QXLicenseAgreementController*>(d);
                     ASSERT_NE(a, nullptr);
                     // Underlining is checked as well as the anchor, since text that only looks
                     // like a link would mislead just as much.
                     for (const TextRun& r : runs(a->contentTextView()->document()))
                       EXPECT_FALSE(r.format.isAnchor() || r.format.fontUnderline()) << r.text.toStdString();
                     const QString text = a->contentTextView()->toPlainText();
                     for (const char* name : {"End User License Agreement", "Business User License Agreement", "Privacy Policy"})
                       EXPECT_TRUE(text.contains(name)) << name;
                     for (QLabel* label : {a->faqTextField(), a->termsTextField()}) {
                       // Without a page the label's text is wrapped in a span, which contains
                       // neither of these pieces.
                       EXPECT_FALSE(label->text().contains("<a ")) << label->text().toStdString();
                       EXPECT_FALSE(label->text().contains("href")) << label->text().toStdString();
                     }
                     EXPECT_TRUE(a->faqTextField()->text().contains("EULA &amp; BULA FAQ"));
                     EXPECT_TRUE(a->termsTextField()->text().contains("Terms of Use"));
                     // An empty address has no host, so both signals must end in openLink without
                     // a call to the opener.
                     emit a->contentTextView()->anchorClicked(QUrl());
                     emit a->faqTextField()->linkActivated(QString());
                   }});
  panel.findChild<QPushButton*>("licenseAgreementButton")->click();
  EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
}

TEST_F(About, TheOptOutHoldsAtOnceAndWhenTheWindowReopens) {
  prompter.expect({"dialog", "licenseAgreement", "accept", [](QDialog* d) {
                     auto* a = qobject_cast<QXLicenseAgreementController*>(d);
                     // The click toggles the box, which runs doNotSendAction inside the modal run.
                     // The setting and the helper have therefore both changed before the dialog is
                     // accepted.
                     a->doNotSendButton()->click();
                   }});
  // The temporary lives until the end of this statement, so the dialog is gone before the checks
  // and the second run builds a new one.
  QXLicenseAgreementController().runModal();
  EXPECT_TRUE(UserDefaults::standard().boolForKey("AnalyticsDoNotSend"));
  // The helper has to refuse the event in the same process, with no restart and no second reading
  // of the settings by the test.
  EXPECT_FALSE(QXTallyportHelper::sharedQXTallyportHelper().trackEvent("feature.file-add", {{"AddSource", "Ribbon"}}));
  EXPECT_TRUE(TallyportRecorder::shared().events().isEmpty());
  bool shownOn = false;
  prompter.expect({"dialog", "licenseAgreement", "accept", [&](QDialog* d) {
                     // The state is copied out because the dialog no longer exists after the run.
                     // The new window takes it from the helper's disableTrackEvent, not from the
                     // stored key.
                     shownOn = qobject_cast<QXLicenseAgreementController*>(d)->doNotSendButton()->isChecked();
                   }});
  QXLicenseAgreementController().runModal();
  EXPECT_TRUE(shownOn);
}

TEST_F(About, ClosingEitherModalWindowEndsItsRun) {
  Prompter::setShared(nullptr);  // the real modal run
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    std::unique_ptr<QDialog> dialog;
    if (which == 0) dialog = std::make_unique<QXAcknowledgementController>();
    else dialog = std::make_unique<QXLicenseAgreementController>();
    // The timers are set first because runModal blocks; they fire in the dialog's own event loop.
    // With the dialog as their context they are dropped when it is destroyed, so neither can touch
    // this pass's variables in the next one.
    QTimer::singleShot(100, dialog.get(), [&] { dialog->close(); });
    bool ended = false;
    QTimer::singleShot(5000, dialog.get(), [&] {
      // If closing did not end the run, this ends it after five seconds with 99, so the comparison
      // below fails where the test would otherwise hang.
      if (!ended) dialog->done(99);
    });
    // QDialog has no runModal and the two classes share no other base that declares it, hence the
    // casts.
    const int result = which == 0 ? static_cast<QXAcknowledgementController*>(dialog.get())->runModal()
                                  : static_cast<QXLicenseAgreementController*>(dialog.get())->runModal();
    ended = true;
    // Closing a dialog rejects it, whereas the "Close" and "OK" buttons accept, so this result
    // shows that the window's closing ended the run.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
  }
  Prompter::setShared(&prompter);
}
