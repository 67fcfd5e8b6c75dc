// File-access records as one table of cases over real folders and files of the test's HOME: which
// requests show the panel, what is granted and what is stored; the root's name; and the record itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include "base/shell/QXSandboxFileAccess.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

class FileAccess : public ::testing::Test {
 public:
  void SetUp() override {
    UserDefaults::setStandard(nullptr);
    Panels::setShared(&panels);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    access().setForbidPermissionAsk(false);
    access().setCurrentAccessKey("fileAccessKey_" + dir("fav"));
  }
  void TearDown() override {
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
    Panels::setShared(nullptr);
    access().setForbidPermissionAsk(false);
    access().setCurrentAccessKey(QString());
    UserDefaults::setStandard(nullptr);
  }
  static QXSandboxFileAccess& access() { return QXSandboxFileAccess::shareInstance(); }
  static QString dir(const QString& name) {
    const QString p = qvtest::TestRoot() + "/" + name;
    QDir().mkpath(p);
    return p;
  }
  static QString file(const QString& name) {
    const QString p = qvtest::TestRoot() + "/" + name;
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return p;
  }
  static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }
  // One request; the granted path ("" when the block got none, "-" when it was not called).
  QString request(const QString& path, bool persist, bool* answer) {
    QString got = "-";
    *answer = access().requestAccessPermissionsForFileURL(url(path), persist, [&](const QUrl& u) { got = u.toLocalFile(); });
    return got;
  }
  QString stored() { return access().bookmarkDataForURL({}).value("path").toString(); }

  ScriptedPanels panels;
  ScriptedPrompter prompter;
};

}  // namespace

TEST_F(FileAccess, RequestsGrantStoreOrAsk) {
  struct Case {
    const char* name;
    std::function<QString(FileAccess&)> prepare;  // makes the item; returns the path to request
    std::optional<QString> panelChoice;           // the panel's answer (nothing: cancelled)
    bool forbid;
    bool expectPanel, expectAnswer;
    std::function<QString(const QString&)> expectGranted;  // from the requested path
    std::function<QString(const QString&)> expectStored;
  };
  const auto same = [](const QString& p) { return p; };
  const auto none = [](const QString&) { return QString(); };
  const QString chosen = dir("chosen");
  const std::vector<Case> cases = {
      {"accessible folder, granted with no panel and stored", [](FileAccess&) { return dir("fav"); }, std::nullopt, false,
       false, true, same, same},
      {"a second request answers the same", [](FileAccess& t) {
         bool a;
         t.request(dir("fav"), true, &a);
         return dir("fav");
       },
       std::nullopt, false, false, true, same, same},
      {"replaced by another of the same name, renewed silently", [](FileAccess& t) {
         bool a;
         t.request(dir("fav"), true, &a);
         // The old folder moves away and keeps its inode, so the new one has another.
         QDir().rename(dir("fav"), qvtest::TestRoot() + "/fav-old");
         return dir("fav");
       },
       std::nullopt, false, false, true, same, same},
      {"vanished favourite, the panel's folder is stored", [](FileAccess& t) {
         bool a;
         t.request(dir("fav"), true, &a);
         QDir(dir("fav")).removeRecursively();
         return qvtest::TestRoot() + "/fav";
       },
       chosen, false, true, true, [chosen](const QString&) { return chosen; },
       [chosen](const QString&) { return chosen; }},
      {"vanished favourite, cancelled", [](FileAccess&) { return qvtest::TestRoot() + "/gone"; }, std::nullopt, false,
       true, false, [](const QString&) { return QString("-"); }, none},
      {"forbidden to ask", [](FileAccess&) { return qvtest::TestRoot() + "/gone"; }, std::nullopt, true, false, false,
       none, none},
      {"nothing stored without persistence", [](FileAccess&) { return dir("fav"); }, std::nullopt, false, false, true,
       same, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserDefaults::standard().removeObject(access().currentAccessKey());
    QDir(qvtest::TestRoot() + "/fav").removeRecursively();
    access().setForbidPermissionAsk(false);
    const QString path = c.prepare(*this);
    access().setForbidPermissionAsk(c.forbid);
    const auto before = panels.requests().size();
    if (c.panelChoice) panels.answer({true, {*c.panelChoice}, {}});
    else if (c.expectPanel) panels.answer({false, {}, {}});
    bool answer = false;
    const bool persist = std::string(c.name) != "nothing stored without persistence";
    const QString granted = request(path, persist, &answer);
    EXPECT_EQ(panels.requests().size() - before, c.expectPanel ? 1 : 0);
    EXPECT_EQ(answer, c.expectAnswer);
    EXPECT_EQ(granted, c.expectGranted(path));
    EXPECT_EQ(stored(), c.expectStored(path));
    if (c.expectPanel) {
      EXPECT_EQ(panels.requests().last().prompt, "Allow");
      EXPECT_TRUE(panels.requests().last().title.contains("Please select the file, \""));
    }
    // A stored record names the folder as it is now.
    if (!stored().isEmpty()) {
      EXPECT_FALSE(QXSandboxFileAccess::resolve(access().bookmarkDataForURL({})).stale);
    }
  }
}

TEST_F(FileAccess, WithoutAKeyNothingIsStored) {
  access().setCurrentAccessKey(QString());
  bool answer = false;
  EXPECT_EQ(request(dir("fav"), true, &answer), dir("fav"));
  EXPECT_TRUE(answer);
  EXPECT_TRUE(access().bookmarkDataForURL({}).isEmpty());
  EXPECT_TRUE(access().persistPermissionURL(url(dir("fav"))).isEmpty() == false);  // made, kept nowhere
  EXPECT_TRUE(access().bookmarkDataForURL({}).isEmpty());
}

TEST_F(FileAccess, RecentFilesAskOnlyForAVanishedFile) {
  struct Case {
    const char* name;
    std::optional<QString> choice;  // the panel's answer (nothing: cancelled)
  };
  const QString other = file("other.txt");
  for (const Case& c : std::vector<Case>{{"another file chosen", other}, {"cancelled", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    UserDefaults::standard().removeObject("MRUBookmarks");
    const QString doc = file("report.txt");
    ASSERT_TRUE(access().requestRecentAccessPermissionsForFileURL(url(doc), true, {}));
    EXPECT_TRUE(panels.requests().isEmpty());
    EXPECT_EQ(access().getSecurityBookmark(url(doc)).toLocalFile(), doc);
    QFile::remove(doc);
    UserDefaults::standard().removeObject("MRUBookmarks");
    if (c.choice) panels.answer({true, {*c.choice}, {}});
    else panels.answer({false, {}, {}});
    prompter.expectAlert("", "OK");
    bool called = false;
    EXPECT_FALSE(access().requestRecentAccessPermissionsForFileURL(url(doc), true, [&](const QUrl&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(prompter.log().join('\n').contains("\"report.txt\" and then click Allow."));
    // Nothing stored: neither the expected file nor the other one.
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("MRUBookmarks").isEmpty());
    panels = ScriptedPanels();
    Panels::setShared(&panels);
  }
}

TEST_F(FileAccess, AStaleRecentRecordIsRenewedSilently) {
  const QString doc = file("notes.txt");
  ASSERT_TRUE(access().addSecurityBookmark(url(doc)));
  const QVariantMap before = UserDefaults::standard().dictionaryForKey("MRUBookmarks").value(doc).toMap();
  QFile::rename(doc, qvtest::TestRoot() + "/notes-old.txt");
  file("notes.txt");
  QString got;
  EXPECT_TRUE(access().requestRecentAccessPermissionsForFileURL(url(doc), true, [&](const QUrl& u) { got = u.toLocalFile(); }));
  EXPECT_EQ(got, doc);
  EXPECT_TRUE(panels.requests().isEmpty());
  const QVariantMap after = UserDefaults::standard().dictionaryForKey("MRUBookmarks").value(doc).toMap();
  EXPECT_FALSE(QXSandboxFileAccess::resolve(after).stale);
  EXPECT_NE(after.value("inode"), before.value("inode"));
}

TEST_F(FileAccess, TheRootIsNamedByItsFileSystem) {
  const QString root = QXSandboxFileAccess::getFileStrForURL(QUrl::fromLocalFile("/"));
  EXPECT_NE(root, "/");
  EXPECT_FALSE(root.isEmpty());
  const QString label = QStorageInfo::root().name();
  EXPECT_EQ(root, label.isEmpty() ? QString("Computer") : label);
  EXPECT_EQ(QXSandboxFileAccess::getFileStrForURL(url(dir("fav"))), "fav");
}

TEST_F(FileAccess, AnUnreadableItemIsNotGranted) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const QString locked = file("locked.txt");
  QFile::setPermissions(locked, QFileDevice::WriteOwner);
  access().setForbidPermissionAsk(true);
  bool answer = true;
  EXPECT_EQ(request(locked, true, &answer), "");
  EXPECT_FALSE(answer);
}
