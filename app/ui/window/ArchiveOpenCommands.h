// The widgets of the window's Quick Look, Get Info, Open and Open With commands and installing: the
// File menu's items and the Open With submenu (the default application of the entry's type first),
// the toolbar's Quick Look item, one Get Info window per entry path, the installer picker, the preview
// window fed by the preview operations, and the touch bar's commands that the window's panels serve.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "core/documents/QXZipEntry.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace quova {

class ArchivePanelCommands;
class QXGetInfoWindowController;
class QXZipArchiveViewController;
class WindowHost;

class ArchiveOpenCommands : public QObject {
  Q_OBJECT
 public:
  ArchiveOpenCommands(QXZipArchiveViewController* controller, QWidget* window, ArchivePanelCommands* panels,
                      WindowHost* collaborators);
  ~ArchiveOpenCommands() override;

  // Adds the items to the File menu (each names its command for validation) and the Quick Look item
  // to the toolbar.
  void addMenuItems(QMenu* fileMenu, const char* actionProperty);
  void addToolbarItem(QToolBar* toolbar);
  QMenu* openWithMenu() const { return openWith_; }
  // Fills the Open With submenu for the selected entry.
  void fillOpenWithMenu();
  QXGetInfoWindowController* getInfoWindow(const QString& entryPath) const;
  int getInfoWindowCount() const;
  // The preview window shows the preview operations' items (set once for the application).
  static void installPreviewWindow();

 private:
  void showGetInfoWindows(const EntryList& entries);
  QXZipArchiveViewController* controller_;
  QPointer<QWidget> window_;
  ArchivePanelCommands* panels_;
  WindowHost* collaborators_;
  QMenu* openWith_ = nullptr;
  QPointer<QAction> quickLookItem_;
  QHash<QString, QPointer<QXGetInfoWindowController>> getInfoWindows_;
};

}  // namespace quova
