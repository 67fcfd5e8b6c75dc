// What the document asks of its window's view controller. Until the window exists a test double
// records these calls. The view controller is also the delegate of the operations the document queues.
#pragma once

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperationDelegate.h"

namespace quova {

class QXZipArchive;

class ZipArchiveDelegate : public QXZipOperationDelegate {
 public:
  // Tree updates are done; refresh what the views show. Main thread.
  virtual void updateView() {}
  // A title-bar rename was refused; offer the rename panel again. Main thread.
  virtual void reDoPresentPanelToRenameZipArchive() {}
  virtual void refreshExpandedViewActiveNode() {}
  virtual void updatePathBar() {}
  // The window's action pane shows the named filter of that index (one chosen elsewhere for this
  // archive, as in the convert panel). Main thread.
  virtual void selectFilterForActionPaneAtIndex(qint64 index) { (void)index; }
  // Whether the window may close now (the document's windowShouldClose() asks here); false keeps it
  // open. Main thread.
  virtual bool windowShouldClose() { return true; }
  // The rename sheet for the entry, or the move sheet for the entries, shown again. Main thread.
  // The operation delegate's overloads by file name stay callable beside them.
  using QXZipOperationDelegate::showMoveSheetForArchive;
  using QXZipOperationDelegate::showRenameSheetForArchive;
  virtual void showRenameSheetForArchive(QXZipArchive* archive, const EntryPtr& entry) { (void)archive, (void)entry; }
  virtual void showMoveSheetForArchive(QXZipArchive* archive, const EntryList& entries) { (void)archive, (void)entries; }
};

}  // namespace quova
