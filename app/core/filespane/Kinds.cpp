// The worker holds the node weakly: a node gone meanwhile gets nothing. An answer for a node that became
// a folder or a file meanwhile (its kind forgotten again) is dropped, and the next paint asks anew. The
// answer keeps the file's stamp, so a later listing that sees the content changed forgets it.
#include "core/filespane/Kinds.h"

#include "core/filespane/Workers.h"
#include "platform/MainThread.h"

namespace quova {

Kinds& Kinds::shared() {
  static Kinds* k = new Kinds;
  return *k;
}

QString Kinds::kindFor(const FileNodePtr& node) {
  if (!node) return placeholder();
  if (const auto& known = node->knownKind()) return *known;
  if (auto it = pending_.constFind(node.get()); it != pending_.constEnd() && it->lock() == node) return placeholder();
  pending_.insert(node.get(), node);
  std::weak_ptr<QXFileNode> weak = node;
  QXBaseNode* key = node.get();
  const QByteArray path = node->localPath();
  const bool wasDirectory = node->isDirectory();
  Workers::kinds([this, weak, key, path, wasDirectory] {
    // Stamped first: a change while the bytes are read shows in the next listing.
    const FileStamp stamp = FileStamp::of(path);
    const QString kind = QXFileNode::documentKindOfPath(path);
    MainThread::post([this, weak, key, kind, stamp, wasDirectory] {
      auto n = weak.lock();
      if (auto it = pending_.find(key); it != pending_.end() && !it->owner_before(weak) && !weak.owner_before(*it))
        pending_.erase(it);
      if (!n || n->isDirectory() != wasDirectory) return;
      n->setKnownKind(kind, stamp);
      emit kindReady(n.get());
    });
  });
  return placeholder();
}

}  // namespace quova
