// The in-place rename goes to the view controller, which takes the edited text as the whole new name.
#include "core/window/ViewActions.h"

#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"

namespace quova {

namespace {
// Passes the requests of the content views on to the view controller and decides which ViewActions
// object a window gets. The factory lives in a function-local static shared by make and
// setFactory, so it exists before its first use whatever the order of static initialisation.
// Without a controller, requests do nothing and questions get a refusing answer.
ViewActions::Factory& factory() {
  static ViewActions::Factory f;
  return f;
}
}  // namespace

std::unique_ptr<ViewActions> ViewActions::make(QXZipArchiveViewController* controller) {
  // An empty factory means the base class, so setFactory with an empty function restores the
  // default.
  if (factory()) return factory()(controller);
  return std::make_unique<ViewActions>(controller);
}

void ViewActions::setFactory(Factory f) { factory() = std::move(f); }

bool ViewActions::canRename() const {
  QXZipArchive* archive = controller_ ? controller_->zipArchive() : nullptr;
  const auto info = archive ? archive->supportInfo() : nullptr;
  return info && info->supportsRenameFiles();
}

void ViewActions::renameFiles(const QString& name) {
  if (controller_) controller_->viaViewInterfaceToRenameFiles(name);
}

void ViewActions::extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) {
  // An empty destination ends here, so the controller is not asked to extract without a folder.
  if (!controller_ || entries.isEmpty() || destination.isEmpty()) return;
  controller_->extractFiles(entries, destination, showInFinder);
}

void ViewActions::togglePreviewPanelShown() {
  if (controller_) controller_->togglePreviewPanelShown();
}

Qt::DropAction ViewActions::draggingEntered(const QMimeData* data, Qt::DropActions allowed) {
  return controller_ ? controller_->draggingEntered(data, allowed) : Qt::IgnoreAction;
}

bool ViewActions::performDragOperation(const QMimeData* data) {
  return controller_ && controller_->performDragOperation(data);
}

}  // namespace quova
