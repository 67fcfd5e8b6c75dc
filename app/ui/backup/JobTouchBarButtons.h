// A button on one of the job windows' touch bars, enabled as the window's own button is: a disabled
// one shows as disabled and a press on it does nothing (the bar answers false).
#pragma once

#include <QStandardItem>
#include <functional>

#include "platform/TouchBar.h"

namespace quova {

inline void addJobTouchButton(TouchBar& bar, const QString& identifier, const QString& title, bool enabled,
                              std::function<void()> press) {
  bar.addButton(identifier, title, enabled ? std::move(press) : std::function<void()>());
  bar.item(bar.rowCount() - 1)->setEnabled(enabled);
}

}  // namespace quova
