// The toolbar keeps every item reachable: text under the icons while the items fit so, the icons alone
// once they do not, and the toolbar's extension menu for what still finds no room; wider again, the
// text comes back, and a new item is measured with the others.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "platform/ThemeIcons.h"
#include "ui/window/ToolbarFit.h"

using namespace quova;

namespace {

// The items the toolbar shows itself, and whether its extension button (») offers the rest.
struct Shown {
  int inBar = 0;
  bool extension = false;
};

Shown shownItems(QToolBar* bar) {
  Shown s;
  for (QAction* a : bar->actions())
    if (QWidget* w = bar->widgetForAction(a); w && w->isVisible()) ++s.inBar;
  for (QToolButton* b : bar->findChildren<QToolButton*>("qt_toolbar_ext_button")) s.extension = s.extension || b->isVisible();
  return s;
}

}  // namespace

TEST(ToolbarFit, EveryItemStaysReachableAtEveryWidth) {
  QMainWindow window;
  QToolBar* bar = window.addToolBar("Toolbar");
  bar->setMovable(false);
  const char* const items[][2] = {{"archive-extract", "Unzip"}, {"folder-open", "Unzip to"}, {"archive-insert", "Add"},
                                  {"list-add", "Add from"},     {"emblem-default", "Test"},   {"mail-send", "Email"},
                                  {"document-preview", "Quick Look"}, {"emblem-shared", "Share"}};
  for (const auto& item : items) bar->addAction(ThemeIcons::icon(item[0]), item[1]);
  auto* search = new QLineEdit(bar);
  search->setPlaceholderText("Search");
  search->setMinimumWidth(120);
  bar->addWidget(search);
  const int count = int(bar->actions().size());
  ToolbarFit::follow(bar);
  window.resize(1400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto at = [&](int width) {
    window.resize(width, 300);
    QApplication::processEvents();
    QApplication::processEvents();
  };
  at(1400);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(shownItems(bar).inBar, count);
  EXPECT_FALSE(shownItems(bar).extension);

  at(bar->sizeHint().width() - 40);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(shownItems(bar).inBar, count);
  // The titles stay in the tool tips.
  EXPECT_EQ(qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().first()))->toolTip(), "Unzip");

  at(200);
  const Shown narrow = shownItems(bar);
  EXPECT_LT(narrow.inBar, count);
  EXPECT_TRUE(narrow.extension);  // the rest in the extension menu

  at(1400);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(shownItems(bar).inBar, count);

  // A new item with a long title no longer fits with text: icons again.
  bar->addAction(ThemeIcons::icon("document-send"), QString("A very long title ").repeated(20));
  QApplication::processEvents();
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
}
