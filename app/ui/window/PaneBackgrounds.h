// The backgrounds of two panes: the sidebar (its blue-grey, or the palette's alternate base in the dark
// look, a grey line along its right edge, its children clipped to it) and the files pane's strip, a
// plain view with a black line along its right edge.
#pragma once

#include <QFrame>

namespace quova {

class QXSourceListView final : public QFrame {
  Q_OBJECT
 public:
  explicit QXSourceListView(QWidget* parent = nullptr);
  QColor fillColor() const;
  static QColor edgeColor() { return QColor::fromRgbF(0.698f, 0.698f, 0.698f); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class QXExpandedBlackLineView final : public QWidget {
  Q_OBJECT
 public:
  explicit QXExpandedBlackLineView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
