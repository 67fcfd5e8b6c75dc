// A files pane controller over a recording host, a fake cloud item for cloud trees, and waits for the
// pane's worker listings.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <thread>

#include "filespane/ChildrenLoading.h"
#include "filespane/QXFileExpandedViewController.h"
#include "filespane/Thumbnails.h"
#include "filespane/tests/TreeMaker.h"
#include "platform/ScriptedPrompter.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"

namespace fptest {

// Drives a files pane in tests and records what it asks of its host. waitFor() runs the Qt event
// loop until a condition holds, which lets timers fire and posted results arrive. FakeCloudNode
// answers listings from such timers and its other operations from detached threads. PaneRig builds
// the pane over callbacks that add a line to calls; a test loads a folder, settles, then checks
// the models and those lines.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition met in the last pass counts; false means the time ran out.
  return done();
}

// A cloud file or folder: its children come `delayMs` after they are asked for.
class FakeCloudNode : public quova::QXBaseNode {
 public:
  static std::shared_ptr<FakeCloudNode> make(const QString& name, bool folder, const QString& id = {}) {
    auto n = std::shared_ptr<FakeCloudNode>(new FakeCloudNode);
    n->name_ = name;
    n->folder_ = folder;
    // Without an ID the name serves, so siblings of the same name need IDs of their own to be told
    // apart.
    n->id_ = id.isEmpty() ? name : id;
    return n;
  }
  void add(const std::shared_ptr<FakeCloudNode>& child) {
    // The parent is held weakly and the child strongly, so the two do not keep each other alive.
    // shared_from_this() needs a parent that came from make().
    child->parent_ = std::static_pointer_cast<FakeCloudNode>(shared_from_this());
    all_ << child;
  }
  QString name() const override { return name_; }
  bool isFolder() const override { return folder_; }
  bool isLeaf() const override { return !folder_; }
  // "X.TGZ" gives "tgz"; a name without a dot gives the whole name, since -1 + 1 starts at 0.
  QString fileType() const override { return name_.mid(name_.lastIndexOf('.') + 1).toLower(); }
  bool isCloudItem() const override { return true; }
  bool isLogin() const override { return login; }
  QString cloudServiceClassName() const override { return "LocalFolderService"; }
  QString cloudEntryId() const override { return id_; }
  quova::NodePtr parentNode() const override { return parent_.lock(); }
  QList<int> indexPath() const override {
    QList<int> p;
    auto n = std::const_pointer_cast<FakeCloudNode>(std::static_pointer_cast<const FakeCloudNode>(shared_from_this()));
    // n takes the old parent before par moves up, so each step looks for a node in its own
    // parent's list. Prepending puts the top level first.
    for (auto par = n->parent_.lock(); par; n = par, par = par->parent_.lock()) p.prepend(int(par->all_.indexOf(n)));
    return p;
  }
  // The first call returns nothing and starts the timer; after childrenChanged() the next call
  // returns the list. Even with a delay of 0 the answer needs a turn of the event loop.
  std::optional<quova::NodeList> children() override {
    if (!folder_) return std::nullopt;
    // fetching_ keeps repeated calls during the delay from starting more timers.
    if (!loaded_ && !fetching_) {
      fetching_ = true;
      // Held weakly, so a node dropped before the timer fires is not kept alive by it.
      std::weak_ptr<FakeCloudNode> w = std::static_pointer_cast<FakeCloudNode>(shared_from_this());
      QTimer::singleShot(delayMs, [w] {
        if (auto n = w.lock()) {
          n->fetching_ = false;
          n->loaded_ = true;
          emit n->childrenChanged();
        }
      });
    }
    if (!loaded_) return std::nullopt;
    quova::NodeList out;
    for (auto& c : all_) out << c;
    return out;
  }
  void setChildren(std::optional<quova::NodeList> c) override {
    // A given list is not stored, as all_ stays the source; only an absent one counts, and makes
    // the next children() fetch again.
    if (!c) loaded_ = false;
    emit childrenChanged();
  }
  void reloadChildren(std::function<void(quova::NodePtr)> done) override {
    ++reloads;
    auto self = shared_from_this();
    // self keeps the node alive until the timer fires, which keeps the captured this valid.
    // childrenChanged() is not emitted here; only done tells of the result.
    QTimer::singleShot(delayMs, [self, this, done] {
      loaded_ = true;
      if (done) done(self);
    });
  }
  // The item's own operations answer these codes (0: done), from another thread like a service's.
  void rename(const QString& name, std::function<void(long, QString)> done) override {
    renamedTo << name;
    // Copied before the thread starts, so the thread does not touch the node, which may be gone or
    // changed by then.
    const long code = renameCode;
    std::thread([done, code] { done(code, code ? QString("rename failed %1").arg(code) : QString()); }).detach();
  }
  void remove(std::function<void(long, QString)> done) override {
    ++removes;
    const long code = removeCode;
    std::thread([done, code] { done(code, code ? QString("delete failed %1").arg(code) : QString()); }).detach();
  }
  void getLink(std::function<void(QString)> done) override {
    const QString answer = link.isEmpty() ? "https://share.example/" + name_ : link;
    std::thread([done, answer] { done(answer); }).detach();
  }
  bool login = true;
  int delayMs = 0;
  int reloads = 0;
  long renameCode = 0, removeCode = 0;
  QString link;
  QStringList renamedTo;
  int removes = 0;

 private:
  QString name_, id_;
  bool folder_ = false;
  bool loaded_ = false, fetching_ = false;
  std::weak_ptr<FakeCloudNode> parent_;
  QList<std::shared_ptr<FakeCloudNode>> all_;
};

struct PaneRig {
  QStringList calls;
  qint64 itemCount = 3;
  bool addSupport = true;
  int archiveViewType = 1;
  std::unique_ptr<quova::QXFileExpandedViewController> pane;

  quova::FilesPaneHost host() {
    quova::FilesPaneHost h;
    // The callbacks read the rig's fields at each call, so a test can change them after the pane
    // is made. They hold this, so the rig must stay where it was built.
    h.archiveItemCount = [this] { return itemCount; };
    h.archiveSupportsAddFiles = [this] { return addSupport; };
    h.zipFileNameArray = [] {
      return QStringList{"zip", "zipx", "lha", "lzh", "rar", "7z", "gz", "tgz", "tar", "z",
                         "tz",  "taz",  "xz",  "txz", "bz",  "bz2", "tbz", "tbz2", "vhd", "vmdk"};
    };
    h.loadRecentArchiveWithUrl = [this](const QUrl& u) { calls << "loadRecentArchive " + u.fileName(); };
    h.activeZipPaneShow = [this] { calls << "activeZipPaneShow"; };
    h.zipBarShowSelectedBackground = [this](bool s) { calls << QString("zipBar.selected %1").arg(s); };
    h.sourceListModeBlock = [this] { calls << "sourceListMode"; };
    h.archiveViewType = [this] { return archiveViewType; };
    h.updateArchiveViewTypeState = [this](int t) { calls << QString("archiveViewType %1").arg(t); };
    // Only the last part of each path is recorded, which keeps the line independent of the test
    // folder: "add a.txt,b.txt way 2".
    h.addFilesFromFilePane = [this](const QStringList& p, int way) {
      QStringList names;
      for (const QString& s : p) names << s.mid(s.lastIndexOf('/') + 1);
      calls << QString("add %1 way %2").arg(names.join(',')).arg(way);
    };
    h.openUrl = [this](const QUrl& u) {
      calls << "openUrl " + u.fileName();
      return true;
    };
    h.openFileWithApplication = [this](const QUrl& file, const QString& app) {
      calls << "openWith " + file.fileName() + " " + app;
      return true;
    };
    h.runBackup = [this](const QString& p, bool show, const QString& source) {
      calls << QString("runBackup %1 %2 %3").arg(p.mid(p.lastIndexOf('/') + 1)).arg(show).arg(source);
    };
    return h;
  }

  // The pane opens in the given view type (the stored one when -2).
  explicit PaneRig(int viewType = 0) {
    // Stored before the pane is made, because the pane takes its opening view type from this
    // setting.
    if (viewType != -2) quova::UserDefaults::standard().setInteger("LastFilePaneViewType", viewType);
    pane = std::make_unique<quova::QXFileExpandedViewController>(host());
  }

  bool settle() {
    return waitFor([this] {
      // Both models are asked besides the pending listings, so the wait covers whichever view is
      // in use.
      return quova::ChildrenLoading::pending() == 0 && !pane->arrayModel()->isLoading() && !pane->treeModel()->isLoading();
    });
  }
  void load(const QString& dir) {
    pane->loadFileWithUrl(QUrl::fromLocalFile(dir));
    // A failed ASSERT returns from load() only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(settle());
  }
  quova::NodePtr child(const QString& name) {
    // Looks at the top level only and gives a null pointer when the name is absent, so callers
    // check it first.
    for (const auto& n : pane->arrayModel()->topNodes())
      if (n->name() == name) return n;
    return {};
  }
  QStringList selectedNames() const {
    QStringList out;
    for (const auto& n : pane->selectedObjects()) out << n->name();
    return out;
  }
  int count(const QString& prefix) const {
    int n = 0;
    // The comparison adds 1 for each line that starts with the prefix, so "add" also counts "add
    // a.txt way 0".
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

}  // namespace fptest
