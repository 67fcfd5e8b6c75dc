// Shows the selected local nodes in the preview window: on the pane's preview queue it asks the main
// thread once to show (or refresh) the window with its items, then holds them as the window's items
// until it is stopped; it waits on a condition, so a stop ends it at once.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "core/filespane/QXBaseNode.h"
#include "platform/Operation.h"
#include "platform/OperationQueue.h"

namespace quova {

struct QXExpandedNodePreview {
  QString previewItemTitle;
  bool isFolder = false;
  QString path;
  QUrl expandedpreviewitemUrl;
};

class QXExpandedPreviewOperation : public Operation {
 public:
  explicit QXExpandedPreviewOperation(const NodeList& nodes);
  const QList<QXExpandedNodePreview>& items() const { return items_; }
  int numberOfPreviewItems() const { return int(items_.size()); }
  // Run on the main thread with the items (set by the widget layer).
  std::function<void(const QList<QXExpandedNodePreview>& items)> refreshPreviewPanel;
  // Cancels and wakes the wait.
  void stop();
  // The pane's process-wide preview queue.
  static OperationQueue& previewQueue();

 protected:
  void main() override;

 private:
  QList<QXExpandedNodePreview> items_;
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace quova
