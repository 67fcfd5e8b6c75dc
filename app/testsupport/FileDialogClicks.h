// Drives a real file dialog as a user does, for the tests that answer a panel through its dialog: the
// file view that shows (the list or the detail view, which share one selection), a click or a double
// click on a row by its name, the button that accepts, and the answer to a dialog that a modal run
// shows later.
#pragma once

#include <QString>
#include <Qt>
#include <functional>

class QAbstractItemView;
class QFileDialog;
class QPushButton;

namespace qvtest {

QAbstractItemView* ShownFileView(QFileDialog* dialog);
// Clicks (twice: double-clicks) the row of that name in the shown view, Ctrl held to add to the
// selection; false while the folder's listing has not arrived.
bool ClickFileRow(QFileDialog* dialog, const QString& name, Qt::KeyboardModifiers modifiers = {}, bool twice = false);
// The button that accepts the dialog (its accept role).
QPushButton* AcceptButton(QFileDialog* dialog);
// Once a file dialog shows (a modal run's, say), calls `answer` with it every 20 ms until it answers
// true, for at most ten seconds.
void AnswerFileDialogWhenShown(std::function<bool(QFileDialog*)> answer);

}  // namespace qvtest
