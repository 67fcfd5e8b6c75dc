// Two tool buttons side by side stand in for the segmented control's two segments.
#include "ui/window/OcuSegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace quova {

// Turns clicks on two buttons into one signal carrying the segment's index, and leaves the
// unzipping and the opening of the menu to the receiver.
OcuSegmentedControl::OcuSegmentedControl(QWidget* parent) : QWidget(parent) {
  setObjectName("ocuSegmentControl");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // No gap and no margins, so the two buttons read as one control.
  row->setSpacing(0);
  unzip_ = new QToolButton(this);
  unzip_->setObjectName("ocuUnzipSegment");
  unzip_->setAccessibleName(tr("Unzip"));
  unzip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  unzip_->setIconSize(QSize(18, 18));
  unzip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  menu_ = new QToolButton(this);
  menu_->setObjectName("ocuMenuSegment");
  menu_->setAccessibleName(tr("Unzip Destination"));
  menu_->setArrowType(Qt::DownArrow);
  menu_->setFixedWidth(24);
  // Only this button stretches; the arrow keeps its fixed 24 pixels, so a control 200 wide leaves
  // 176 for the text.
  row->addWidget(unzip_, 1);
  row->addWidget(menu_);
  connect(unzip_, &QToolButton::clicked, this, [this] { emit segmentClicked(0); });
  connect(menu_, &QToolButton::clicked, this, [this] { emit segmentClicked(1); });
}

void OcuSegmentedControl::setDestination(const QString& label, const QIcon& image, const QString& toolTip) {
  unzip_->setText(tr("Unzip to %1").arg(label));
  unzip_->setIcon(image);
  unzip_->setToolTip(toolTip);
}

}  // namespace quova
