// The layout steps are one table (what each removes and adds, and whether the sidebar keeps its fixed
// width); the transitions are the fixed sequences of steps, constants and visibility changes that each
// mode change makes, in that order, so the effects reach the other controllers in the same order.
#include "core/window/WindowModeModel.h"

#include <QCoreApplication>
#include <algorithm>

namespace quova {

namespace {
using R = WindowRelation;
// Models the window's layout as state: a mode, a set of installed relations, their constants and
// the visibility of each part. A transition changes the mode, applies a layout step, sets
// constants and visibility, and reports effects for other controllers; geometry then turns the
// state into positions for a given width. Modes 0 and 1 are the sidebar and expanded layouts, 2
// and 3 their maximised forms, 4 and 5 their forms with the files pane hidden. Transitions call
// one another and branch on the current mode, so the point at which setMode runs decides which
// path a nested call takes.
constexpr uint32_t bits(R r) { return uint32_t(r); }
template <typename... Rs>
constexpr uint32_t set(Rs... rs) {
  // The fold starts from 0u, so an empty list gives an empty mask. Each relation must have a bit
  // of its own, or removing one would remove another as well.
  return (bits(rs) | ... | 0u);
}

// A step is a change to the installed set, not a complete set: a relation named in neither mask
// stays as the previous mode left it.
struct LayoutStep {
  uint32_t remove, add;
  bool sidebarWidth;
};
// Modes 0 and 4.
constexpr LayoutStep kSourceList{set(R::SidebarTrailingToSuperview, R::FilesTrailingToSuperview, R::ZipLeadingToSuperview,
                                     R::FilesTrailingToZip, R::WidthRelation),
                                 set(R::ZipTrailingToActionPane, R::ZipLeadingToSidebar), true};
// Mode 1.
constexpr LayoutStep kExpanded{set(R::ZipLeadingToSidebar, R::FilesTrailingToSuperview, R::ZipLeadingToSuperview,
                                   R::SidebarTrailingToSuperview),
                               set(R::FilesTrailingToZip, R::ZipTrailingToActionPane, R::FilesLeadingToSuperview,
                                   R::WidthRelation),
                               true};
// Mode 2.
constexpr LayoutStep kMaxFromSourceList{set(R::FilesTrailingToSuperview, R::ZipLeadingToSuperview, R::FilesTrailingToZip,
                                            R::ZipTrailingToActionPane, R::WidthRelation),
                                        set(R::ZipLeadingToSidebar, R::SidebarTrailingToSuperview), false};
// Mode 3.
constexpr LayoutStep kMaxFromExpanded{set(R::ZipLeadingToSidebar, R::ZipLeadingToSuperview, R::SidebarTrailingToSuperview,
                                          R::ZipTrailingToActionPane, R::WidthRelation),
                                      set(R::FilesTrailingToZip, R::FilesLeadingToSuperview, R::FilesTrailingToSuperview),
                                      true};
// Mode 5.
constexpr LayoutStep kHideExpanded{set(R::ZipLeadingToSidebar, R::FilesTrailingToSuperview, R::ZipLeadingToSuperview,
                                       R::SidebarTrailingToSuperview, R::FilesTrailingToZip, R::FilesLeadingToSuperview,
                                       R::WidthRelation),
                                   set(R::ZipTrailingToActionPane, R::ZipLeadingToSuperview), true};

// The context "ArchiveWindow" must match the one in the translation files. The lookup runs at each
// call, so titles follow a translator installed later.
QString tr(const char* text) { return QCoreApplication::translate("ArchiveWindow", text); }
}  // namespace

WindowModeModel::WindowModeModel() {
  // The window as it wakes: sidebar mode with the sidebar shown and the files pane's area hidden.
  layoutSourceListMode();
}

void WindowModeModel::setMode(int mode) {
  // Setting the current mode again reports nothing, so transitions may call this without checking
  // first.
  if (mode == mode_) return;
  mode_ = mode;
  effect(WindowEffect::MaximizeButtonState, mode == 2);
  effect(WindowEffect::UnzipBarExpandedMode, mode == 1 || mode == 3);
}

void WindowModeModel::relayout(uint32_t remove, uint32_t add, bool sidebarWidth) {
  // Removal comes before addition, so a relation in both masks ends up installed. The step for
  // mode 5 relies on this: it names ZipLeadingToSuperview in both, and the archive pane starts at
  // the left edge.
  installed_ = (installed_ & ~remove) | add;
  sidebarWidth_ = sidebarWidth;
}
void WindowModeModel::layoutSourceListMode() { relayout(kSourceList.remove, kSourceList.add, kSourceList.sidebarWidth); }
void WindowModeModel::layoutExpandedMode() { relayout(kExpanded.remove, kExpanded.add, kExpanded.sidebarWidth); }
void WindowModeModel::layoutMaxModeFromSourceListMode() {
  relayout(kMaxFromSourceList.remove, kMaxFromSourceList.add, kMaxFromSourceList.sidebarWidth);
}
void WindowModeModel::layoutMaxModeFromExpandedMode() {
  relayout(kMaxFromExpanded.remove, kMaxFromExpanded.add, kMaxFromExpanded.sidebarWidth);
}
void WindowModeModel::layoutHideExpandedDataViewMode() {
  relayout(kHideExpanded.remove, kHideExpanded.add, kHideExpanded.sidebarWidth);
}

void WindowModeModel::clampWidthRelation() { k_.widthRelation = std::clamp(k_.widthRelation, -limit_, limit_); }

// ---- modes ----

void WindowModeModel::toggleSourceList() {
  // From 3 the first call brings the mode to 0, and the second, finding 0, maximises the sidebar
  // into mode 2. The order matters: the second call made first would see mode 3 and take its
  // restoring branch.
  if (mode_ == 3) {
    toggleSourceListMode();
    toggleMaxModeFromSourceListMode();
  } else if (mode_ == 2) {
    toggleMaxModeFromSourceListMode();
  } else {
    // The old mode is read now because toggleSourceListMode sets it to 0; the recent files are
    // cleared only when leaving mode 1.
    const int before = mode_;
    toggleSourceListMode();
    if (before == 1) effect(WindowEffect::ClearRecentFiles, true);
  }
}

void WindowModeModel::toggleSourceListMode() {
  vis_.divider = false;
  setMode(0);
  layoutSourceListMode();
  k_.zipLeadingToSidebar = 0;
  // A leading constant of 0 puts the sidebar at the window's left edge; minus the pane width puts
  // it just outside.
  k_.sidebarLeading = 0;
  vis_.sidebarHost = true;
  effect(WindowEffect::FilesPaneClearSelection, true);
  vis_.filesArea = false;
  vis_.fileSelectionStrip = false;
  effect(WindowEffect::ChangeExpandedBarState, mode_ != 3);
}

void WindowModeModel::toggleExpandedMode() {
  const int before = mode_;
  vis_.divider = true;
  layoutExpandedMode();
  k_.fileSelectionBarBottom = -kSelectionBarHeight;
  k_.sidebarLeading = -kPaneWidth;
  vis_.archivePane = true;
  vis_.sidebarHost = false;
  vis_.filesArea = true;
  vis_.fileSelectionStrip = false;
  effect(WindowEffect::ChangeExpandedBarState, before != 3);
  // From mode 2 the window stays maximised and goes on to mode 3. The nested call hides the
  // divider again and sets the archive pane's visibility anew, so it must come after the expanded
  // layout and visibility above.
  if (mode_ == 2)
    toggleMaxModeFromExpandedMode();
  else
    setMode(1);
  effect(WindowEffect::FilesPaneUpdateViewSelection, true);
  effect(WindowEffect::ExpandedBarSelectedBackground, true);
  effect(WindowEffect::ZipBarSelectedBackground, false);
}

void WindowModeModel::toggleMaxModeFromSourceListMode() {
  // Any mode other than 0 is taken as a request to restore the sidebar layout; only mode 0 goes on
  // to maximise.
  if (mode_ != 0) {
    setMode(0);
    layoutSourceListMode();
    k_.zipLeadingToSidebar = 0;
    vis_.archivePane = true;
    effect(WindowEffect::SetMaxiumFilePane, false);
    return;
  }
  layoutMaxModeFromSourceListMode();
  setMode(2);
  // The stretched sidebar stops one pane width before the right edge when the action pane is
  // shown, and otherwise reaches the edge.
  k_.sidebarTrailing = vis_.actionPaneHost ? kPaneWidth : 0;
  vis_.sidebarHost = true;
  vis_.archivePane = !vis_.actionPaneHost;
  effect(WindowEffect::UpdateActionPaneView, false);
  effect(WindowEffect::SetMaxiumFilePane, true);
}

void WindowModeModel::toggleMaxModeFromExpandedMode() {
  vis_.divider = false;
  setMode(3);
  layoutMaxModeFromExpandedMode();
  // The files pane's counterpart of sidebarTrailing in mode 2: it leaves room for the action pane,
  // if that is shown.
  k_.filesTrailingToSuperview = vis_.actionPaneHost ? kPaneWidth : 0;
  vis_.archivePane = !vis_.actionPaneHost;
  effect(WindowEffect::ChangeExpandedBarState, false);
  effect(WindowEffect::UpdateActionPaneView, true);
}

// Goes from mode 3 back to 1. The width relation is left alone, so the panes return to the split
// they had unless it was changed meanwhile.
void WindowModeModel::toggleExpandedModeFromMaxMode() {
  vis_.divider = true;
  setMode(1);
  layoutExpandedMode();
  vis_.archivePane = true;
  effect(WindowEffect::ChangeExpandedBarState, true);
  effect(WindowEffect::UpdateActionPaneView, false);
}

// Brings the archive pane back from a maximised mode: 3 goes to 1 and 2 goes to 0. In the other
// modes it does nothing.
void WindowModeModel::toggleZipPaneShow() {
  if (mode_ == 3)
    toggleExpandedModeFromMaxMode();
  else if (mode_ == 2)
    toggleSourceList();
}

// Maximises again only from the matching restored mode, 1 for 3 and 0 for 2; any other pair is
// ignored. The check for mode 0 also keeps the toggle from taking its restoring branch.
void WindowModeModel::returnToMode(int mode) {
  if (mode == 3 && mode_ == 1)
    toggleMaxModeFromExpandedMode();
  else if (mode == 2 && mode_ == 0)
    toggleMaxModeFromSourceListMode();
}

// Pairs mode 0 with 4 and mode 1 with 5; the maximised modes are left alone.
void WindowModeModel::toggleFilePaneShow() {
  switch (mode_) {
    case 0:
      // No layout step is needed here: the archive pane hangs on the sidebar's right edge, and
      // moving the sidebar out by its own width brings that edge to 0.
      k_.sidebarLeading = -kPaneWidth;
      setMode(4);
      vis_.sidebarHost = false;
      effect(WindowEffect::SetShowSourcePane, false);
      break;
    case 4:
      k_.sidebarLeading = 0;
      setMode(0);
      vis_.sidebarHost = true;
      effect(WindowEffect::SetShowSourcePane, true);
      break;
    case 1:
      vis_.divider = false;
      layoutHideExpandedDataViewMode();
      setMode(5);
      vis_.filesArea = false;
      break;
    // The step for mode 5 removed the relations of the files pane, so the whole expanded layout is
    // set up again.
    case 5: toggleExpandedMode(); break;
    default: break;
  }
}

void WindowModeModel::toggleMaximizeFilePane() {
  switch (mode_) {
    case 0:
    case 2: toggleMaxModeFromSourceListMode(); break;
    case 1: toggleMaxModeFromExpandedMode(); break;
    case 3: toggleExpandedModeFromMaxMode(); break;
    default: break;
  }
}

// Sets the state outright instead of toggling it, and does not report SetShowSourcePane as
// toggleFilePaneShow does.
void WindowModeModel::showFilePane(bool show) {
  k_.sidebarLeading = show ? 0 : -kPaneWidth;
  setMode(show ? 0 : 4);
  vis_.sidebarHost = show;
}

// Enters mode 2 directly, whatever the mode before. Unlike the toggle, it keeps the archive pane
// marked visible and hides the zip bar when the action pane is shown.
void WindowModeModel::maximizeFilePaneForNewArchive() {
  layoutMaxModeFromSourceListMode();
  setMode(2);
  k_.sidebarTrailing = vis_.actionPaneHost ? kPaneWidth : 0;
  vis_.sidebarHost = true;
  vis_.archivePane = true;
  if (vis_.actionPaneHost) showZipBar(false);
}

// ---- bars ----

void WindowModeModel::toggleZipBarShown() {
  const bool wasHidden = !vis_.zipBarHost;
  k_.zipBarTop = wasHidden ? 0 : -kZipBarHeight;
  vis_.zipBarHost = wasHidden;
  effect(WindowEffect::SetShowZipBar, vis_.zipBarHost);
  // The mode is not 0 here, so the call takes its restoring branch and ends in mode 0.
  if (vis_.zipBarHost && vis_.actionPaneHost && (mode_ == 2 || mode_ == 3)) toggleMaxModeFromSourceListMode();
}

void WindowModeModel::notShowZipBar() {
  k_.zipBarTop = -kZipBarHeight;
  vis_.zipBarHost = false;
  effect(WindowEffect::SetShowZipBar, false);
}

void WindowModeModel::showZipBar(bool show) {
  k_.zipBarTop = show ? 0 : -kZipBarHeight;
  vis_.zipBarHost = show;
}

void WindowModeModel::toggleActionPaneShown() {
  const bool wasHidden = !vis_.actionPaneHost;
  if (mode_ == 2 || mode_ == 3) {
    // While maximised, the action pane and the archive pane take turns: showing one hides the
    // other.
    if (wasHidden && vis_.archivePane) {
      k_.sidebarTrailing = kPaneWidth;
      // Mode 2 reads the sidebar's trailing constant and mode 3 that of the files pane; both are
      // set so that this branch serves either mode.
      k_.filesTrailingToSuperview = kPaneWidth;
      k_.actionTrailing = 0;
      vis_.actionPaneHost = true;
      vis_.archivePane = false;
      limit_ = kLimitWithActionPane;
      // The limit has just changed, so a split chosen under the other limit must be brought into
      // the new range.
      clampWidthRelation();
    } else {
      k_.filesTrailingToSuperview = 0;
      k_.sidebarTrailing = 0;
      k_.actionTrailing = -kPaneWidth;
      vis_.actionPaneHost = false;
      vis_.archivePane = true;
      limit_ = kLimitWithoutActionPane;
    }
  } else if (wasHidden) {
    k_.actionTrailing = 0;
    limit_ = kLimitWithActionPane;
    vis_.actionPaneHost = true;
    clampWidthRelation();
  } else {
    limit_ = kLimitWithoutActionPane;
    k_.actionTrailing = -kPaneWidth;
    vis_.actionPaneHost = false;
  }
  // The pane's former hidden state is passed on as its new shown state.
  effect(WindowEffect::SetShowActionPane, wasHidden);
}

// Sets the pane's visibility, limit and position together and reports no effect; the constants of
// the maximised panes are not touched.
void WindowModeModel::showActionPane(bool show) {
  vis_.actionPaneHost = show;
  limit_ = show ? kLimitWithActionPane : kLimitWithoutActionPane;
  k_.actionTrailing = show ? 0 : -kPaneWidth;
}

void WindowModeModel::toggleExpandedBarShown() {
  const bool wasHidden = !vis_.expandedBarHost;
  k_.expandedBarTop = wasHidden ? 0 : -kZipBarHeight;
  vis_.expandedBarHost = wasHidden;
  effect(WindowEffect::SetShowExpandedBar, vis_.expandedBarHost);
}

void WindowModeModel::showUnzipSelectionBar(bool show) {
  // A repeated call returns before it touches the constant, so the bar's position changes only
  // together with its visibility.
  if (vis_.unzipSelectionStrip == show) return;
  k_.unzipSelectionBarBottom = show ? 0 : -kSelectionBarHeight;
  vis_.unzipSelectionStrip = show;
}

void WindowModeModel::showFileSelectionBar(bool show) {
  if (vis_.fileSelectionStrip == show) return;
  k_.fileSelectionBarBottom = show ? 0 : -kSelectionBarHeight;
  vis_.fileSelectionStrip = show;
}

// ---- divider ----

void WindowModeModel::updateDividerBaseX(double archiveWidth, double filesWidth) {
  // The midpoint of the two panes' combined width is where the divider lies at an even split.
  // Widths of 600 and 400 give 500.
  dividerBaseX_ = (archiveWidth + filesWidth) / 2;
}

void WindowModeModel::resizeWithDividerX(double x) {
  // The relation is the archive width minus the files width, and moving the divider by one point
  // changes that difference by two. With a base of 500, x = 400 gives 200, if the limit allows it.
  k_.widthRelation = 2 * (dividerBaseX_ - x);
  clampWidthRelation();
}

// ---- geometry ----

WindowModeModel::Geometry WindowModeModel::geometry(double w) const {
  Geometry g;
  g.action.width = kPaneWidth;
  // With a trailing constant of 0 the pane ends at the window's right edge; with minus the pane
  // width it starts at w, just outside.
  g.action.x = w - k_.actionTrailing - kPaneWidth;
  g.sidebar.x = k_.sidebarLeading;
  // The sidebar stretches only when its fixed width is off and its trailing edge is tied to the
  // window, as in mode 2; max keeps a narrow window from giving a negative width.
  g.sidebar.width = sidebarWidth_ || !isInstalled(R::SidebarTrailingToSuperview)
                        ? kPaneWidth
                        : std::max(0.0, w - k_.sidebarTrailing - g.sidebar.x);
  // The archive pane's leading edge.
  double zipX = 0;
  if (isInstalled(R::ZipLeadingToSidebar)) zipX = g.sidebar.right() + k_.zipLeadingToSidebar;
  // Tested after the sidebar relation, so the window's edge wins if both are installed.
  if (isInstalled(R::ZipLeadingToSuperview)) zipX = 0;
  // This relation can stay installed after a return to mode 0, because that layout step does not
  // remove it. Neither branch below then applies, and the archive pane keeps the leading edge
  // found above.
  const bool filesShown = isInstalled(R::FilesLeadingToSuperview);
  if (filesShown) {
    g.files.x = 0;
    if (isInstalled(R::FilesTrailingToSuperview)) {
      g.files.width = std::max(0.0, w - k_.filesTrailingToSuperview);
      zipX = g.files.right();
    } else if (isInstalled(R::WidthRelation) && isInstalled(R::FilesTrailingToZip)) {
      // files + archive = the space before the action pane, archive = files + c.
      const double total = std::max(0.0, g.action.x);
      // With total 1000 and a relation of 200, the files pane gets (1000 - 200) / 2 = 400 and the
      // archive pane the remaining 600. The clamp keeps the files pane within the total when the
      // relation is larger than the space.
      g.files.width = std::clamp((total - k_.widthRelation) / 2, 0.0, total);
      zipX = g.files.right();
    }
  }
  g.archive.x = zipX;
  g.archive.width = std::max(0.0, g.action.x - zipX);
  // A hidden archive pane gets no width but keeps its x, and the divider position is not affected.
  if (!vis_.archivePane) g.archive.width = 0;
  g.dividerX = g.files.right();
  return g;
}

// ---- validation ----

QString WindowModeModel::titleForCommand(WindowCommand command, const QString& currentTitle) const {
  switch (command) {
    case WindowCommand::ToggleZipBar: return vis_.zipBarHost ? tr("Hide Zip Bar") : tr("Show Zip Bar");
    case WindowCommand::ToggleActionPane: return vis_.actionPaneHost ? tr("Hide Actions Pane") : tr("Show Actions Pane");
    case WindowCommand::ToggleFilePane:
      if (mode_ == 0 || mode_ == 1) return tr("Hide Files Pane");
      if (mode_ == 4 || mode_ == 5) return tr("Show Files Pane");
      // The maximised modes disable this command, so its title stays as it was; the same holds
      // below for modes 4 and 5.
      return currentTitle;
    case WindowCommand::ToggleMaximizeFilePane:
      if (mode_ == 0 || mode_ == 1) return tr("Maximize Files Pane");
      if (mode_ == 2 || mode_ == 3) return tr("Restore Files Pane");
      return currentTitle;
    default: return currentTitle;
  }
}

bool WindowModeModel::isCommandEnabled(WindowCommand command, bool menu, bool monitoringOperation, bool canGoBack,
                                       bool canGoForward) const {
  const bool maximised = mode_ == 2 || mode_ == 3;
  switch (command) {
    // The menu item depends only on whether an operation is being monitored, while the control
    // outside the menu is disabled when the window is maximised.
    case WindowCommand::ToggleZipBar: return menu ? !monitoringOperation : !maximised;
    case WindowCommand::ToggleFilePane: return !maximised;
    case WindowCommand::ToggleMaximizeFilePane: return mode_ != 4 && mode_ != 5;
    case WindowCommand::GoBack: return canGoBack;
    case WindowCommand::GoForward: return canGoForward;
    default: return true;
  }
}

}  // namespace quova
