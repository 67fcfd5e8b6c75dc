// The worker holds the node weakly: a node gone meanwhile gets nothing.
#include "filespane/Thumbnails.h"

#include <QThreadPool>

#include "platform/MainThread.h"
#include "platform/Thumbnailer.h"

namespace quova {

// Makes thumbnails on the global thread pool and gives them to their nodes on the main thread.
// pending_ stops a second request for a node in work; it has no lock, so request() belongs on the
// main thread, where the posted block removes the entry.
Thumbnails& Thumbnails::shared() {
  static Thumbnails* t = new Thumbnails;
  return *t;
}

void Thumbnails::request(const FileNodePtr& node) {
  if (!node || node->qlThumbnail() || pending_.contains(node.get())) return;
  if (!Thumbnailer::isImageOrPdf(node->path())) return;
  pending_.insert(node.get());
  std::weak_ptr<QXFileNode> weak = node;
  QXBaseNode* key = node.get();
  const QString path = node->path();
  QThreadPool::globalInstance()->start([this, weak, key, path] {
    const QImage image = Thumbnailer::thumbnail(path, kSize);
    MainThread::post([this, weak, key, image] {
      // Removed before the node is looked up, so a vanished node's address does not block a later
      // node placed there.
      pending_.remove(key);
      auto n = weak.lock();
      if (!n) return;
      n->setQlThumbnail(image);
      n->bumpImageVersion();
      emit thumbnailReady(n.get());
    });
  });
}

}  // namespace quova
