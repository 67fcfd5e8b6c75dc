// A cloud file or folder for the files pane: its children come `delayMs` after they are asked for, and
// its rename, delete and link answer from another thread as a service's do.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "core/filespane/QXBaseNode.h"

namespace quova {

// Stands in for an entry of a cloud tree, where a parent owns its children and a child points back
// weakly, so no ownership cycle arises. The first children() call on a folder starts a timer and
// returns nothing; when the timer fires, the node counts as loaded and childrenChanged tells
// listeners to ask again. This needs a running event loop on the asking thread. rename, remove and
// getLink call back from a detached thread and leave the name and the tree as they were.
class FakeCloudNode : public QXBaseNode {
 public:
  // Nodes have to be held by a shared_ptr, as made here, because the other methods rely on
  // shared_from_this.
  static std::shared_ptr<FakeCloudNode> make(const QString& name, bool folder, const QString& id = {}) {
    auto n = std::shared_ptr<FakeCloudNode>(new FakeCloudNode);
    n->name_ = name;
    n->folder_ = folder;
    n->id_ = id.isEmpty() ? name : id;
    return n;
  }
  void add(const std::shared_ptr<FakeCloudNode>& child) {
    child->parent_ = std::static_pointer_cast<FakeCloudNode>(shared_from_this());
    all_ << child;
  }
  QString name() const override { return name_; }
  bool isFolder() const override { return folder_; }
  bool isLeaf() const override { return !folder_; }
  // "Photo.JPG" gives "jpg". Without a dot lastIndexOf returns -1, so the whole name is used:
  // "README" gives "readme".
  QString fileType() const override { return name_.mid(name_.lastIndexOf('.') + 1).toLower(); }
  bool isCloudItem() const override { return true; }
  bool isLogin() const override { return login; }
  QString cloudServiceClassName() const override { return "LocalFolderService"; }
  QString cloudEntryId() const override { return id_; }
  NodePtr parentNode() const override { return parent_.lock(); }
  QList<int> indexPath() const override {
    QList<int> p;
    auto n = std::const_pointer_cast<FakeCloudNode>(std::static_pointer_cast<const FakeCloudNode>(shared_from_this()));
    // Walks up to the root and puts each position in front. The second child of the root's first
    // child gives {0, 1}; the root itself gives an empty path.
    for (auto par = n->parent_.lock(); par; n = par, par = par->parent_.lock()) p.prepend(int(par->all_.indexOf(n)));
    return p;
  }
  std::optional<NodeList> children() override {
    if (!folder_) return std::nullopt;
    // Repeated calls during a fetch start no second timer.
    if (!loaded_ && !fetching_) {
      fetching_ = true;
      // The weak pointer lets a node die while its fetch is pending; the timer then does nothing.
      std::weak_ptr<FakeCloudNode> w = std::static_pointer_cast<FakeCloudNode>(shared_from_this());
      QTimer::singleShot(delayMs, [w] {
        if (auto n = w.lock()) {
          n->fetching_ = false;
          n->loaded_ = true;
          emit n->childrenChanged();
        }
      });
    }
    // No value means a file or a folder still loading, whereas a loaded empty folder returns an
    // empty list.
    if (!loaded_) return std::nullopt;
    NodeList out;
    for (auto& c : all_) out << c;
    return out;
  }
  void setChildren(std::optional<NodeList> c) override {
    // Passing no value makes the next children() call fetch again. A list that is passed in is not
    // stored; the children remain those given to add.
    if (!c) loaded_ = false;
    emit childrenChanged();
  }
  void reloadChildren(std::function<void(NodePtr)> done) override {
    ++reloads;
    auto self = shared_from_this();
    // Here the strong pointer keeps the node alive until the timer fires. Completion is told
    // through `done` alone, with no childrenChanged.
    QTimer::singleShot(delayMs, [self, this, done] {
      loaded_ = true;
      if (done) done(self);
    });
  }
  // The item's own operations answer these codes (0: done), from another thread like a service's.
  void rename(const QString& name, std::function<void(long, QString)> done) override {
    renamedTo << name;
    // The code is copied before the thread starts, so the thread touches no member and may outlive
    // the node.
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

}  // namespace quova
