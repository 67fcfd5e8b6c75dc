// The worker holds the node weakly: a node gone meanwhile gets nothing.
#include "core/filespane/Thumbnails.h"

#include "core/filespane/Workers.h"

#include "platform/MainThread.h"
#include "platform/Thumbnailer.h"

namespace quova {

Thumbnails& Thumbnails::shared() {
  static Thumbnails* t = new Thumbnails;
  return *t;
}

void Thumbnails::request(const FileNodePtr& node) {
  if (!node || node->qlThumbnail()) return;
  if (auto it = pending_.constFind(node.get()); it != pending_.constEnd() && it->lock() == node) return;
  // The thumbnailer reads a path as text: a name that is not text would read another file.
  if (!node->pathIsText() || !Thumbnailer::isImageOrPdf(node->path())) return;
  pending_.insert(node.get(), node);
  std::weak_ptr<QXFileNode> weak = node;
  QXBaseNode* key = node.get();
  const QString path = node->path();
  Workers::image([this, weak, key, path] {
    const QImage image = Thumbnailer::thumbnail(path, kSize);
    MainThread::post([this, weak, key, image] {
      auto n = weak.lock();
      if (auto it = pending_.find(key); it != pending_.end() && !it->owner_before(weak) && !weak.owner_before(*it))
        pending_.erase(it);
      if (!n) return;
      n->setQlThumbnail(image);
      n->bumpImageVersion();
      emit thumbnailReady(n.get());
    });
  });
}

}  // namespace quova
