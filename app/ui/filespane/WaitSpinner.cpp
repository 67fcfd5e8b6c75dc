// Twelve steps a turn; the timer runs only while the spinner is shown.
#include "ui/filespane/WaitSpinner.h"

#include <QPainter>
#include <QTimer>

namespace quova {

WaitSpinner::WaitSpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  setObjectName("waitIndicator");
  setFixedSize(36, 36);
  // Clicks pass through to whatever lies beneath, even while the arc shows.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_->setInterval(80);
  connect(timer_, &QTimer::timeout, this, [this] {
    // 330 wraps to 0, so a turn takes 12 × 80 = 960 ms.
    angle_ = (angle_ + 30) % 360;
    update();
  });
  hide();
}

void WaitSpinner::setSpinning(bool spinning) {
  setVisible(spinning);
  if (spinning) {
    // Siblings stacked above would otherwise cover the arc.
    raise();
    timer_->start();
  } else {
    timer_->stop();
  }
}

bool WaitSpinner::isSpinning() const { return timer_->isActive(); }

void WaitSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::WindowText), 3.5, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  // Qt counts sixteenths of a degree counterclockwise, so the minus turns the arc clockwise: angle
  // 30 starts at -480.
  p.drawArc(rect().adjusted(5, 5, -5, -5), -angle_ * 16, 270 * 16);
}

}  // namespace quova
