// A load announces its changes in many batches; the list is filled once they pause.
#include "testsupport/doubles/StandInArchiveWindow.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

namespace quova {

// The list starts empty and is first filled after a tree signal.
StandInArchiveWindow::StandInArchiveWindow(QXZipArchive* archive) : archive_(archive) {
  setObjectName("zipArchiveWindow");
  setWindowTitle(archive->displayName());
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("entries");
  layout->addWidget(list_);
  refillTimer_.setSingleShot(true);
  // Starting a running timer restarts it: signals at 0, 30 and 60 ms lead to one refill, at about
  // 110 ms.
  refillTimer_.setInterval(50);
  connect(&refillTimer_, &QTimer::timeout, this, [this] { refill(); });
  EntryTreeNotifier* n = archive->rootFolder()->treeNotifier();
  const auto later = [this] { refillTimer_.start(); };
  connect(n, &EntryTreeNotifier::subFilesInserted, this, later);
  connect(n, &EntryTreeNotifier::subFilesRemoved, this, later);
  connect(n, &EntryTreeNotifier::subFilesReplaced, this, later);
  connect(n, &EntryTreeNotifier::childrenInserted, this, later);
  connect(n, &EntryTreeNotifier::treeReset, this, later);
}

void StandInArchiveWindow::closeEvent(QCloseEvent* event) {
  // An archive that is already gone cannot refuse, so the window then closes without asking.
  if (archive_ && !archive_->windowShouldClose()) {
    event->ignore();
    return;
  }
  // Reached only when the close goes ahead; a refused close must neither save the frame nor lower
  // the window count.
  UserDefaults::standard().setObject("NSWindow Frame zip Archive window", QRect(pos(), size()));
  QXZipArchive::decreaseNumberOfWindow();
  event->accept();
}

void StandInArchiveWindow::refill() {
  // The timer can fire after the archive has been destroyed; the QPointer is null by then.
  if (!archive_) return;
  list_->clear();
  for (const auto& e : archive_->rootFolder()->subFilesOfChildren()) list_->addItem(e->path());
  // Folders show too, so an archive of empty folders is not an empty list.
  addFolders(archive_->rootFolder().get());
}

// Lists each folder before the folders inside it. Bundles are skipped together with everything
// below them.
void StandInArchiveWindow::addFolders(QXZipFolder* folder) {
  for (const auto& c : folder->children())
    if (c->isFolder() && !c->isBundle()) {
      list_->addItem(c->path());
      // The isFolder check above is what permits this static cast.
      addFolders(static_cast<QXZipFolder*>(c.get()));
    }
}

}  // namespace quova
