// The arrangement of an archive window: six window modes, the sets of layout relations each mode has
// installed, the constants that slide panes and bars in and out (a hidden sidebar or action pane sits
// 240 outside the window, a hidden zip bar 87 above its pane, a hidden selection bar 56 below), the
// visibility of every area, and the divider's width relation (archive width = files width + c, c kept
// within the limit: 215 while the action pane shows, 455 while it is hidden). It knows nothing of
// widgets: transitions change the state and report what the other controllers must do as effects, and
// geometry() turns the installed relations into the areas' horizontal extents for a window width.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace quova {

// The relations that layout steps remove and add again.
enum class WindowRelation : uint32_t {
  SidebarTrailingToSuperview = 1u << 0,
  ZipLeadingToSuperview = 1u << 1,
  ZipLeadingToSidebar = 1u << 2,
  ZipTrailingToActionPane = 1u << 3,
  FilesLeadingToSuperview = 1u << 4,
  FilesTrailingToZip = 1u << 5,
  FilesTrailingToSuperview = 1u << 6,
  WidthRelation = 1u << 7,
};

// What a transition asks of the window's other controllers.
enum class WindowEffect {
  ClearRecentFiles,             // sidebar: reload the recent archives
  FilesPaneClearSelection,      // files pane: empty its selection
  ChangeExpandedBarState,       // files pane bar: hide the max-mode image (true) or the go-to-max button (false)
  FilesPaneUpdateViewSelection,  // files pane: reapply its stored view type
  ExpandedBarSelectedBackground,  // files pane bar highlight
  ZipBarSelectedBackground,     // zip bar highlight
  SetMaxiumFilePane,            // view controller: remember the maximised files pane
  UpdateActionPaneView,         // view controller: the action pane's share-or-save state
  SetShowSourcePane,            // view controller: remember the files pane's visibility
  SetShowZipBar,                // view controller: remember the zip bar's visibility
  SetShowActionPane,            // view controller: remember the action pane's visibility
  SetShowExpandedBar,           // files pane: remember its bar's visibility
  MaximizeButtonState,          // sidebar: the maximise button shows "minimise" (true) or "maximise"
  UnzipBarExpandedMode,         // unzip-selection bar: the window shows the files pane (modes 1 and 3)
};

// The menu and toolbar commands the window validates.
enum class WindowCommand { ToggleZipBar, ToggleActionPane, ToggleFilePane, ToggleMaximizeFilePane, GoBack, GoForward };

class WindowModeModel {
 public:
  static constexpr double kPaneWidth = 240;
  static constexpr double kZipBarHeight = 87;
  static constexpr double kSelectionBarHeight = 56;
  static constexpr double kLimitWithActionPane = 215;
  static constexpr double kLimitWithoutActionPane = 455;

  struct Visibility {
    bool sidebarHost = true;
    bool filesArea = false;
    bool archivePane = true;
    bool divider = false;
    bool actionPaneHost = true;
    bool zipBarHost = false;
    bool expandedBarHost = true;
    bool unzipSelectionStrip = false;
    bool fileSelectionStrip = false;
  };
  struct Constants {
    double sidebarLeading = 0;         // 0 / -240
    double zipLeadingToSidebar = 0;
    double sidebarTrailing = 0;        // 0 without the action pane, 240 with it (mode 2)
    double filesTrailingToSuperview = 0;  // 0 / 240 (mode 3)
    double actionTrailing = 0;         // 0 / -240
    double zipBarTop = -87;            // 0 / -87
    double expandedBarTop = 0;         // 0 / -87
    double unzipSelectionBarBottom = -56;  // 0 / -56
    double fileSelectionBarBottom = -56;
    double widthRelation = 0;          // c
  };
  // Horizontal extents (x and width) of the areas for one window width; a hidden area has width 0.
  struct Extent {
    double x = 0, width = 0;
    double right() const { return x + width; }
  };
  struct Geometry {
    Extent sidebar, files, archive, action;
    double dividerX = 0;  // the files pane's trailing edge in mode 1
  };

  using EffectSink = std::function<void(WindowEffect, bool)>;
  WindowModeModel();
  void setEffectSink(EffectSink sink) { sink_ = std::move(sink); }

  int mode() const { return mode_; }
  const Visibility& visibility() const { return vis_; }
  const Constants& constants() const { return k_; }
  double limit() const { return limit_; }
  bool isInstalled(WindowRelation r) const { return installed_ & uint32_t(r); }
  bool sidebarWidthInstalled() const { return sidebarWidth_; }
  Geometry geometry(double windowWidth) const;

  // Transitions between the modes.
  void toggleSourceList();
  void toggleSourceListMode();
  void toggleExpandedMode();
  void toggleMaxModeFromSourceListMode();
  void toggleMaxModeFromExpandedMode();
  void toggleExpandedModeFromMaxMode();
  void toggleZipPaneShow();
  // Undoes toggleZipPaneShow: back to a maximised pane (mode 2 or 3) the archive pane came out of.
  void returnToMode(int mode);
  void toggleFilePaneShow();
  void toggleMaximizeFilePane();
  // Restoring a window's remembered arrangement (nothing is stored).
  void showFilePane(bool show);
  void maximizeFilePaneForNewArchive();

  // Bars and the action pane.
  void toggleZipBarShown();
  void notShowZipBar();
  void showZipBar(bool show);
  void toggleActionPaneShown();
  void showActionPane(bool show);
  void toggleExpandedBarShown();
  // Nothing when the strip already has that visibility.
  void showUnzipSelectionBar(bool show);
  void showFileSelectionBar(bool show);

  // The divider: the reference taken when a drag begins, then each pointer x sets c.
  void updateDividerBaseX(double archiveWidth, double filesWidth);
  void resizeWithDividerX(double x);
  double dividerBaseX() const { return dividerBaseX_; }

  // Menu validation: the title of a command's item (currentTitle where a mode leaves it) and whether it is
  // enabled, for a menu item (`menu`) or another control.
  QString titleForCommand(WindowCommand command, const QString& currentTitle) const;
  bool isCommandEnabled(WindowCommand command, bool menu, bool monitoringOperation, bool canGoBack,
                        bool canGoForward) const;

 private:
  void setMode(int mode);
  void relayout(uint32_t remove, uint32_t add, bool sidebarWidth);
  void layoutSourceListMode();
  void layoutExpandedMode();
  void layoutMaxModeFromSourceListMode();
  void layoutMaxModeFromExpandedMode();
  void layoutHideExpandedDataViewMode();
  void clampWidthRelation();
  void effect(WindowEffect what, bool value) {
    if (sink_) sink_(what, value);
  }

  int mode_ = 0;
  uint32_t installed_ = 0;
  bool sidebarWidth_ = true;
  Visibility vis_;
  Constants k_;
  double limit_ = kLimitWithActionPane;
  double dividerBaseX_ = 0;
  EffectSink sink_;
};

}  // namespace quova
