// A tool button of a checkable action hands its own state change to the action before it says toggled,
// while a button that follows its action (a click, or the program setting the action) says toggled
// before the action does: the order tells an assistive tool's toggle from the rest. Such a toggle puts
// the action's state back and triggers it, so the state ends as a click leaves it and triggered is sent.
#include "platform/ToolbarToggles.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace quova {

namespace {

struct Order {
  bool actionFirst = false;
  bool buttonFirst = false;
};

}  // namespace

void triggerActionsOnToggle(QToolBar* bar) {
  for (QAction* a : bar->actions()) {
    auto* button = a->isCheckable() ? qobject_cast<QToolButton*>(bar->widgetForAction(a)) : nullptr;
    if (button == nullptr) continue;
    auto order = std::make_shared<Order>();
    QObject::connect(a, &QAction::toggled, button, [order] {
      if (order->buttonFirst) order->buttonFirst = false;
      else order->actionFirst = true;
    });
    QObject::connect(button, &QToolButton::toggled, a, [a, order](bool on) {
      if (!order->actionFirst) {
        order->buttonFirst = true;
        return;
      }
      order->actionFirst = false;
      a->setChecked(!on);
      a->trigger();
    });
  }
}

}  // namespace quova
