// Gives every menu of the application its mnemonics as it opens, and every menu bar as its menus come
// and change: an application-wide event filter, so the menus any window builds (the menu bar, context
// menus, the menus of toolbar and pane buttons) are covered without each one asking. The visible items
// of one menu take letters of their own (MnemonicTitles), an item whose key is Ctrl and a letter of its
// title that letter first (Quit's Ctrl+Q: "&Quit"); a title that comes again without its marker
// (a validation retitles an item) is given one again the next time.
#pragma once

#include <QObject>

class QWidget;

namespace quova {

class MenuMnemonics final : public QObject {
  Q_OBJECT
 public:
  // Installs the filter on the application once; later calls do nothing.
  static void install();
  // Gives the visible items of a QMenu or QMenuBar their letters now.
  static void apply(QWidget* menuOrBar);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace quova
