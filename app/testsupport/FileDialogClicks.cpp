// Clicks go to the view's viewport at the row's centre, after scrolling the row into sight.
#include "testsupport/FileDialogClicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

namespace qvtest {

// Finds the visible file view of a QFileDialog by object name, looks up the row that carries a
// given text and sends mouse events to it, and polls for a dialog that is not open yet. The names
// "listView", "treeView" and "buttonBox" belong to Qt's own widget dialog, so a native dialog has
// nothing to find here. The polling runs from a timer, so it has to be started before the call
// that blocks in a modal dialog.
QAbstractItemView* ShownFileView(QFileDialog* dialog) {
  for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>())
    if ((v->objectName() == "listView" || v->objectName() == "treeView") && v->isVisible()) return v;
  return nullptr;
}

bool ClickFileRow(QFileDialog* dialog, const QString& name, Qt::KeyboardModifiers modifiers, bool twice) {
  QAbstractItemView* view = ShownFileView(dialog);
  if (!view) return false;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    // The rows searched are those under the view's root index, the folder on show, rather than the
    // top of the model.
    const QModelIndex at = view->model()->index(row, 0, root);
    if (at.data().toString() != name) continue;
    view->scrollTo(at);
    const QPoint p = view->visualRect(at).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, p);
    // A real double click is a click, then a press that comes as a double click, then a release.
    if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifiers, p);
    return true;
  }
  return false;
}

QPushButton* AcceptButton(QFileDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
  if (!box) return nullptr;
  for (QAbstractButton* b : box->buttons())
    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

void AnswerFileDialogWhenShown(std::function<bool(QFileDialog*)> answer) {
  auto* timer = new QTimer;
  auto* waited = new QElapsedTimer;
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, waited, answer = std::move(answer)] {
    QFileDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) shown = d;
    // A false answer leaves the timer running, so the dialog is tried again at the next tick. The
    // time limit also ends the wait when no dialog ever showed. The timer goes through deleteLater
    // because this code runs inside its own signal.
    if ((shown && answer(shown)) || waited->elapsed() > 10000) {
      timer->stop();
      timer->deleteLater();
      delete waited;
    }
  });
  timer->start(20);
}

}  // namespace qvtest
