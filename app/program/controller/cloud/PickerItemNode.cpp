// The listing arrives on the main thread (the picker item hands it there); the node then tells its
// observers that its children changed. The walk's listings run on the service's threads; its
// bookkeeping and the flat list stay on the main thread.
#include "program/controller/cloud/PickerItemNode.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/MainThread.h"

namespace quova {

// Turns an account's cloud listings into a tree of nodes and keeps a flat list of the files found
// at the tree's top. A listing goes through fetch(): its answer becomes child nodes, setChildren()
// puts them in place, and gather() updates the top item's list and queues the folders for
// walkNext(), which fetches them in turn, so the walk feeds itself. A parent owns its children
// while a child holds its parent weakly, so whoever holds the top item keeps the tree alive.
// Renaming and removing finish by listing the parent again, which puts new nodes in place of the
// old.
std::shared_ptr<PickerItemNode> PickerItemNode::make(PickerItemRef item, const std::shared_ptr<PickerItemNode>& oldParent) {
  auto n = std::shared_ptr<PickerItemNode>(new PickerItemNode(std::move(item)));
  n->oldParent_ = oldParent;
  return n;
}

// The part after the last dot, in lower case: "Photos.TAR.GZ" gives "gz", a name without a dot
// gives "".
QString PickerItemNode::fileType() const { return QFileInfo(item_.name()).suffix().toLower(); }

QString PickerItemNode::documentKind() const {
  if (!item_.isLeaf()) return QObject::tr("Folder");
  static const QMimeDatabase db;
  // Matched by name alone, since the file's bytes are not at hand; an unknown extension yields the
  // database's default type.
  const QMimeType type = db.mimeTypeForFile(item_.name(), QMimeDatabase::MatchExtension);
  return type.isDefault() ? QString("--") : type.comment();
}

QDateTime PickerItemNode::modificationDate() const {
  const double t = item_.modificationTime();
  // Seconds with a fraction become whole milliseconds: 1.5 gives 1500. Zero or less counts as no
  // date and gives an invalid QDateTime.
  return t > 0 ? QDateTime::fromMSecsSinceEpoch(qint64(t * 1000)) : QDateTime();
}

bool PickerItemNode::isLogin() const { return item_.cloudService() && item_.cloudService()->isLogin(); }

QString PickerItemNode::cloudServiceClassName() const {
  return item_.cloudService() ? QString::fromStdString(item_.cloudService()->className()) : QString();
}

DeletionNode PickerItemNode::deletionNode() const {
  const auto& service = item_.cloudService();
  if (item_.isRoot() || item_.isLocal() || !service) return {};
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const QString identifier = QString::fromStdString(service->getAccountIdentifier());
  // A service of another kind (a local folder) goes by the name the registry keeps it or its account under.
  QString cloud = QXSingletonCloudServiceDictionary::getCloudServiceName(service);
  if (cloud.isEmpty()) cloud = registry.cloudNameOfService(service);
  if (cloud.isEmpty()) {
    // Last resort: the map goes from cloud name to account identifiers, and the first cloud
    // listing this identifier wins.
    const QVariantMap accounts = registry.getMutliCloudIdentifierDictionary();
    for (auto it = accounts.begin(); it != accounts.end() && cloud.isEmpty(); ++it)
      if (it.value().toStringList().contains(identifier)) cloud = it.key();
  }
  if (cloud.isEmpty()) return {};
  // This cloud goes without an account identifier, which also skips the e-mail lookup below.
  const QString account = cloud == "Linkora" ? QString() : identifier;
  const QString email = account.isEmpty() ? QString() : QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(account);
  return DeletionNode::cloud(cloud, account, email.isNull() ? QString("") : email, cloudPath(), item_.entryId(), item_.parentId());
}

// Climbs to the top item, putting each position in front: the third child of the top's first
// folder gives [0, 2]. The top item itself gives an empty path.
QList<int> PickerItemNode::indexPath() const {
  QList<int> path;
  auto node = std::static_pointer_cast<const PickerItemNode>(shared_from_this());
  while (auto p = node->oldParent_.lock()) {
    const NodeList kids = p->children_.value_or(NodeList{});
    qsizetype at = -1;
    for (qsizetype i = 0; i < kids.size(); ++i)
      if (kids[i].get() == node.get()) at = i;
    // A newer listing has replaced this node or a folder above it, so no position exists; the
    // empty result is the same as the top item's.
    if (at < 0) return {};
    path.prepend(int(at));
    node = p;
  }
  return path;
}

std::optional<NodeList> PickerItemNode::children() {
  if (isLeaf()) return std::nullopt;
  // Views may ask again and again while the answer is pending; fetching_ keeps that to one
  // listing.
  if (!children_ && !fetching_) fetch({});
  return children_;
}

// Leaves the flat list alone; fetch() calls gather() after this to bring it up to date.
void PickerItemNode::setChildren(std::optional<NodeList> children) {
  children_ = std::move(children);
  emit childrenChanged();
}

void PickerItemNode::reloadChildren(std::function<void(NodePtr)> done) { fetch(std::move(done)); }

void PickerItemNode::fetch(std::function<void(NodePtr)> done, std::function<void()> settled) {
  // Listings of one folder may overlap (the walk's and a reload's) and answer in any order. Only an
  // answer newer than the children in place replaces them: an older one would put new nodes in place of
  // those a caller is listing further down, and their answers would then find no node.
  const quint64 asked = ++listingsAsked_;
  fetching_ = true;
  std::weak_ptr<PickerItemNode> weak = std::static_pointer_cast<PickerItemNode>(shared_from_this());
  item_.reloadChildren([weak, asked, done = std::move(done), settled = std::move(settled)](QList<PickerItemRef> items, QString error) {
    // Runs before the node is looked up, so that a walk listing gives its turn back even if its
    // folder was dropped meanwhile.
    if (settled) settled();
    auto self = weak.lock();
    if (!self) return;
    // With listings 1 and 2 under way and 2 answering first, 2 is applied and 1 is then ignored (1
    // > 2 fails), though its `done` still runs.
    if (asked > self->listingApplied_) {
      self->listingApplied_ = asked;
      // If 1 answers first instead, 1 < 2 keeps the node marked as fetching until 2 has come.
      self->fetching_ = self->listingApplied_ < self->listingsAsked_;
      self->error_ = error;
      NodeList kids;
      for (PickerItemRef& i : items) kids << make(std::move(i), self);
      // This copy keeps the replaced folders alive through gather(), which climbs from files to
      // their folders by weak pointers; without it the climb would stop short and stale files
      // would stay in the flat list.
      const std::optional<NodeList> before = self->children_;
      self->setChildren(kids);
      self->gather(before, kids);
    }
    if (done) done(self);
  });
}

// A node whose parent has gone counts as its own top item and gathers into its own list.
std::shared_ptr<PickerItemNode> PickerItemNode::topItem() {
  auto node = std::static_pointer_cast<PickerItemNode>(shared_from_this());
  while (auto p = node->oldParent_.lock()) node = p;
  return node;
}

void PickerItemNode::gather(const std::optional<NodeList>& before, const NodeList& kids) {
  auto top = topItem();
  bool changed = false;
  if (before && !before->isEmpty()) {
    QSet<const QXBaseNode*> gone;
    for (const NodePtr& n : *before) gone.insert(n.get());
    // True for a replaced child and for a file at any depth below one.
    const auto below = [&](const NodePtr& file) {
      for (auto n = std::static_pointer_cast<PickerItemNode>(file); n; n = n->oldParent_.lock())
        if (gone.contains(n.get())) return true;
      return false;
    };
    const qsizetype was = top->subFiles_.size();
    top->subFiles_.removeIf(below);
    changed = top->subFiles_.size() != was;
  }
  // New files go to the end: with a, b/x and c in the list, listing b again with x and y gives a,
  // c, x, y. Subfolders are new nodes without children, so they are walked again.
  for (const NodePtr& k : kids) {
    auto kid = std::static_pointer_cast<PickerItemNode>(k);
    if (kid->isLeaf()) {
      top->subFiles_ << kid;
      changed = true;
    } else {
      top->walk_.push_back(kid);
    }
  }
  if (changed) top->announceSubFiles();
  top->walkNext();
}

void PickerItemNode::walkNext() {
  // A signed-out service never answers: its listing keeps its turn, and the walk of that account waits.
  std::weak_ptr<PickerItemNode> weak = std::static_pointer_cast<PickerItemNode>(shared_from_this());
  // With six folders waiting, four listings start and two wait for an answer. Listings begun by
  // children() or reloadChildren() do not count towards the limit.
  while (walking_ < kWalkListings && !walk_.empty()) {
    auto next = walk_.front().lock();
    walk_.pop_front();
    // A folder listed or being listed on someone else's request needs no turn here, as its own
    // answer passes through gather().
    if (!next || next->children_ || next->fetching_) continue;
    // Counted before the call, so that an answer coming from within fetch() could not take the
    // count below zero.
    ++walking_;
    next->fetch({}, [weak] {
      if (auto top = weak.lock()) {
        --top->walking_;
        top->walkNext();
      }
    });
  }
}

void PickerItemNode::announceSubFiles() {
  // Listings that come together are told once.
  if (announcing_) return;
  announcing_ = true;
  // The node is the timer's context, so nothing fires once it is destroyed.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the signal, so that a change made by an observer is announced in its turn.
    announcing_ = false;
    emit subFilesChanged();
  });
}

void PickerItemNode::rename(const QString& typed, std::function<void(long, QString)> done) {
  QString name = typed;
  // "a/b\c" becomes "a-b-c". This comes before the sibling check, which must compare the name that
  // will be sent.
  name.replace('/', '-').replace('\\', '-');
  auto parent = oldParent_.lock();
  // The comparison is exact, upper and lower case included, and leaves this node out. When the
  // parent is gone or not yet listed there is nothing to compare, and the service decides.
  if (parent && parent->children_)
    for (const NodePtr& sibling : *parent->children_)
      if (sibling.get() != this && sibling->name() == name) {
        done(kNameTaken, "An item of that name exists.");
        return;
      }
  std::weak_ptr<PickerItemNode> weakParent = parent;
  item_.rename(name, [weakParent, done = std::move(done)](std::optional<PickerItemRef> renamed, long code, QString error) {
    if (!renamed) {
      done(code, error);
      return;
    }
    if (auto p = weakParent.lock())
      p->reloadChildren([done](NodePtr) { done(0, QString()); });
    else
      done(0, QString());
  });
}

void PickerItemNode::remove(std::function<void(long, QString)> done) {
  // The callback holds the parent weakly and this node not at all, so either may go before the
  // service answers; with the parent gone, success is reported without a listing.
  std::weak_ptr<PickerItemNode> weakParent = oldParent_;
  item_.remove([weakParent, done = std::move(done)](long code, QString error) {
    if (code != 0) {
      done(code, error);
      return;
    }
    if (auto p = weakParent.lock())
      p->reloadChildren([done](NodePtr) { done(0, QString()); });
    else
      done(0, QString());
  });
}

void PickerItemNode::getLink(std::function<void(QString)> done) {
  if (!link_.isEmpty()) {
    done(link_);
    return;
  }
  std::weak_ptr<PickerItemNode> weak = std::static_pointer_cast<PickerItemNode>(shared_from_this());
  item_.getLink([weak, done = std::move(done)](QString link) {
    auto self = weak.lock();
    // An empty answer or this marker is passed on but not kept, so the next call asks the service
    // again.
    if (self && !link.isEmpty() && link != "kCopyLinkToPasteboardEmailNotVerified") self->link_ = link;
    done(link);
  });
}

}  // namespace quova
