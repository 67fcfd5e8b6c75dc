// Thumbnails of image and PDF files for the views: asked for when an item is painted (so for visible
// items only), made by the Thumbnailer on a worker, stored in the node on the main thread, which then
// gets one more image version. One request per node at a time.
#pragma once

#include <QObject>
#include <QHash>

#include "core/filespane/QXFileNode.h"

namespace quova {

class Thumbnails : public QObject {
  Q_OBJECT
 public:
  static Thumbnails& shared();
  static constexpr int kSize = 128;
  // Starts making the node's thumbnail unless it has one, is making one, or is no image or PDF.
  void request(const FileNodePtr& node);
  int pending() const { return pending_.size(); }

 signals:
  void thumbnailReady(quova::QXBaseNode* node);

 private:
  // By node: the node asked for (a node gone may leave its address to a new one).
  QHash<QXBaseNode*, std::weak_ptr<QXFileNode>> pending_;
};

}  // namespace quova
