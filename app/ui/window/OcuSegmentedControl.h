// The one-click unzip control: segment 0 unzips and shows the destination's label, image and tooltip;
// segment 1 opens the destination menu below it.
#pragma once

#include <QWidget>

class QToolButton;

namespace quova {

class OcuSegmentedControl final : public QWidget {
  Q_OBJECT
 public:
  explicit OcuSegmentedControl(QWidget* parent = nullptr);
  void setDestination(const QString& label, const QIcon& image, const QString& toolTip);
  QToolButton* segment(int index) const { return index == 0 ? unzip_ : menu_; }

 signals:
  void segmentClicked(int index);

 private:
  QToolButton* unzip_;
  QToolButton* menu_;
};

}  // namespace quova
