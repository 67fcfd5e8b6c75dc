// What the application delegate keeps of a drop window: one window for one batch of dropped files
// that are not archives. The window itself lives above the archive window (it hands the files to an
// archive window's view controller), so the program gives the delegate the maker that builds it. The
// delegate holds each window until it reports closed.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

namespace quova {

class DragNDropWindow : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The batch (after an action has prepared the files: their copies).
  virtual QStringList filenames() const = 0;
  // Shows the window on a page: 0 or 3 new zip, 1 add to an archive, 2 zip and e-mail.
  virtual void showDialogWithView(int page) = 0;
  virtual QWidget* window() const = 0;
  // Closes the window without an action (at the quit).
  virtual void cancelPressed() = 0;

 signals:
  // The window is done; the delegate drops it.
  void closed();
};

using DragNDropWindowMaker = std::function<DragNDropWindow*(const QStringList& files)>;

}  // namespace quova
