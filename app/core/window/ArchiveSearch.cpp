// The folder comes from the current history step (its filter entry), so a search made after entering a
// folder looks below that folder, and clearing it steps to that history item again.
#include "core/window/ArchiveSearch.h"

#include "core/window/EntryObjectController.h"
#include "core/window/EntrySearch.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/SystemLog.h"

namespace quova {

ArchiveSearch::ArchiveSearch(QXZipArchiveViewController* controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

void ArchiveSearch::updateFilter(const QString& text) {
  controller_->searchText = text;
  createSearchPredicate(1);
}

void ArchiveSearch::createSearchPredicate(int mode) {
  const QXHistoryItem* item = controller_->currentHistoryItem();
  QXZipEntry* folder = item && item->filter ? item->filter.get() : controller_->representedObject();
  QString folderPath = folder ? folder->path() : QString();
  if (folderPath == "/") folderPath.clear();
  EntryObjectController* flat = controller_->zipArchiveFlatArrayController();
  const QString text = controller_->searchText;
  if (text.isEmpty()) {
    flat->setRowFilter({});  // the topmost folder: every entry
    if (mode == 1) {
      if (showing_) {
        showing_ = false;
        emit resultsShown(false);
      }
      if (item) controller_->navigateToHistoryItem(*item);
    }
    return;
  }
  const views::EntrySearch search(folderPath, text);
  flat->setRowFilter([search](const QXZipEntry& e) { return search.matches(e.path(), e.filename()); });
  const int type = controller_->viewType();
  if (type == 3) emit controller_->flowReloadRequested();
  else if (type < 0 || type > 4) SystemLog::shared().write(QString("ERROR: Unknown view type %1").arg(type));
  showing_ = true;
  emit resultsShown(true);
}

}  // namespace quova
