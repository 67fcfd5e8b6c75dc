// Storage only; a set URL also sets the path.
#include "core/filespane/QXBaseNode.h"

#include <QStringList>

#include "platform/MainThread.h"

namespace quova {

QXBaseNode::~QXBaseNode() = default;

void QXBaseNode::setURL(const QUrl& url) {
  url_ = url;
  // A URL that is not a local file leaves the path empty.
  path_ = url.toLocalFile();
}

void QXBaseNode::reloadChildren(std::function<void(NodePtr)> done) {
  // The old children must be dropped first, or children() could answer with them instead of
  // reading again.
  setChildren(std::nullopt);
  children();
  // Needs a node already owned by a shared_ptr; the posted call then keeps it alive until `done`
  // has run.
  NodePtr self = shared_from_this();
  MainThread::post([self, done = std::move(done)] {
    if (done) done(self);
  });
}

void QXBaseNode::rename(const QString&, std::function<void(long, QString)> done) {
  // Answers before rename() returns, unlike reloadChildren.
  if (done) done(-1, QStringLiteral("Renaming is not available for this item in this build."));
}

void QXBaseNode::remove(std::function<void(long, QString)> done) {
  if (done) done(-1, QStringLiteral("Deleting is not available for this item in this build."));
}

QString QXBaseNode::cloudPath() const {
  if (!isCloudItem()) return {};
  QStringList names;
  // Stops at the node without a parent, so the root's name is left out: q3.zip in Reports gives
  // "Reports/q3.zip".
  for (NodePtr n = std::const_pointer_cast<QXBaseNode>(shared_from_this()); n && n->parentNode(); n = n->parentNode())
    names.prepend(n->name());
  return names.join('/');
}

DeletionNode QXBaseNode::deletionNode() const { return isCloudItem() ? DeletionNode() : DeletionNode::local(path()); }

void QXBaseNode::setPreviewImage(const QImage& image) {
  previewImage_ = image;
  emit imageChanged();
}

void QXBaseNode::setImageVersion(quint64 v) {
  imageVersion_ = v;
  // Emitted even when the version is unchanged.
  emit imageChanged();
}

}  // namespace quova
