// Keeps every item of a toolbar reachable at any width: the items show their text under their icons
// while all of them fit so, only their icons (their titles in the tool tips) once they no longer do,
// and what still finds no room goes to the toolbar's extension menu (»), as QToolBar does. The width
// the items need with their text is measured whenever the items, the font or the style change.
#pragma once

#include <QObject>
#include <QString>

class QToolBar;

namespace quova {

class ToolbarFit final : public QObject {
  Q_OBJECT
 public:
  // Follows the toolbar from now on; owned by it.
  static ToolbarFit* follow(QToolBar* toolbar);
  // Chooses the style for the toolbar's width now.
  void fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ToolbarFit(QToolBar* toolbar);
  // The titles of the items shown, which the width with text follows.
  QString shownItems() const;
  QToolBar* toolbar_;
  int withTextWidth_ = -1;  // the width the items need with their text; -1: to be measured
  QString shownItems_;
  bool fitting_ = false;
};

}  // namespace quova
