// The window modes on their own: every mode through every toggle (the mode reached, the areas shown,
// the menu titles and enabled commands), the geometry the installed relations give, the divider's
// clamped width relation, the bars' constants and the effects sent to the other controllers.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/window/WindowModeModel.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

enum class Toggle { SourceList, Expanded, FilePane, Maximize, ZipPane };

void Apply(WindowModeModel& m, Toggle t) {
  switch (t) {
    case Toggle::SourceList: m.toggleSourceList(); break;
    case Toggle::Expanded: m.toggleExpandedMode(); break;
    case Toggle::FilePane: m.toggleFilePaneShow(); break;
    case Toggle::Maximize: m.toggleMaximizeFilePane(); break;
    case Toggle::ZipPane: m.toggleZipPaneShow(); break;
  }
}

// A window brought into `mode` the way a user gets there.
void Reach(WindowModeModel& m, int mode) {
  switch (mode) {
    case 1: m.toggleExpandedMode(); break;
    case 2: m.toggleMaximizeFilePane(); break;
    case 3: m.toggleExpandedMode(), m.toggleMaximizeFilePane(); break;
    case 4: m.toggleFilePaneShow(); break;
    case 5: m.toggleExpandedMode(), m.toggleFilePaneShow(); break;
    default: break;
  }
  ASSERT_EQ(m.mode(), mode);
}

// S sidebar host, F files area, A archive pane, D divider.
QString Shown(const WindowModeModel& m) {
  const auto& v = m.visibility();
  return QString(v.sidebarHost ? "S" : "") + (v.filesArea ? "F" : "") + (v.archivePane ? "A" : "") + (v.divider ? "D" : "");
}

struct ModeLook {
  const char* shown;
  const char* fileTitle;  // "-": left as it was
  const char* maxTitle;
  bool fileEnabled, maxEnabled, zipBarControlEnabled;
};
const ModeLook kLook[6] = {
    {"SA", "Hide Files Pane", "Maximize Files Pane", true, true, true},
    {"FAD", "Hide Files Pane", "Maximize Files Pane", true, true, true},
    {"S", "-", "Restore Files Pane", false, true, false},
    {"F", "-", "Restore Files Pane", false, true, false},
    {"A", "Show Files Pane", "-", true, false, true},
    {"A", "Show Files Pane", "-", true, false, true},
};

TEST(WindowModeModelTest, EveryModeThroughEveryToggle) {
  // start mode, then the end mode of SourceList, Expanded, FilePane, Maximize, ZipPane.
  const int table[6][5] = {
      {0, 1, 4, 2, 0}, {0, 1, 5, 3, 1}, {0, 3, 2, 0, 0}, {2, 1, 3, 1, 1}, {0, 1, 0, 4, 4}, {0, 1, 1, 5, 5},
  };
  const Toggle toggles[5] = {Toggle::SourceList, Toggle::Expanded, Toggle::FilePane, Toggle::Maximize, Toggle::ZipPane};
  for (int start = 0; start < 6; ++start)
    for (int t = 0; t < 5; ++t) {
      WindowModeModel m;
      Reach(m, start);
      Apply(m, toggles[t]);
      const int end = table[start][t];
      SCOPED_TRACE(testing::Message() << "from " << start << " toggle " << t);
      ASSERT_EQ(m.mode(), end);
      const ModeLook& look = kLook[end];
      EXPECT_EQ(Shown(m), look.shown);
      EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleFilePane, "-"), look.fileTitle);
      EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleMaximizeFilePane, "-"), look.maxTitle);
      EXPECT_EQ(m.isCommandEnabled(WindowCommand::ToggleFilePane, true, false, false, false), look.fileEnabled);
      EXPECT_EQ(m.isCommandEnabled(WindowCommand::ToggleMaximizeFilePane, true, false, false, false), look.maxEnabled);
      EXPECT_EQ(m.isCommandEnabled(WindowCommand::ToggleZipBar, false, false, false, false), look.zipBarControlEnabled);
      // The zip-bar menu item follows only the monitored operation.
      EXPECT_TRUE(m.isCommandEnabled(WindowCommand::ToggleZipBar, true, false, false, false));
      EXPECT_FALSE(m.isCommandEnabled(WindowCommand::ToggleZipBar, true, true, false, false));
    }
}

TEST(WindowModeModelTest, TransitionsTellTheOtherControllersInOrder) {
  WindowModeModel m;
  QStringList effects;
  m.setEffectSink([&](WindowEffect e, bool v) { effects << QString("%1=%2").arg(int(e)).arg(v); });
  auto e = [](WindowEffect w, bool v) { return QString("%1=%2").arg(int(w)).arg(v); };
  m.toggleExpandedMode();
  EXPECT_EQ(effects, (QStringList{e(WindowEffect::ChangeExpandedBarState, true), e(WindowEffect::MaximizeButtonState, false),
                                  e(WindowEffect::UnzipBarExpandedMode, true), e(WindowEffect::FilesPaneUpdateViewSelection, true),
                                  e(WindowEffect::ExpandedBarSelectedBackground, true),
                                  e(WindowEffect::ZipBarSelectedBackground, false)}));
  effects.clear();
  // Leaving the files pane for the sidebar reloads the recent archives.
  m.toggleSourceList();
  EXPECT_TRUE(effects.contains(e(WindowEffect::FilesPaneClearSelection, true)));
  EXPECT_EQ(effects.last(), e(WindowEffect::ClearRecentFiles, true));
  effects.clear();
  // Maximising the sidebar: the button's image, the remembered flag.
  m.toggleMaximizeFilePane();
  EXPECT_TRUE(effects.contains(e(WindowEffect::MaximizeButtonState, true)));
  EXPECT_EQ(effects.last(), e(WindowEffect::SetMaxiumFilePane, true));
  effects.clear();
  m.toggleMaximizeFilePane();
  EXPECT_TRUE(effects.contains(e(WindowEffect::MaximizeButtonState, false)));
  EXPECT_EQ(effects.last(), e(WindowEffect::SetMaxiumFilePane, false));
  effects.clear();
  // Hiding the files pane in mode 1 goes to mode 5 and remembers nothing.
  m.toggleExpandedMode();
  effects.clear();
  m.toggleFilePaneShow();
  EXPECT_EQ(m.mode(), 5);
  for (const QString& s : effects) EXPECT_FALSE(s.startsWith(QString::number(int(WindowEffect::SetShowSourcePane)) + "="));
  m.toggleFilePaneShow();
  EXPECT_EQ(m.mode(), 1);
  // Mode 0 ↔ 4 remembers the files pane.
  m.toggleSourceList();
  effects.clear();
  m.toggleFilePaneShow();
  EXPECT_TRUE(effects.contains(e(WindowEffect::SetShowSourcePane, false)));
}

TEST(WindowModeModelTest, TheDividerStopsAtTheLimitAndTheActionPanePullsItBack) {
  WindowModeModel m;
  m.toggleExpandedMode();
  const double width = 1200;
  auto g = m.geometry(width);
  // The panes share the space before the action pane equally at c = 0.
  EXPECT_DOUBLE_EQ(g.action.x, width - 240);
  EXPECT_DOUBLE_EQ(g.files.width, (width - 240) / 2);
  EXPECT_DOUBLE_EQ(g.archive.x, g.files.right());
  EXPECT_DOUBLE_EQ(g.archive.width, g.files.width);
  m.updateDividerBaseX(g.archive.width, g.files.width);
  // The divider follows the pointer within the limit.
  m.resizeWithDividerX(m.dividerBaseX() - 50);
  EXPECT_DOUBLE_EQ(m.constants().widthRelation, 100);
  EXPECT_DOUBLE_EQ(m.geometry(width).dividerX, m.dividerBaseX() - 50);
  struct Drag {
    double dx, c;
  } shown[] = {{-400, 215}, {400, -215}, {-107.5, 215}, {0, 0}};
  for (const auto& d : shown) {
    m.resizeWithDividerX(m.dividerBaseX() + d.dx);
    EXPECT_DOUBLE_EQ(m.constants().widthRelation, d.c) << d.dx;
  }
  m.toggleActionPaneShown();
  EXPECT_FALSE(m.visibility().actionPaneHost);
  EXPECT_DOUBLE_EQ(m.limit(), 455);
  EXPECT_DOUBLE_EQ(m.constants().actionTrailing, -240);
  m.resizeWithDividerX(m.dividerBaseX() - 1000);
  EXPECT_DOUBLE_EQ(m.constants().widthRelation, 455);
  m.resizeWithDividerX(m.dividerBaseX() + 1000);
  EXPECT_DOUBLE_EQ(m.constants().widthRelation, -455);
  // Showing the action pane pulls c back into ±215.
  m.toggleActionPaneShown();
  EXPECT_DOUBLE_EQ(m.limit(), 215);
  EXPECT_DOUBLE_EQ(m.constants().widthRelation, -215);
  // showActionPane (a restore) sets the limit without clamping.
  m.showActionPane(false);
  m.resizeWithDividerX(m.dividerBaseX() - 1000);
  m.showActionPane(true);
  EXPECT_DOUBLE_EQ(m.constants().widthRelation, 455);
}

TEST(WindowModeModelTest, GeometryOfEachMode) {
  const double w = 1000;
  struct Case {
    int mode;
    double sidebarX, archiveX, archiveWidth, filesWidth;
  } cases[] = {
      {0, 0, 240, 520, 0},  {1, -240, 380, 380, 380}, {2, 0, 760, 0, 0},
      {3, -240, 760, 0, 760}, {4, -240, 0, 760, 0},   {5, -240, 0, 760, 0},
  };
  for (const auto& c : cases) {
    WindowModeModel m;
    Reach(m, c.mode);
    const auto g = m.geometry(w);
    SCOPED_TRACE(c.mode);
    EXPECT_DOUBLE_EQ(g.sidebar.x, c.sidebarX);
    EXPECT_DOUBLE_EQ(g.archive.x, c.archiveX);
    EXPECT_DOUBLE_EQ(g.archive.width, c.archiveWidth);
    EXPECT_DOUBLE_EQ(g.files.width, c.filesWidth);
  }
  // Mode 2 with the sidebar maximised reaches the action pane.
  WindowModeModel m;
  Reach(m, 2);
  EXPECT_DOUBLE_EQ(m.geometry(w).sidebar.width, 760);
  m.toggleActionPaneShown();
  EXPECT_DOUBLE_EQ(m.geometry(w).sidebar.width, 1000);
}

TEST(WindowModeModelTest, BarsAndTheirConstants) {
  WindowModeModel m;
  QStringList effects;
  m.setEffectSink([&](WindowEffect e, bool v) { effects << QString("%1=%2").arg(int(e)).arg(v); });
  EXPECT_FALSE(m.visibility().zipBarHost);
  m.toggleZipBarShown();
  EXPECT_TRUE(m.visibility().zipBarHost);
  EXPECT_DOUBLE_EQ(m.constants().zipBarTop, 0);
  EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleZipBar, ""), "Hide Zip Bar");
  m.toggleZipBarShown();
  EXPECT_DOUBLE_EQ(m.constants().zipBarTop, -87);
  EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleZipBar, ""), "Show Zip Bar");
  EXPECT_EQ(effects.last(), QString("%1=0").arg(int(WindowEffect::SetShowZipBar)));
  // Showing the zip bar while maximised with the action pane shown ends in mode 0, even from mode 3.
  for (int mode : {2, 3}) {
    WindowModeModel w;
    Reach(w, mode);
    w.notShowZipBar();
    w.toggleZipBarShown();
    EXPECT_EQ(w.mode(), 0) << mode;
  }
  // The selection strips: repeated calls with the same state change nothing.
  m.showUnzipSelectionBar(true);
  EXPECT_DOUBLE_EQ(m.constants().unzipSelectionBarBottom, 0);
  m.showUnzipSelectionBar(true);
  EXPECT_TRUE(m.visibility().unzipSelectionStrip);
  m.showUnzipSelectionBar(false);
  EXPECT_DOUBLE_EQ(m.constants().unzipSelectionBarBottom, -56);
  EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleActionPane, ""), "Hide Actions Pane");
  m.toggleActionPaneShown();
  EXPECT_EQ(m.titleForCommand(WindowCommand::ToggleActionPane, ""), "Show Actions Pane");
  // A new archive's window with the sidebar maximised hides the zip bar while the action pane shows.
  WindowModeModel fresh;
  fresh.showZipBar(true);
  fresh.maximizeFilePaneForNewArchive();
  EXPECT_EQ(fresh.mode(), 2);
  EXPECT_TRUE(fresh.visibility().archivePane);
  EXPECT_FALSE(fresh.visibility().zipBarHost);
}

}  // namespace
