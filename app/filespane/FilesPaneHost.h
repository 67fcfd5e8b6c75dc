// What the files pane asks of the window that shows it and of the desktop, as the window gives it when
// it makes the pane (the pane links below the window). Unset members do nothing and answer "none";
// the desktop's members default to the workspace, the desktop entries and the MIME registry.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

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

  // The window sheets are shown on (none: modal).
  std::function<QWidget*()> sheetWindow;

  // The desktop.
  std::function<bool(const QUrl& url)> openUrl;
  std::function<bool(const QString& path, const QString& application)> openFileWithApplication;
  std::function<void(const QString& path, bool showWindow, const QString& source)> runBackup;
  std::function<QString(const QString& path)> typeForFile;
};

}  // namespace quova
