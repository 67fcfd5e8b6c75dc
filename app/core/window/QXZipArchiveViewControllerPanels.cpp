// What the add, save and unzip panels decide beyond the panels themselves. Save a Copy compares the
// chosen file with the archive's by device and inode, so the archive reached through a linked folder is
// recognised, and it removes nothing: the copy replaces a file in the way only once it is complete.
#include <QFileInfo>
#include <sys/stat.h>

#include "core/documents/QXZipRootFolder.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/UserDefaults.h"

namespace quova {

// Gives an empty string when the command did not come from a menu item. The parent menu's title
// counts only for a cloud drive item whose parent has one: with cloudDrive set, an item under
// "Actions" yields "ActionsMenu" whatever its own title is. A title that is neither "Ribbon" nor
// "Actions" falls through to "ZipPane".
QString QXZipArchiveViewController::extractSourceForMenu(bool fromMenuItem, const QString& menuTitle,
                                                         const QString& parentMenuTitle, bool cloudDrive) {
  if (!fromMenuItem) return {};
  const QString title = cloudDrive && !parentMenuTitle.isEmpty() ? parentMenuTitle : menuTitle;
  if (title == "Ribbon") return "Ribbon";
  if (title == "Actions") return "ActionsMenu";
  return "ZipPane";
}

// False only when the root folder itself is on show with nothing selected. Inside a subfolder an
// empty selection still passes, because entriesForUnzipChoice(1) then takes that folder's
// children.
bool QXZipArchiveViewController::canExtractSelected() const {
  return !(representedObject() == archive_->rootFolder().get() && selectedObjects().isEmpty());
}

// Choice 1 takes the selection, or the shown folder's children when nothing is selected; choice 0
// takes the root folder as a single entry. Another value, or choice 1 with neither a selection nor
// a shown folder, gives an empty list.
EntryList QXZipArchiveViewController::entriesForUnzipChoice(int choice) const {
  EntryList out;
  if (choice == 1) {
    const QList<QXZipEntry*> selected = selectedObjects();
    if (!selected.isEmpty()) {
      for (QXZipEntry* e : selected) out << e->shared_from_this();
    } else if (QXZipFolder* shown = representedObject()) {
      out = shown->children();
    }
  } else if (choice == 0) {
    out << archive_->rootFolder();
  }
  return out;
}

// stat follows symbolic links, so two spellings of one file match. If either path can't be read
// the answer is false, which is how a destination that doesn't exist yet counts as a different
// file. Inode numbers are unique only within a device, hence both comparisons.
bool QXZipArchiveViewController::isSameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void QXZipArchiveViewController::presentPanelToSaveFiles(bool cloudDrive) {
  if (unsupportSplitFileCheck()) return;
  if (cloudDrive && !collaborators_->checkInternetConnect()) return;
  // The panel may answer after the window is gone; the QPointer is null by then and the answer is
  // dropped.
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->runConvertPanel(archive_, cloudDrive, [self](int result, const QString& path, const QString& directory,
                                                               const QString& type) {
    if (self) self->saveCopyPanelEnded(result, path, directory, type);
  });
}

void QXZipArchiveViewController::saveCopyPanelEnded(int result, const QString& archivePath, const QString& directory,
                                                    const QString& saveAsArchiveType) {
  if (result != 1) {
    collaborators_->abandonQuitAfterSave();
    return;
  }
  if (isFullScreen && isFullScreen() && leaveFullScreen) leaveFullScreen();
  // This test comes before the suffixes are compared, since a path to the archive itself would
  // otherwise go on to a save that writes onto its own source.
  if (isSameFile(archivePath, archive_->filePath())) {
    reopenArchive(archive_->filePath());
    return;
  }
  const QString chosen = QFileInfo(archivePath).suffix();
  // Case is ignored, so "Copy.ZIP" from "a.zip" is a plain copy, while "Copy.7z" goes to
  // queueSaveAs with "7z".
  if (chosen.compare(QFileInfo(archive_->filePath()).suffix(), Qt::CaseInsensitive) == 0) {
    if (!directory.isEmpty()) UserDefaults::standard().setObject("DefaultSavePath", directory);
    saveToLocalDestination(archivePath, true);
    return;
  }
  queueSaveAs(archivePath, chosen.toLower(), saveAsArchiveType);
}

}  // namespace quova
