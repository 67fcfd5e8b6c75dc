// What the files pane asks of the window that shows it and of the desktop, as the window gives it when
// it makes the pane (the pane links below the window). Unset members do nothing and answer "none";
// the desktop's members default to the workspace, the desktop entries and the MIME registry.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "core/filespane/QXBaseNode.h"

class QMimeData;
class QWidget;

namespace quova {

struct FilesPaneHost {
  // The window's archive: its entry count and whether it takes added files.
  std::function<qint64()> archiveItemCount;
  std::function<bool()> archiveSupportsAddFiles;
  // The archive view controller's archive extensions.
  std::function<QStringList()> zipFileNameArray;
  // Opens the archive in the archive pane in place of the current one.
  std::function<void(const QUrl& url)> loadRecentArchiveWithUrl;
  // Brings the archive pane back (leaves the maximised files pane).
  std::function<void()> activeZipPaneShow;
  // The zip bar's active-pane background.
  std::function<void(bool selected)> zipBarShowSelectedBackground;
  // Back to the sidebar layout.
  std::function<void()> sourceListModeBlock;
  // The archive pane's view type (-1 none) and its segment and View-menu state.
  std::function<int()> archiveViewType;
  std::function<void(int type)> updateArchiveViewTypeState;
  // The View menu's check marks and the view-type control, for the files pane's type.
  std::function<void(int type)> showViewTypeState;
  // Adds the paths to the archive with the add way.
  std::function<void(const QStringList& paths, int addWay)> addFilesFromFilePane;

  // Archive entries dragged from the archive pane and dropped on the pane: extracted into the folder.
  std::function<void(const QMimeData* data, const QString& folder)> extractDroppedEntries;
  // The cloud side of the window: the archive pane's selection extracted and uploaded into a cloud folder
  // (called off the main thread), local files uploaded into one, cloud items downloaded and added with
  // the add way. The archive window sets the unzip and the paste; unset, they do nothing, and an unset
  // add says it is not available in this build.
  std::function<void(const NodePtr& folder)> extractFilesToCloudFolder;
  std::function<void(const QStringList& paths, const NodePtr& folder)> pasteItemsToCloudFolder;
  std::function<void(const NodeList& items, int addWay)> downloadAndAddCloudItems;
  // Cloud items downloaded and opened: archives in the window, other files with the application (a
  // desktop entry's id or path; "" for the default one).
  std::function<void(const NodeList& items, const QString& application)> downloadAndOpenCloudItems;
  // Whether a cloud item's name can go into an archive; a refusal shows its own alert.
  std::function<bool(const NodePtr& item)> checkAndSanitizeIllegalFileName;

  // The deletion schedule dialog of the selected items (local or cloud), run modally.
  std::function<void(const QList<DeletionNode>& nodes)> showDeletionScheduleDialog;

  // Whether the files can become one PDF (pictures of one folder); unset: never.
  std::function<bool(const QStringList& paths)> supportConvertToPdf;
  // Combines the local files, in order, into one PDF named after the first, copied into the folder;
  // failures show their own alert. allDone runs on the main thread once the run has ended.
  std::function<void(const QStringList& files, const QString& folder, std::function<void()> allDone)> combineToPdf;
  // The same for cloud items: fetched, combined and uploaded into the folder they were listed under.
  // Unset, it says it is not available in this build.
  std::function<void(const NodeList& items, const NodePtr& folder)> combineCloudItemsToPdf;

  // Whether the cloud registry has a default share service (the touch bar's share item).
  std::function<bool()> hasDefaultShareService;

  // The window sheets are shown on (none: modal).
  std::function<QWidget*()> sheetWindow;

  // The desktop.
  std::function<bool(const QUrl& url)> openUrl;
  // The file as its exact URL (LocalFileUrl keeps a name that is not valid text).
  std::function<bool(const QUrl& file, const QString& application)> openFileWithApplication;
  std::function<void(const QString& path, bool showWindow, const QString& source)> runBackup;
  std::function<QString(const QString& path)> typeForFile;
};

}  // namespace quova
