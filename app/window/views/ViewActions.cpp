// The rename keeps the entry's folder and gives a folder its trailing "/" (a dot name is refused);
// previews are stopped first, as before every change of the archive.
#include "window/views/ViewActions.h"

#include "documents/QXRenameOperation.h"
#include "documents/QXZipArchive.h"
#include "window/QXZipArchiveViewController.h"

namespace quova {

namespace {
// Held in a function so that it is built on first use, whatever the order in which other statics
// are initialised. One factory serves every window.
ViewActions::Factory& factory() {
  static ViewActions::Factory f;
  return f;
}
QString namesOf(const EntryList& entries) {
  QStringList names;
  for (const auto& e : entries) names << e->path();
  return names.join(',');
}
// Null without a controller or a selection; with several entries selected, the first counts. The
// shared pointer keeps the entry alive even if the selection changes.
EntryPtr firstSelected(QXZipArchiveViewController* vc) {
  const auto selected = vc ? vc->currentViewObjectController()->selectedObjects() : QList<QXZipEntry*>();
  return selected.isEmpty() ? EntryPtr() : selected.first()->shared_from_this();
}
}  // namespace

std::unique_ptr<ViewActions> ViewActions::make(QXZipArchiveViewController* controller) {
  if (factory()) return factory()(controller);
  return std::make_unique<ViewActions>(controller);
}

// Affects only the actions made afterwards; an empty factory brings the default back.
void ViewActions::setFactory(Factory f) { factory() = std::move(f); }

// A missing controller, archive or support info each answers false.
bool ViewActions::canRename() const {
  QXZipArchive* archive = controller_ ? controller_->zipArchive() : nullptr;
  const auto info = archive ? archive->supportInfo() : nullptr;
  return info && info->supportsRenameFiles();
}

void ViewActions::renameFiles(const QString& name) {
  const EntryPtr entry = firstSelected(controller_);
  // "." and ".." name no member of their own.
  if (!entry || name.isEmpty() || name == "." || name == "..") return;
  QString parent = entry->parentPath();
  // The parts are joined without a separator, so the parent brings its own "/": "docs/" and "new"
  // give "docs/new/" for a folder. At the root, "/" is cleared so that the result is "new/" and
  // not "/new/".
  if (parent == "/") parent.clear();
  const QString newPath = parent + name + (entry->isFolder() ? "/" : "");
  // An unchanged name ends here, before previews are cancelled or an operation starts.
  if (newPath == entry->path()) return;
  controller_->cancelPendingFilePreviews();
  // The controller needs no check here, since an entry was found through it. Entry, path and
  // delegate are set before the archive is given the operation.
  auto op = std::make_shared<QXRenameOperation>(controller_->zipArchive());
  op->setEntryToRename(entry);
  op->setTheNewPathOfEntry(newPath);
  op->setDelegate(controller_->zipArchive()->delegate());
  controller_->zipArchive()->performOperation(op);
}

void ViewActions::extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) {
  if (!controller_ || entries.isEmpty() || destination.isEmpty()) return;
  controller_->extractFiles(entries, destination, showInFinder);
}

Qt::DropAction ViewActions::draggingEntered(const QMimeData* data, Qt::DropActions allowed) {
  return controller_ ? controller_->draggingEntered(data, allowed) : Qt::IgnoreAction;
}

bool ViewActions::performDragOperation(const QMimeData* data) {
  return controller_ && controller_->performDragOperation(data);
}

// Records the request without the checks of the real rename: an empty name is noted too, and no
// selection gives "rename (none) -> x".
void RecordingViewActions::renameFiles(const QString& name) {
  const EntryPtr entry = firstSelected(controller());
  calls << QString("rename %1 -> %2").arg(entry ? entry->path() : QString("(none)"), name);
}

void RecordingViewActions::extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) {
  // Two entries read "extract a,b -> /tmp reveal 1".
  calls << QString("extract %1 -> %2 reveal %3").arg(namesOf(entries), destination).arg(showInFinder);
}

}  // namespace quova
