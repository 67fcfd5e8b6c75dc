// The Get Info window of one local node: the node's fields, its preview (the preview when made, else
// its type's icon) and a spinning indicator that runs only while a preview is being made for it.
#pragma once

#include <QObject>
#include <functional>

#include "core/filespane/QXFileNode.h"

namespace quova {

class QXExpandedGetInfoWindowController : public QObject {
  Q_OBJECT
 public:
  explicit QXExpandedGetInfoWindowController(FileNodePtr node, QObject* parent = nullptr);
  FileNodePtr fileNode() const { return node_; }
  // Starts the preview when one can be made; the indicator spins until it is stored.
  void windowDidLoad();
  bool isSpinning() const { return spinning_; }
  void removeProgressIndicator();
  QImage previewImage() const { return node_->previewImage(); }
  // The window closed: the delegate's callback.
  void windowWillClose();
  std::function<void(QXExpandedGetInfoWindowController*)> getInfoWindowControllerWillClose;

 signals:
  void changed();

 private:
  FileNodePtr node_;
  bool spinning_ = false;
};

}  // namespace quova
