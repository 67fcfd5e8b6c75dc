// Toggling a check box, radio button or checkable button as an assistive tool does (through its
// accessibility interface's toggle action, which sends no click), and the check that a window takes
// such a toggle as it takes a click: the same window made twice, one clicked and one toggled, must show
// the same afterwards, widget for widget.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace qvtest {

// Runs the toggle action of the button's accessibility interface; a failure when it has none.
void ToggleAccessibly(QAbstractButton* button);

// A line a widget of window, in the order the widgets were made: its class and name, whether it is
// enabled, shown and checked, its text, the page of a stack, the item of a combo box, its size.
QStringList ShownStates(QWidget* window);

// A window a test made, with whatever owns it.
struct MadeWindow {
  std::shared_ptr<void> owner;
  QWidget* window = nullptr;
};

struct ToggleSweep {
  // Makes a fresh window, in the same state each time (it resets what the last one changed).
  std::function<MadeWindow()> make;
  // What else the toggle or click changed that no widget shows (the controller's choices ...).
  std::function<QStringList()> state;
  // The buttons (by object name or text) that the sweep leaves to other tests: those whose click asks
  // something of the user, for one.
  QStringList skip;
};

// For every enabled checkable button of the window, the clicked window and the toggled window show the
// same; each difference is a failure naming the button. Returns how many buttons were compared.
int ExpectTogglesActAsClicks(const ToggleSweep& sweep);

}  // namespace qvtest
