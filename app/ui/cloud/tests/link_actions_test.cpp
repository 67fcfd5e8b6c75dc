// The link actions of a cloud file: copying puts the link on the clipboard and says so; a refused link
// (unverified e-mail) or an empty one (not loaded) says why and leaves the clipboard as it was; mailing
// composes the link and the tail, and refused or empty links compose nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTest>

#include "core/cloud/PickerItemLinkActions.h"
#include "platform/MailComposer.h"
#include "platform/StringsTable.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

// Keeps every alert whole (the scripted prompter logs only the message).
class AlertRecorder final : public Prompter {
 public:
  QList<AlertRequest> alerts;
  // Returns 0 at once and shows nothing, so a test never blocks on a modal box.
  int runAlert(const AlertRequest& alert) override {
    alerts << alert;
    return 0;
  }
  // Calls done before returning, so whoever waits for the sheet's answer goes on within the same
  // call.
  void beginAlertSheet(QWidget*, const AlertRequest& alert, std::function<void(int)> done) override {
    alerts << alert;
    if (done) done(0);
  }
  int runDialog(QDialog*) override { return 0; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override {
    if (done) done(0);
  }
  bool keyWindowIsPanel() const override { return false; }
};

// Makes its own prompter and mail composer the shared ones for the length of a test. Both are
// members, so TearDown has to unset them before the fixture is destroyed.
class LinkActions : public ::testing::Test {
 protected:
  void SetUp() override {
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    MailComposer::setShared(&mail);
  }
  void TearDown() override {
    // An expected alert that never came is still in the script here and fails the test.
    EXPECT_EQ(prompter.remaining(), 0u);
    MailComposer::setShared(nullptr);
    Prompter::setShared(nullptr);
  }
  ScriptedPrompter prompter;
  RecordingMailComposer mail;
};

TEST_F(LinkActions, CopyingTakesOnlyARealLink) {
  const QString title = StringsTable::localized("kCopyLinkToPasteboardTitle");
  struct Case {
    const char* what;
    QString link;
    bool copied;
    QString informative;
  };
  const Case cases[] = {
      {"a link", "https://share.example/abc", true, StringsTable::localized("kCopyLinkToPasteboardMessage")},
      {"not verified", "kCopyLinkToPasteboardEmailNotVerified", false,
       StringsTable::localized("kCopyLinkToPasteboardEmailNotVerified")},
      {"no link", "", false, StringsTable::localized("kCopyLinkToPasteboardNoLink")},
  };
  AlertRecorder recorder;
  Prompter::setShared(&recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set afresh for each case: otherwise the link copied by the first case would still be there
    // when the refused ones check that nothing changed.
    QApplication::clipboard()->setText("what was there");
    recorder.alerts.clear();
    EXPECT_EQ(PickerItemLinkActions::copySelfAsLink(c.link), c.copied);
    EXPECT_EQ(QApplication::clipboard()->text(), c.copied ? c.link : QString("what was there"));
    // Stops the test on a wrong count, since the next lines read alerts[0].
    ASSERT_EQ(recorder.alerts.size(), 1);
    EXPECT_EQ(recorder.alerts[0].message, title);
    EXPECT_EQ(recorder.alerts[0].informativeText, c.informative);
    // Built from the expected texts, not from the recorded alert; the alert itself has been
    // compared above.
    std::unique_ptr<QDialog> box(makeAlertBox({title, c.informative, {}, AlertRequest::Style::Informational}, nullptr));
    qvtest::SaveScreens(box.get(), QString("cloud-link-alert-%1").arg(c.copied ? "copied" : c.link.isEmpty() ? "no-link" : "not-verified"));
  }
  // The recorder is local to this test, so the shared pointer must leave it before it goes out of
  // scope.
  Prompter::setShared(&prompter);
  // Both sides of the title check above come from the same table, so a table that gave back bare
  // keys would pass the loop. This line catches that.
  EXPECT_NE(title, "kCopyLinkToPasteboardTitle") << "the strings table has the texts";
}

TEST_F(LinkActions, MailingComposesTheLinkAndTheTail) {
  bool composed = false, called = false;
  EXPECT_TRUE(PickerItemLinkActions::mailSelfAsLink("https://share.example/abc", [&](bool ok) {
    composed = ok;
    called = true;
  }));
  // The callback may come after the call has returned, so the event loop runs until it does;
  // composed means nothing before then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return called; }));
  EXPECT_TRUE(composed);
  ASSERT_EQ(mail.count(), 1);
  const MailMessage m = mail.messages().first();
  EXPECT_TRUE(m.attachments.isEmpty());
  EXPECT_TRUE(m.body.startsWith("https://share.example/abc\n\n\n")) << m.body.toStdString();
  EXPECT_TRUE(m.body.contains(StringsTable::localized("kMailTailShortLinkURL")));

  // Each refused link must return false and use up one expected alert; no callback is passed.
  for (const QString& refused : {QString(), QString("kCopyLinkToPasteboardEmailNotVerified")}) {
    prompter.expectAlert(StringsTable::localized("kCopyLinkToPasteboardTitle"), "OK");
    EXPECT_FALSE(PickerItemLinkActions::mailSelfAsLink(refused));
  }
  EXPECT_EQ(mail.count(), 1);

  // A composer that reaches no mail program: the caller hears it (the composer shows its own alert).
  mail.setOutcome(MailOutcome::Failed);
  // Still true from the first mailing; without the reset the wait below would end before the
  // second callback.
  called = false;
  prompter.expectAlert("Not able to compose Email", "OK");
  // True says only that the link was accepted. That the mail program was not reached comes through
  // the callback, as false.
  EXPECT_TRUE(PickerItemLinkActions::mailSelfAsLink("https://share.example/x", [&](bool ok) {
    composed = ok;
    called = true;
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return called; }));
  EXPECT_FALSE(composed);
}

}  // namespace
