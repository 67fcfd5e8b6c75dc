// The node's image change ends the spinning, whether a preview came or none could be made.
#include "core/filespane/QXExpandedGetInfoWindowController.h"

#include "core/filespane/FilePreviews.h"

namespace quova {

QXExpandedGetInfoWindowController::QXExpandedGetInfoWindowController(FileNodePtr node, QObject* parent)
    : QObject(parent), node_(std::move(node)) {
  connect(node_.get(), &QXBaseNode::imageChanged, this, [this] {
    if (spinning_) removeProgressIndicator();
    else emit changed();
  });
}

void QXExpandedGetInfoWindowController::windowDidLoad() {
  if (node_->isDirectory() || !node_->previewImage().isNull()) return;
  spinning_ = FilePreviews::make(node_);
  emit changed();
}

void QXExpandedGetInfoWindowController::removeProgressIndicator() {
  spinning_ = false;
  emit changed();
}

void QXExpandedGetInfoWindowController::windowWillClose() {
  if (getInfoWindowControllerWillClose) getInfoWindowControllerWillClose(this);
}

}  // namespace quova
