// Storage only; a set URL also sets the path.
#include "filespane/QXBaseNode.h"

namespace quova {

QXBaseNode::~QXBaseNode() = default;

void QXBaseNode::setURL(const QUrl& url) {
  url_ = url;
  path_ = url.toLocalFile();
}

void QXBaseNode::setPreviewImage(const QImage& image) {
  previewImage_ = image;
  emit imageChanged();
}

void QXBaseNode::setImageVersion(quint64 v) {
  imageVersion_ = v;
  emit imageChanged();
}

}  // namespace quova
