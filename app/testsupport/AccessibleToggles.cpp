// The states are read after the events the action posted have run, so queued work of a handler
// counts. A button is found again in the second window by its place among the window's checkable
// buttons, which two windows made alike share.
#include "testsupport/AccessibleToggles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace qvtest {

// Compares what a window shows after a click on a checkable button with what it shows after the
// button's accessibility toggle. ExpectTogglesActAsClicks lists the buttons of a first window,
// then has after() make a new window for each action and turn it into lines of text through
// ShownStates. Buttons are matched by index and widgets by line position, so make must build the
// same widgets in the same order and state each time. Failures are recorded with ADD_FAILURE and
// the run goes on.
void ToggleAccessibly(QAbstractButton* button) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
  QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
  if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) {
    ADD_FAILURE() << "no toggle action on " << button->metaObject()->className() << " "
                  << button->objectName().toStdString() << " " << button->text().toStdString();
    return;
  }
  actions->doAction(QAccessibleActionInterface::toggleAction());
}

QStringList ShownStates(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Visibility is asked relative to window, so a widget counts as shown even if the window
    // itself was never put on screen, unless it or a parent below the window is hidden.
    QString line = QString("%1 %2 %3%4").arg(w->metaObject()->className(), w->objectName(),
                                              w->isEnabled() ? "enabled" : "disabled",
                                              w->isVisibleTo(window) ? " shown" : "");
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      line += " \"" + b->text() + "\"";
      if (b->isCheckable()) line += b->isChecked() ? " checked" : " unchecked";
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      line += " \"" + e->text() + "\"" + (e->isReadOnly() ? " read-only" : "");
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      line += " \"" + l->text() + "\"";
    } else if (auto* s = qobject_cast<QStackedWidget*>(w)) {
      line += QString(" page %1").arg(s->currentIndex());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      line += QString(" item %1").arg(c->currentIndex());
    }
    line += QString(" %1x%2").arg(w->width()).arg(w->height());
    out << line;
  }
  return out;
}

namespace {

// The position in this list identifies a button across windows, so the filter must not depend on
// state that can differ between two of them.
QList<QAbstractButton*> checkables(QWidget* window) {
  QList<QAbstractButton*> out;
  // a tool bar's overflow button is Qt's own, no control of the program's
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->isCheckable() && b->objectName() != "qt_toolbar_ext_button") out << b;
  return out;
}

QString nameOf(QAbstractButton* b) {
  return QString("%1 \"%2\" (%3)").arg(b->objectName(), b->text(), b->metaObject()->className());
}

QStringList after(const qvtest::ToggleSweep& sweep, qsizetype index, bool click) {
  // made holds the owner until the function returns, which keeps the window alive while its events
  // run and its states are read.
  MadeWindow made = sweep.make();
  // value gives null for an index past the end, which happens when the new window has fewer
  // checkable buttons than the first.
  QAbstractButton* b = checkables(made.window).value(index);
  if (b == nullptr) {
    ADD_FAILURE() << "the window made again has no checkable button " << index;
    return {};
  }
  if (click) b->click();
  else ToggleAccessibly(b);
  QApplication::processEvents();
  QStringList states = ShownStates(made.window);
  if (sweep.state) states += sweep.state();
  return states;
}

}  // namespace

int ExpectTogglesActAsClicks(const ToggleSweep& sweep) {
  QList<QString> names;
  {
    MadeWindow first = sweep.make();
    // A disabled button leaves an empty name instead of being left out, so that i stays its index
    // in checkables. No enabled button has an empty name, since nameOf adds quotes and brackets.
    for (QAbstractButton* b : checkables(first.window)) names << (b->isEnabled() ? nameOf(b) : QString());
  }
  int compared = 0;
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].isEmpty()) continue;
    bool skipped = false;
    // An entry must equal the whole object name or the whole text. For the name quiet "Quiet mode"
    // (QCheckBox), both "quiet" and "Quiet mode" skip the button, while "Quiet" does not.
    for (const QString& s : sweep.skip)
      if (names[i].startsWith(s + " ") || names[i].contains("\"" + s + "\"")) skipped = true;
    if (skipped) continue;
    SCOPED_TRACE(names[i].toStdString());
    // The click comes first and the toggle gets a window of its own, so make has to undo what the
    // click changed outside the window. Five compared buttons take eleven windows, counting the
    // first.
    const QStringList clicked = after(sweep, i, true);
    const QStringList toggled = after(sweep, i, false);
    // Counted before the comparison, so buttons that differ are included in the result.
    ++compared;
    if (clicked == toggled) continue;
    QStringList differences;
    // Runs to the longer list; value gives an empty string past the end of the shorter, so a
    // widget that only one window has is reported too.
    for (qsizetype k = 0; k < std::max(clicked.size(), toggled.size()); ++k)
      if (clicked.value(k) != toggled.value(k))
        differences << "clicked: " + clicked.value(k) + "\n    toggled: " + toggled.value(k);
    ADD_FAILURE() << "a toggle of " << names[i].toStdString() << " is not taken as its click:\n  "
                  << differences.join("\n  ").toStdString();
  }
  return compared;
}

}  // namespace qvtest
