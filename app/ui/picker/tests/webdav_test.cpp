// The picker over rclone: `rclone serve webdav` on 127.0.0.1 as a Dropbox account (a remote of a fresh
// rclone configuration). Browsing lists the served folder; a new folder, a rename and a delete made in
// the picker show up in `rclone lsjson` of the remote.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/picker/PickerModes.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/picker/QXNewFolderWindowController.h"
#include "ui/picker/QXPickerWindowController.h"

using namespace quova;
using qvcloud::WaitFor;

namespace {

// Edits go through the picker and are checked by a second rclone process, so a change that reached
// only the picker's own model does not pass.
class WebdavPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, but TearDown still runs, so it has to cope with a
    // server never started and a null service.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    served = root + "/served";
    QDir().mkpath(served + "/docs");
    // b.txt exists only in docs, which is how the test tells that folder from the top. Each file
    // is closed at the end of its turn, so the content is on disk before the server starts.
    for (const char* name : {"a.zip", "docs/b.txt"}) {
      QFile f(served + "/" + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("content");
    }
    conf = root + "/rclone.conf";
    QString out;
    ASSERT_TRUE(dav.start(served, conf, &out)) << out.toStdString();
    service = dav.service();
    // The key has to equal the identifier the test gives the picker. Listed() uses the same word
    // as the remote's name.
    QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("dav", service);
  }
  void TearDown() override {
    service.reset();
    dav.stop();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    // The prompter is a member and dies after TearDown, so the shared pointer to it is cleared
    // first.
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // The names `rclone lsjson` lists in a folder of the remote.
  QStringList Listed(const QString& folder) {
    QProcess ls;
    ls.start("rclone", {"lsjson", "--config", conf, "dav:" + folder});
    EXPECT_TRUE(ls.waitForFinished(30000));
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(ls.readAllStandardOutput()).array()) names << v.toObject()["Name"].toString();
    // Sorted, so a whole listing can be compared with a fixed list.
    names.sort();
    return names;
  }
  // The listing arrives from the server asynchronously, so the top rows are polled for up to 20
  // seconds. A name that never appears gives an invalid index, which callers check with isValid().
  static QModelIndex Row(QXPickerWindowController& p, const QString& name) {
    auto* m = p.state().model();
    QModelIndex found;
    WaitFor([&] {
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == name) found = m->index(r, 0);
      return found.isValid();
    }, 20000);
    return found;
  }

  QString root, served, conf;
  qvcloud::WebdavAccount dav;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::CloudService> service;
};

TEST_F(WebdavPicker, BrowseNewFolderRenameAndDelete) {
  QXPickerWindowController p;
  p.setPickerCloudServiceName("Dropbox");
  p.setCloudIdentifier("dav");
  p.setPickerStyleMask(picker::kModeAddFiles);
  // View type 1 is the list, whose selection model the steps below use.
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  // -99 stands for "not ended yet"; the completion given to showWindow overwrites it.
  int code = -99;
  // The steps run while the picker is up. A failed ASSERT in here returns from the lambda only,
  // not from the test.
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog*) {
                     ASSERT_TRUE(Row(p, "a.zip").isValid());
                     ASSERT_TRUE(Row(p, "docs").isValid());
                     // Into docs and back.
                     p.listView()->selectionModel()->select(Row(p, "docs"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                     // gotoFolder takes the model's item, not its index, hence the lookup through
                     // itemAt.
                     p.state().gotoFolder(*p.state().model()->itemAt(Row(p, "docs")));
                     ASSERT_TRUE(Row(p, "b.txt").isValid());
                     p.goBack();
                     ASSERT_TRUE(Row(p, "a.zip").isValid());
                     // A new folder at the top.
                     p.listView()->clearSelection();
                     // Queued before createFolderToCloud, because the dialog comes up as a result
                     // of that call.
                     prompter.expect({"dialog", "NewFolderWindow", "accept", [](QDialog* d) {
                                        static_cast<QXNewFolderWindowController*>(d)->theNewFolderNameField()->setText("made");
                                      }});
                     p.createFolderToCloud();
                     // The dialog's acceptance only starts the request, so the remote is asked
                     // repeatedly until the folder is there.
                     ASSERT_TRUE(WaitFor([&] { return Listed("").contains("made"); }, 30000));
                     // A rename of a.zip.
                     p.listView()->selectionModel()->select(Row(p, "a.zip"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                     prompter.expect({"dialog", "renameSheet", "accept", [](QDialog* d) {
                                        d->findChild<QLineEdit*>("fileNameField")->setText("renamed.zip");
                                      }});
                     p.presentPanelToRenameItem();
                     ASSERT_TRUE(WaitFor([&] { return Listed("").contains("renamed.zip"); }, 30000));
                     // A delete of the renamed file.
                     p.listView()->selectionModel()->select(Row(p, "renamed.zip"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                     prompter.expectAlert("Delete \"renamed.zip\"?", "Delete");
                     p.presentPanelToDeleteItems();
                     ASSERT_TRUE(WaitFor([&] { return !Listed("").contains("renamed.zip"); }, 30000));
                     // Ends the showing, which runs the completion and releases the wait below.
                     p.closePicker();
                   }});
  p.showWindow(nullptr, nullptr, [&](int c) { code = c; });
  ASSERT_TRUE(WaitFor([&] { return code != -99; }, 120000));
  // The exact list also shows that a.zip did not survive under its first name: it became
  // renamed.zip, and that was deleted.
  EXPECT_EQ(Listed(""), (QStringList{"docs", "made"}));
  // Zero left means that each scripted dialog and alert really came up.
  EXPECT_EQ(prompter.remaining(), 0u);
}

}  // namespace
