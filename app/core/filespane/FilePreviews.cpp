// A node gone meanwhile gets nothing; a file no size could be made of keeps no preview.
#include "core/filespane/FilePreviews.h"

#include "core/filespane/Workers.h"

#include "platform/MainThread.h"
#include "platform/Thumbnailer.h"

namespace quova::FilePreviews {

bool make(const FileNodePtr& node) {
  // The reader takes a path as text: a name that is not text would read another file.
  if (!node || !node->previewImage().isNull() || node->isDirectory() || !node->pathIsText() ||
      !QXFileNode::hasPreviewExtension(node->path()))
    return false;
  std::weak_ptr<QXFileNode> weak = node;
  const QString path = node->path();
  Workers::image([weak, path] {
    const QImage image = Thumbnailer::imageWithPreview(path);
    MainThread::post([weak, image] {
      auto n = weak.lock();
      if (!n) return;
      if (!image.isNull()) {
        n->setPreviewIcon(image);
        n->setPreviewImage(image);
        n->bumpImageVersion();
      } else {
        // Nothing could be drawn: the observers hear that no preview will come.
        emit n->imageChanged();
      }
    });
  });
  return true;
}

}  // namespace quova::FilePreviews
