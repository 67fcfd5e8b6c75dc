// The action pane's background: the named colour "ActionBarColor" (grey 0.96 in the light look, the
// palette's window colour in the dark one) with a line along its left edge (grey 0.698, or the
// palette's mid colour), clipped to its bounds.
#pragma once

#include <QWidget>

namespace quova {

class QXActionPaneView : public QWidget {
  Q_OBJECT
 public:
  explicit QXActionPaneView(QWidget* parent = nullptr);
  // "ActionBarColor" and "ActionBarTextColor" for the palette's look.
  static QColor actionBarColor(const QPalette& palette);
  static QColor actionBarTextColor(const QPalette& palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
