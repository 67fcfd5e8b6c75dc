// The listing arrives on the main thread (the picker item hands it there); the node then tells its
// observers that its children changed.
#include "controller/cloud/PickerItemNode.h"

#include <QFileInfo>
#include <QPointer>

#include "cloud/QXSingletonCloudServiceDictionary.h"

namespace quova {

// Builds a tree of cloud items whose children are listed on demand. A node holds its children
// strongly and its parent weakly, so the tree has no ownership cycle. Each listing replaces the
// child nodes with new ones, and rename and remove finish by reloading the parent, so a child
// pointer held across them may no longer be in the tree. Nodes must be owned by a shared_ptr, as
// they are when made here, because the asynchronous calls use shared_from_this.
std::shared_ptr<PickerItemNode> PickerItemNode::make(QXPickerItem item, const std::shared_ptr<PickerItemNode>& oldParent) {
  auto n = std::shared_ptr<PickerItemNode>(new PickerItemNode(std::move(item)));
  n->oldParent_ = oldParent;
  return n;
}

// Only the last suffix counts, in lower case: "Photos.ZIP" gives "zip" and "a.tar.gz" gives "gz".
QString PickerItemNode::fileType() const { return QFileInfo(item_.name()).suffix().toLower(); }

bool PickerItemNode::isLogin() const { return item_.cloudService() && item_.cloudService()->isLogin(); }

QString PickerItemNode::cloudServiceClassName() const {
  return item_.cloudService() ? QString::fromStdString(item_.cloudService()->className()) : QString();
}

// Answers an empty node for a root, a local item, an item without a service, or a service whose
// cloud name cannot be found.
DeletionNode PickerItemNode::deletionNode() const {
  const auto& service = item_.cloudService();
  if (item_.isRoot() || item_.isLocal() || !service) return {};
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const QString identifier = QString::fromStdString(service->getAccountIdentifier());
  // A service of another kind (a local folder) goes by the name the registry keeps it or its account under.
  QString cloud = QXSingletonCloudServiceDictionary::getCloudServiceName(service);
  if (cloud.isEmpty()) cloud = registry.cloudNameOfService(service);
  // Last resort: search each cloud's list of account identifiers for this service's own
  // identifier.
  if (cloud.isEmpty()) {
    const QVariantMap accounts = registry.getMutliCloudIdentifierDictionary();
    for (auto it = accounts.begin(); it != accounts.end() && cloud.isEmpty(); ++it)
      if (it.value().toStringList().contains(identifier)) cloud = it.key();
  }
  if (cloud.isEmpty()) return {};
  // Linkora items carry no account identifier, which also skips the e-mail lookup.
  const QString account = cloud == "Linkora" ? QString() : identifier;
  const QString email = account.isEmpty() ? QString() : QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(account);
  return DeletionNode::cloud(cloud, account, email.isNull() ? QString("") : email, cloudPath(), item_.entryId(), item_.parentId());
}

// Climbs to the top, prepending the position at each level: the third child of the root's first
// child gives [0, 2]. The result is empty for a node without a parent, and also for one that its
// parent's current list no longer holds, as after a reload.
QList<int> PickerItemNode::indexPath() const {
  QList<int> path;
  auto node = std::static_pointer_cast<const PickerItemNode>(shared_from_this());
  while (auto p = node->oldParent_.lock()) {
    const NodeList kids = p->children_.value_or(NodeList{});
    qsizetype at = -1;
    for (qsizetype i = 0; i < kids.size(); ++i)
      if (kids[i].get() == node.get()) at = i;
    if (at < 0) return {};
    path.prepend(int(at));
    node = p;
  }
  return path;
}

// Answers nullopt for a leaf and while the first listing is still on its way; fetching_ keeps
// repeated calls from starting more requests. An empty folder ends up with an empty list rather
// than nullopt, so it is not listed again here.
std::optional<NodeList> PickerItemNode::children() {
  if (isLeaf()) return std::nullopt;
  if (!children_ && !fetching_) fetch({});
  return children_;
}

void PickerItemNode::setChildren(std::optional<NodeList> children) {
  children_ = std::move(children);
  emit childrenChanged();
}

void PickerItemNode::reloadChildren(std::function<void(NodePtr)> done) { fetch(std::move(done)); }

void PickerItemNode::fetch(std::function<void(NodePtr)> done) {
  fetching_ = true;
  // The weak pointer lets the tree go away while a request is pending; in that case done is not
  // called.
  std::weak_ptr<PickerItemNode> weak = std::static_pointer_cast<PickerItemNode>(shared_from_this());
  item_.reloadChildren([weak, done = std::move(done)](QList<QXPickerItem> items, QString error) {
    auto self = weak.lock();
    if (!self) return;
    // The flag and the error are set before setChildren emits its signal, so observers that read
    // the node then see the finished state.
    self->fetching_ = false;
    self->error_ = error;
    NodeList kids;
    for (QXPickerItem& i : items) kids << make(std::move(i), self);
    self->setChildren(kids);
    if (done) done(self);
  });
}

// Slashes would read as path separators, so "a/b" becomes "a-b". The name is then compared, case
// included, with the siblings already loaded; a clash is reported at once without asking the
// service.
void PickerItemNode::rename(const QString& typed, std::function<void(long, QString)> done) {
  QString name = typed;
  name.replace('/', '-').replace('\\', '-');
  auto parent = oldParent_.lock();
  if (parent && parent->children_)
    for (const NodePtr& sibling : *parent->children_)
      if (sibling.get() != this && sibling->name() == name) {
        done(kNameTaken, "An item of that name exists.");
        return;
      }
  std::weak_ptr<PickerItemNode> weakParent = parent;
  item_.rename(name, [weakParent, done = std::move(done)](std::optional<QXPickerItem> renamed, long code, QString error) {
    if (!renamed) {
      done(code, error);
      return;
    }
    // Success is reported only after the parent's reload, so the caller finds the new name in the
    // listing. With no parent left there is nothing to reload.
    if (auto p = weakParent.lock())
      p->reloadChildren([done](NodePtr) { done(0, QString()); });
    else
      done(0, QString());
  });
}

void PickerItemNode::remove(std::function<void(long, QString)> done) {
  // Only the parent is captured, since this node may be gone by the time the answer comes.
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
    // Only a real link is cached. An empty answer or the not-verified marker still reaches the
    // caller, but the next call asks the service again.
    if (self && !link.isEmpty() && link != "kCopyLinkToPasteboardEmailNotVerified") self->link_ = link;
    done(link);
  });
}

}  // namespace quova
