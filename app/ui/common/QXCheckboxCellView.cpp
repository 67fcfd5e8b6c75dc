// The box and the title sit in one row; only the box's change of state reaches the block, however it
// comes (a click, a key, an assistive tool's toggle), and setChecked() changes it quietly.
#include "ui/common/QXCheckboxCellView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quova {

QXCheckboxCellView::QXCheckboxCellView(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 0, 2, 0);
  checkBox_ = new QCheckBox(this);
  checkBox_->setObjectName("checkBox");
  checkBox_->setAccessibleName(tr("Select"));
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName("titleLabel");
  row->addWidget(checkBox_);
  row->addWidget(title_, 1);
  connect(checkBox_, &QCheckBox::toggled, this, &QXCheckboxCellView::checkBoxClicked);
}

void QXCheckboxCellView::setChecked(bool checked) {
  const QSignalBlocker block(checkBox_);
  checkBox_->setChecked(checked);
}

void QXCheckboxCellView::checkBoxClicked() {
  if (clickBlock_) clickBlock_();
}

}  // namespace quova
