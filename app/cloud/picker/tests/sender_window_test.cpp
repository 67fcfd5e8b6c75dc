// The picker window's lifetime against the window it is shown on: a sender window destroyed first, after
// a showing or while the sheet is up, leaves the picker its window and a working next showing; a picker
// destroyed first takes its window off the sender's.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>

#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "cloud/picker/PickerModes.h"
#include "cloud/picker/widgets/QXPickerWindow.h"
#include "cloud/picker/widgets/QXPickerWindowController.h"
#include "cloud/tests/CloudTestSupport.h"
#include "platform/ScriptedPrompter.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;
using namespace quova::picker;
using qvcloud::WaitFor;

namespace {

// Runs the picker window against real sender widgets and checks who still exists after either side
// is destroyed. The fixture registers a local-folder account as "Dropbox" and a scripted prompter
// that plays the user: each test queues what to do when the dialog opens, then calls showWindow().
// PickAZip() is one complete showing, used both as the normal case and as proof that the picker
// still works after a sender is gone. The service's using count shows whether a showing has
// released the account.
class PickerSenderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(qvtest::TestRoot() + "/defaults.ini"));
    Prompter::setShared(&prompter);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    // The dictionary is a singleton shared by the tests of the process, so it is emptied before
    // the account is registered as well as afterwards.
    QXSingletonCloudServiceDictionary::getInstance().reset();
    account = qvcloud::FilledAccount(qvtest::TestRoot() + "/account", {"a.zip", "b.txt"});
    QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", account);
  }
  // The shared prompter points to a member of this fixture and has to be unset before the fixture
  // is destroyed.
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  static std::unique_ptr<QXPickerWindowController> Picker() {
    auto p = std::make_unique<QXPickerWindowController>();
    p->setPickerCloudServiceName("Dropbox");
    p->setCloudIdentifier("acct1");
    p->setPickerStyleMask(kModeOpen);
    return p;
  }
  // The widget has no parent, so the caller owns it and must delete it.
  static QWidget* Sender() {
    auto* w = new QWidget;
    w->resize(800, 600);
    w->show();
    return w;
  }
  // Shows the picker on `sender`, picks a.zip and opens it; answers the code.
  int PickAZip(QXPickerWindowController& p, QWidget* sender) {
    // A start value that stands for "not answered yet"; the wait below ends once the handler has
    // stored another code.
    int code = -99;
    prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                       d->show();
                       // The rows arrive asynchronously, so the search for a.zip has to wait until
                       // the root is listed. A failed assertion here leaves just this lambda, not
                       // the test.
                       ASSERT_TRUE(WaitFor([&] { return p.state().model()->isRootListed(); }));
                       auto* m = p.state().model();
                       for (int r = 0; r < m->rowCount(); ++r)
                         if (m->index(r, 0).data().toString() == "a.zip")
                           p.currentView()->selectionModel()->select(
                               m->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                       p.openButton()->click();
                     }});
    p.showWindow(sender, nullptr, [&](int c) { code = c; });
    EXPECT_TRUE(WaitFor([&] { return code != -99; }));
    return code;
  }
  int UsingCount() { return QXSingletonCloudServiceDictionary::getInstance().usingCount("Dropbox"); }

  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::LocalFolderService> account;
};

TEST_F(PickerSenderWindow, ASenderWindowDestroyedAfterAShowingLeavesThePickerItsWindow) {
  auto p = Picker();
  QWidget* first = Sender();
  EXPECT_EQ(PickAZip(*p, first), kCodeOpen);
  // A QPointer turns null when its object is destroyed, so the checks below can ask about the
  // window without touching freed memory.
  QPointer<QXPickerWindow> window = p->pickerWindow();
  EXPECT_EQ(window->parentWidget(), first);
  // Qt deletes a widget's children along with it, so the window survives only if it has been taken
  // off the sender before that point.
  delete first;
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window->parentWidget(), nullptr);
  // The next showing, on another window, works as the first did.
  std::unique_ptr<QWidget> second(Sender());
  EXPECT_EQ(PickAZip(*p, second.get()), kCodeOpen);
  ASSERT_EQ(p->selectedObjects().size(), 1);
  EXPECT_EQ(p->selectedObjects().front().name(), "a.zip");
  EXPECT_EQ(p->pickerWindow()->parentWidget(), second.get());
  EXPECT_EQ(UsingCount(), 0);
  p.reset();  // the picker goes first this time: its window leaves the sender's
  EXPECT_TRUE(second->findChildren<QXPickerWindow*>().isEmpty());
}

TEST_F(PickerSenderWindow, ASenderWindowDestroyedWhileTheSheetShowsEndsTheShowingUnanswered) {
  auto p = Picker();
  QPointer<QWidget> first = Sender();
  bool handled = false;
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                     d->show();
                     EXPECT_EQ(UsingCount(), 1);
                     // The sender goes while the dialog's script is still running. The showing has
                     // to be over and the account released as soon as the delete returns, with no
                     // turn of the event loop between.
                     delete first.data();
                     EXPECT_FALSE(p->isShowing());
                     EXPECT_EQ(UsingCount(), 0);
                   }});
  p->showWindow(first, nullptr, [&](int) { handled = true; });
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
  // Gives an answer that was posted late the chance to arrive, so that the check on handled means
  // something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(handled);
  ASSERT_NE(p->pickerWindow(), nullptr);
  EXPECT_FALSE(p->pickerWindow()->isVisible());
  std::unique_ptr<QWidget> second(Sender());
  EXPECT_EQ(PickAZip(*p, second.get()), kCodeOpen);
  EXPECT_EQ(UsingCount(), 0);
}

TEST_F(PickerSenderWindow, APickerDestroyedFirstLeavesTheSenderWindowWhole) {
  QWidget* sender = Sender();
  auto p = Picker();
  EXPECT_EQ(PickAZip(*p, sender), kCodeOpen);
  QPointer<QXPickerWindow> window = p->pickerWindow();
  p.reset();
  // Here the window is still a child of a living sender, so it goes only if the picker destroys it
  // itself.
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(sender->findChildren<QXPickerWindow*>().isEmpty());
  delete sender;
}

}  // namespace
