// Drops on the archive pane and its colour well. Only file: URLs of text/uri-list count; one archive
// (by its MIME type's identifier or by its extension) opens in the window, anything else is added with
// the action pane's encryption. The drop is answered as a link where the drag allows one, else as a
// copy, so the source never removes what it dragged; a drag that allows only moving is refused.
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "base/shell/PathUtilities.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/LocalFileUrl.h"
#include "platform/MimeRegistry.h"

namespace quova {

namespace {
const QStringList& archiveIdentifiers() {
  static const QStringList ids{"com.quova.lha-archive", "public.archive.lha", "com.quova.zipx-archive",
                               "com.quova.zip-archive", "public.zip-archive", "com.pkware.zip-archive",
                               "com.rarlab.rar-archive", "org.7-zip.7-zip-archive", "org.gnu.gnu-zip-archive",
                               "org.gnu.gnu-zip-tar-archive", "public.tar-archive", "public.z-archive",
                               "dyn.ah62d4rv4ge81k8u", "dyn.ah62d4rv4ge81k2p4", "public.bzip2-archive",
                               "public.tar-bzip2-archive", "dyn.ah62d4rv4ge81u8u", "dyn.ah62d4rv4ge81k8d4",
                               "org.tukaani.xz-archive", "org.tukaani.tar-xz-archive", "dyn.ah62d4rv4ge81q4de",
                               "dyn.ah62d4rv4ge81q5perq"};
  return ids;
}
}  // namespace

QStringList QXZipArchiveViewController::draggedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasFormat("text/uri-list")) return files;
  // A name that is not valid text is left out: its text would name another file.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty() && LocalFileUrl::isText(LocalFileUrl::toLocalPath(url)))
      files << QDir::cleanPath(url.toLocalFile());
  return files;
}

bool QXZipArchiveViewController::checkFileTypeWithFilePath(const QString& path) {
  const QString type = MimeRegistry::typeForFile(path);
  for (const QString& id : archiveIdentifiers())
    if (MimeRegistry::conformsTo(type, id)) return true;
  return false;
}

Qt::DropAction QXZipArchiveViewController::draggingEntered(const QMimeData* data, Qt::DropActions allowed) const {
  if (draggedFiles(data).isEmpty()) return Qt::IgnoreAction;
  if (allowed & Qt::LinkAction) return Qt::LinkAction;
  if (allowed & Qt::CopyAction) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

bool QXZipArchiveViewController::performDragOperation(const QMimeData* data) {
  const QStringList paths = draggedFiles(data);
  if (paths.isEmpty()) {
    trackAddOperationWithAddSource("DragAndDrop");
    return true;
  }
  if (paths.size() == 1) {
    const QString& path = paths.first();
    const QFileInfo info(path);
    if (info.isFile() && (checkFileTypeWithFilePath(path) || zipFileNameArray().contains(info.suffix().toLower()))) {
      if (collaborators_->filesPaneIsCloud() && collaborators_->filesPaneSelectedCloudPath() == path) {
        collaborators_->filesPaneOpenSelectionInExpanded();
      } else {
        loadRecentArchiveWithUrl(path);
        activeZipPaneShow();
      }
      return true;
    }
  }
  const QString basePath = PathUtilities::commonPathForFilenames(paths);
  if (collaborators_->filesPaneIsCloud() && basePath == "/") {
    collaborators_->filesPaneAddToZipFromLocal(paths);
    return true;
  }
  addFilesFromFilePane(paths, 0, QStringLiteral("DragAndDrop"));
  return true;
}

}  // namespace quova
