// The sidebar tests' surroundings: an archive window over recording collaborators whose cloud roots are
// picker items, the recording sign-in window, scripted panels, the fake clock, local-folder cloud accounts
// registered as a sign-in registers them, and the rows' texts by group.
#pragma once

#include <QDir>
#include <QRegularExpression>
#include <QMenu>
#include <QTest>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/SignInWindow.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/sidebar/SidebarGroups.h"
#include "core/sidebar/SidebarVolumes.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/WidgetPrompter.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingSignInWindow.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace sbtest {

using namespace quova;
using Registry = QXSingletonCloudServiceDictionary;
using Ref = QXSourceListViewController::RowRef;
namespace G = SidebarGroups;

// Answers as the scripted prompter does, after saving a screen of each alert as the program shows it
// (sidebar-alert-WORDS).
class ScreenPrompter final : public Prompter {
 public:
  // Keeps a reference, so the scripted prompter must outlive this one.
  explicit ScreenPrompter(ScriptedPrompter& inner) : inner_(inner) {}
  // The picture comes from a separate box that is never run; the answer is the scripted one.
  int runAlert(const AlertRequest& alert) override {
    save(alert);
    return inner_.runAlert(alert);
  }
  void beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) override {
    save(alert);
    inner_.beginAlertSheet(window, alert, std::move(done));
  }
  // Dialogs are passed on without a picture, as are dialog sheets.
  int runDialog(QDialog* dialog) override { return inner_.runDialog(dialog); }
  void beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) override {
    inner_.beginDialogSheet(window, dialog, std::move(done));
  }
  bool keyWindowIsPanel() const override { return inner_.keyWindowIsPanel(); }

 private:
  void save(const AlertRequest& alert) {
    const QString text = alert.message.isEmpty() ? alert.informativeText : alert.message;
    // The first four words, reduced to letters and joined by hyphens: "Delete 3 files now,
    // please?" gives "delete-files-now".
    QString name = text.section(' ', 0, 3).toLower().remove(QRegularExpression("[^a-z ]")).simplified().replace(' ', '-');
    // Alerts whose names come out the same share one picture, that of the first.
    if (saved_.contains(name)) return;
    saved_ << name;
    std::unique_ptr<QDialog> box(makeAlertBox(alert, nullptr));
    box->adjustSize();
    qvtest::SaveScreens(box.get(), "sidebar-alert-" + name);
  }
  ScriptedPrompter& inner_;
  QStringList saved_;
};

// Opens archive windows whose sidebar shows local folders as cloud accounts. A test registers
// accounts with account(), opens a window with open(), then reads and clicks rows by group and
// text. The shared prompter, clock, panels and sign-in window are doubles that are in place for
// the length of a test.
class SidebarTest : public qvwin::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Set after the base's SetUp, so that this wrapper is the prompter in use while the base's
    // scripted one still gives the answers.
    Prompter::setShared(&screens);
    // The registry is one object for the whole process, so it is emptied here and in TearDown to
    // keep accounts from reaching another test.
    Registry::getInstance().reset();
    Clock::setShared(&clock);
    SignInWindow::setShared(&signIn);
    Panels::setShared(&panels);
    // Set on the default host `c`; a test that gives open() a host of its own must set the maker
    // there if it needs cloud roots.
    c->makeCloudRoot = [](const std::shared_ptr<Stratoline::CloudService>& s) -> NodePtr {
      return PickerItemNode::make(PickerItemRef::initWithCloudService(s));
    };
  }
  void TearDown() override {
    // Windows go before documents, since each window was built on a plain pointer to its document.
    windows.clear();
    docs.clear();
    QCoreApplication::processEvents();
    SidebarVolumes::setSourceForTests({});
    Panels::setShared(nullptr);
    SignInWindow::setShared(nullptr);
    Clock::setShared(nullptr);
    Registry::getInstance().reset();
    WindowTest::TearDown();
  }

  // A window on the archive; the first one opened is window().
  QXZipArchiveWindow* open(const QString& file, std::shared_ptr<RecordingWindowHost> with = nullptr) {
    // Held by pointer, so the document's address stays the same when a later open() makes the
    // vector grow.
    docs.push_back(std::make_unique<QXZipArchive>());
    Load(*docs.back(), file);
    auto w = std::make_unique<QXZipArchiveWindow>(docs.back().get(), with ? with : c);
    w->resize(1100, 640);
    w->show();
    QCoreApplication::processEvents();
    windows.push_back(std::move(w));
    return windows.back().get();
  }
  // Needs an earlier open(): with no window yet, front() has nothing to return. sidebar(),
  // outline() and the row helpers below rest on this.
  QXZipArchiveWindow* window() { return windows.front().get(); }
  QXSourceListViewController* sidebar() { return window()->sourceViewController(); }
  QXSourceListOutlineView* outline() { return window()->sourceOutlineView(); }
  // Kept in row order, so an index in this list is the row's number in the group; rowOf() relies
  // on it.
  QStringList texts(const QString& group) {
    QStringList out;
    for (int i = 0; i < sidebar()->childrenForItem(group).size(); ++i) out << sidebar()->displayText(group, i);
    return out;
  }
  // The first row with exactly this text, or -1 when there is none.
  int rowOf(const QString& group, const QString& text) { return int(texts(group).indexOf(text)); }
  void click(const QString& group, const QString& text) {
    const int row = rowOf(group, text);
    // A failed ASSERT leaves click() but not the calling test, which goes on with its next
    // statement.
    ASSERT_GE(row, 0) << text.toStdString() << " in " << texts(group).join(", ").toStdString();
    outline()->clickRow({group, row});
  }
  // The account as a sign-in leaves it: its service under its identifier, the identifier and e-mail stored.
  std::shared_ptr<Stratoline::LocalFolderService> account(const QString& cloud, const QString& id, bool signedIn = true) {
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = (qvtest::TestRoot() + "/accounts/" + id).toStdString();
    o.accountIdentifier = id.toStdString();
    // Spaces are taken out of the kind's name, so "My Cloud" becomes "MyCloud".
    o.kindName = QString(cloud).remove(' ').toStdString();
    o.signedIn = signedIn;
    auto s = Stratoline::LocalFolderService::create(o);
    auto& registry = Registry::getInstance();
    // Entered under its identifier even when signedIn is false, so a test can show an account that
    // is signed out.
    registry.multicloudServiceDictionary().insert(id, s);
    // Linkora is registered as the service of its cloud name; another cloud has the identifier
    // stored with an address made from it, so "ann" gets "ann@localhost".
    if (cloud == "Linkora") registry.setCloudService(cloud, s);
    else registry.addCloudAccountIdentifier(id, cloud, id + "@localhost");
    return s;
  }
  // Must build the same path as account() does, so that files a test puts here appear in that
  // account.
  QString accountFolder(const QString& id) { return qvtest::TestRoot() + "/accounts/" + id; }

  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  std::vector<std::unique_ptr<QXZipArchive>> docs;
  std::vector<std::unique_ptr<QXZipArchiveWindow>> windows;
  // The base class's prompter is constructed before this member, so the reference is valid from
  // the start.
  ScreenPrompter screens{prompter};
  FakeClock clock;
  RecordingSignInWindow signIn;
  ScriptedPanels panels;
};

}  // namespace sbtest
