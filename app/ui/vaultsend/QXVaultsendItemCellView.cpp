#include "ui/vaultsend/QXVaultsendItemCellView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace quova {

QXVaultsendItemCellView::QXVaultsendItemCellView(const QIcon& icon, const QString& name, QWidget* parent)
    : QWidget(parent) {
  setObjectName("vaultsendItemCell");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 4, 2);
  indicator_ = new QLabel(QStringLiteral("\u25CF"), this);
  indicator_->setObjectName("indicator");
  indicator_->setFixedWidth(10);
  QPalette mark = indicator_->palette();
  mark.setColor(QPalette::WindowText, QColor(1, 123, 200));
  indicator_->setPalette(mark);
  // Inside the list the label takes the list's Base background and would draw in its Text colour.
  indicator_->setForegroundRole(QPalette::WindowText);
  // The hidden mark keeps its place, so the rows' icons line up.
  QSizePolicy keep = indicator_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  indicator_->setSizePolicy(keep);
  row->addWidget(indicator_);
  icon_ = new QLabel(this);
  icon_->setPixmap(icon.pixmap(24, 24));
  row->addWidget(icon_);
  label_ = new QLabel(name, this);
  label_->setTextFormat(Qt::PlainText);
  label_->setTextInteractionFlags(Qt::NoTextInteraction);
  row->addWidget(label_, 1);
  close_ = new QToolButton(this);
  close_->setObjectName("closeButton");
  close_->setText("\u2715");
  close_->setAutoRaise(true);
  close_->setToolTip("Remove");
  connect(close_, &QToolButton::clicked, this, [this] {
    if (deleteBlock) deleteBlock();
  });
  row->addWidget(close_);
  setMarked(false);
}

void QXVaultsendItemCellView::setMarked(bool marked) {
  marked_ = marked;
  indicator_->setVisible(marked);
  update();
}

QColor QXVaultsendItemCellView::background() const {
  if (!marked_) return QColor(Qt::transparent);
  // Light grey at half strength under a dark look's light text leaves it about 3:1; a quarter keeps it
  // above 4.5:1 there, as the half does under dark text.
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  return QColor(211, 211, 211, dark ? 64 : 128);
}

void QXVaultsendItemCellView::paintEvent(QPaintEvent*) {
  if (!marked_) return;
  QPainter p(this);
  p.fillRect(rect(), background());
}

}  // namespace quova
