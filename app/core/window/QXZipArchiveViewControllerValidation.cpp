// The state menu and toolbar validation reads: the archive's abilities and facts, the window's flags
// and the selection's size, root and first entry. The selection is walked once, for its folders.
#include "base/shell/PathUtilities.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"

namespace quova {

MenuValidationState QXZipArchiveViewController::menuValidationState(int clipboardFileCount) const {
  MenuValidationState s;
  // Without support info the five ability flags keep the defaults of MenuValidationState, and the
  // PDF test further down then goes by the default of supportsAddFiles.
  if (const auto info = archive_->supportInfo()) {
    s.supportsAddFiles = info->supportsAddFiles();
    s.supportsExtractFiles = info->supportsExtractFiles();
    s.supportsDeleteFiles = info->supportsDeleteFiles();
    s.supportsRenameFiles = info->supportsRenameFiles();
    s.supportsEncryptArchive = info->supportsEncryptArchive();
  }
  s.itemCount = archive_->itemCount();
  s.isEmpty = archive_->isEmpty();
  s.isSplit = const_cast<QXZipArchive*>(archive_)->isSplit();
  s.spansMultipleFiles = archive_->spansMultipleFiles();
  s.isUnsavedTmpArchive = archive_->isUnsavedTmpArchive();
  s.isCloudFile = archive_->isCloudFile.load();
  s.isLha = PathUtilities::standardArchiveExtensionForFilePath(archive_->archiveName()).toLower() == "lha";
  s.emailAfterSuccessfulAdd = emailAfterAdd_;
  s.archiveWasntBurned = archiveWasntBurned();
  s.canGoBack = canGoBack();
  s.canGoForward = canGoForward();
  s.canGoToParentFolder = canGoToParentFolder();
  const QList<QXZipEntry*> selected = selectedObjects();
  s.selectedCount = int(selected.size());
  const QXZipEntry* root = archive_->rootFolder().get();
  bool folder = false;
  for (const QXZipEntry* e : selected) {
    // The root is recognised by pointer, not by path, and one hit anywhere in the selection is
    // enough.
    s.rootSelected = s.rootSelected || e == root;
    folder = folder || e->isFolder();
  }
  // With a selection, one folder among the files makes this true; with none, isSelectedFolder()
  // decides instead.
  s.isSelectedFolder = selected.isEmpty() ? isSelectedFolder() : folder;
  // These four describe only the first selected entry, in the order selectedObjects() gives. With
  // nothing selected they keep their defaults, so read them together with selectedCount.
  if (!selected.isEmpty()) {
    s.firstFilename = selected.first()->filename();
    s.firstPath = selected.first()->path();
    s.firstIsFolder = selected.first()->isFolder();
    s.firstIsBundle = selected.first()->isBundle();
  }
  // The collaborator is asked about PDF conversion only when the archive accepts added files and
  // at least one entry is selected; otherwise the flag is left at its default or set to false.
  if (s.supportsAddFiles) {
    QStringList paths;
    paths.reserve(selected.size());
    for (const QXZipEntry* e : selected) paths << e->path();
    s.selectionConvertsToPdf = !paths.isEmpty() && collaborators_->supportConvertToPdf(paths);
  }
  s.sortKey = sort_.key();
  s.clipboardFileCount = clipboardFileCount;
  s.hasDefaultShareService = !collaborators_->defaultCloudServiceName().isEmpty();
  return s;
}

// Builds a fresh state on each call, with a clipboard count of 0, so a rule that depends on files
// in the clipboard sees none here.
bool QXZipArchiveViewController::validateCommand(const QString& action, bool toolbarItem) const {
  const MenuValidationState s = menuValidationState(0);
  // The optional separates "no toolbar rule for this action" from "disabled": a held false is
  // returned as the answer, and only an empty optional falls through to the menu item's rule.
  if (toolbarItem)
    if (const std::optional<bool> enabled = MenuValidation::validateToolbarItem(action, s)) return *enabled;
  return MenuValidation::validateMenuItem(action, 0, false, s).enabled;
}

}  // namespace quova
