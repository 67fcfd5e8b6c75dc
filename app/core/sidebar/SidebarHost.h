// What the sidebar asks of the archive window that shows it and of the application around it, as the
// window gives it when it makes the sidebar (the sidebar links below the window). Unset members do
// nothing and answer "none".
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "core/cloud/CloudServiceVariant.h"
#include "core/filespane/QXBaseNode.h"

class QWidget;

namespace quova {

class QXSourceListViewController;

struct SidebarHost {
  // The window's archive: whether its queue holds an operation.
  std::function<bool()> archiveIsBusy;
  // The file paths of the open documents, in the document controller's order, and the archive of the
  // key window.
  std::function<QStringList()> openDocumentPaths;
  std::function<QString()> keyWindowArchivePath;
  // The document controller's recent documents, most recent first.
  std::function<QStringList()> recentDocumentPaths;
  // Opens the archive in this window in place of the current one.
  std::function<void(const QUrl& url)> loadRecentArchiveWithUrl;
  // The window clears and installs the sidebar's window-mode callbacks.
  std::function<void(QXSourceListViewController& sidebar)> cleanModeBlocks;
  std::function<void(QXSourceListViewController& sidebar)> configureModeBlocks;
  // The root item of a cloud account for the files pane (null: cloud accounts are not in this build).
  std::function<NodePtr(const CloudServicePtr& service)> makeCloudRoot;
  // Downloads the cloud archive and opens it.
  std::function<void(const NodePtr& item)> downloadAndOpenCloudItem;
  // Settles a changed cloud archive in this window: done(false) when nothing was to be saved or the
  // user chose not to, done(true) after it was uploaded, nothing when the user cancelled.
  std::function<void(std::function<void(bool uploaded)> done)> resolveFileVersionConflict;
  // The archive's opening date becomes its file's date; then the window closes and the archive at the
  // path opens in a window of its own.
  std::function<void(const QString& path)> closeWindowAndOpen;
  // The add-files chooser on the iCloud Drive folder.
  std::function<void()> presentPanelToAddFilesFromICloudDrive;
  // Whether the network answers (after the alert saying it does not).
  std::function<bool()> checkInternetConnect;
  // The document controller's New command.
  std::function<void()> newDocument;
  // The window sheets are shown on.
  std::function<QWidget*()> sheetWindow;
};

}  // namespace quova
