// The window side of an archive window: its window mode model, the effects of each mode change passed to
// the controllers that own them, the strip of the unzip-selection bar following the selection, the
// sidebar's maximise button (its image at once, its accessible name a second later), the restored
// arrangement and the menu validation. The window's widget (widgets/QXZipArchiveWindow) lays its areas
// out from this state and turns menu actions, clicks and divider drags into these calls.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/window/WindowModeModel.h"

namespace quova {

class QXZipArchiveViewController;
class WindowHost;

class ArchiveWindowController : public QObject {
  Q_OBJECT
 public:
  ArchiveWindowController(QXZipArchiveViewController* viewController, WindowHost* collaborators,
                          QObject* parent = nullptr);

  // The window's own set-up: sidebar mode, the zip bar as remembered, the blocks and the links to the view
  // controller.
  void awake();
  WindowModeModel& modeModel() { return model_; }
  const WindowModeModel& modeModel() const { return model_; }
  int windowMode() const { return model_.mode(); }
  QXZipArchiveViewController* archiveViewController() const { return vc_; }

  void toggleSourceList() { run([&] { model_.toggleSourceList(); }); }
  void toggleExpandedMode() { run([&] { model_.toggleExpandedMode(); }); }
  void toggleMaxModeFromSourceListMode() { run([&] { model_.toggleMaxModeFromSourceListMode(); }); }
  void toggleMaxModeFromExpandedMode() { run([&] { model_.toggleMaxModeFromExpandedMode(); }); }
  void toggleExpandedModeFromMaxMode() { run([&] { model_.toggleExpandedModeFromMaxMode(); }); }
  void toggleZipPaneShow() { run([&] { model_.toggleZipPaneShow(); }); }
  void returnToMode(int mode) { run([&] { model_.returnToMode(mode); }); }
  void toggleFilePaneShow() { run([&] { model_.toggleFilePaneShow(); }); }
  void toggleMaxmizeFilePane() { run([&] { model_.toggleMaximizeFilePane(); }); }
  void toggleZipBarShown() { run([&] { model_.toggleZipBarShown(); }); }
  void notShowZipBar() { run([&] { model_.notShowZipBar(); }); }
  void toggleActionPaneShown() { run([&] { model_.toggleActionPaneShown(); }); }
  void toggleExpandedBarShown() { run([&] { model_.toggleExpandedBarShown(); }); }
  void showZipBar(bool show) { run([&] { model_.showZipBar(show); }); }
  void showActionPane(bool show) { run([&] { model_.showActionPane(show); }); }
  void showFilePane(bool show) { run([&] { model_.showFilePane(show); }); }
  void maximizeFilePaneForNewArchive() { run([&] { model_.maximizeFilePaneForNewArchive(); }); }
  void updateDividerBaseX(double archiveWidth, double filesWidth) { model_.updateDividerBaseX(archiveWidth, filesWidth); }
  void resizeFilePaneAndZipPaneWithDividerX(double x) { run([&] { model_.resizeWithDividerX(x); }); }

  QString titleForCommand(WindowCommand command, const QString& currentTitle) const;
  bool isCommandEnabled(WindowCommand command, bool menu) const;

  // The sidebar's maximise button as the window last set it.
  QString maximizeButtonImage() const { return maxImage_; }

 signals:
  // The arrangement changed: lay the areas out again.
  void layoutChanged();
  // The window left the files-pane layout: the sidebar rebuilds its recent archives.
  void sidebarClearRecentFiles();

 private:
  template <typename F>
  void run(F&& change) {
    change();
    emit layoutChanged();
  }
  void apply(WindowEffect effect, bool value);

  WindowModeModel model_;
  QPointer<QXZipArchiveViewController> vc_;
  WindowHost* collaborators_;
  QString maxImage_ = "files-maximize";
  uint64_t maxNameTimer_ = 0;
};

}  // namespace quova
