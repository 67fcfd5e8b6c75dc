// The toolbar's place items: "Add from" (this computer, iCloud Drive and the clouds), "Unzip to" (the
// same places) and "Email" (as an attachment or as a link). Each is a self-validating toolbar item
// whose menu hands the chosen command, by its action name, to the window.
#pragma once

#include <QString>
#include <functional>

class QToolBar;

namespace quova {

class QXMatrixToolbarItem;

struct MatrixToolbarCommand {
  const char* title;
  const char* action;
};

// The item of a label ("Add from", "Unzip to", "Email") with its menu, added to the toolbar; `run`
// gets the action name and the menu item's title.
QXMatrixToolbarItem* addMatrixToolbarItem(QToolBar* toolbar, const QString& label,
                                          std::function<void(const QString& action, const QString& title)> run);

}  // namespace quova
