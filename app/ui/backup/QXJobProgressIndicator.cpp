// The image bar. The images are loaded once for the process from the program's resources.
#include "ui/backup/QXJobProgressIndicator.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

// The images live in this static library's resources, which need their own start-up call.
static void initBackupImages() { Q_INIT_RESOURCE(images); }

namespace quova {

// The local static is filled on the first call, and callers get a reference that stays valid until
// exit.
const QXJobProgressIndicator::Images& QXJobProgressIndicator::images() {
  static const Images all = [] {
    // Must come before the first load: until the resources are registered the :/backup paths find
    // nothing and the images would be null. The helper sits outside the namespace because
    // Q_INIT_RESOURCE cannot be used inside one.
    initBackupImages();
    auto load = [](const char* name) { return QImage(QString(":/backup/%1.png").arg(name)); };
    return Images{load("job-progress-background-left"), load("job-progress-background-repeat"),
                  load("job-progress-background-right"), load("job-progress-blue-left"),
                  load("job-progress-blue-repeat"), load("job-progress-blue-right")};
  }();
  return all;
}

QXJobProgressIndicator::QXJobProgressIndicator(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  setMinimumHeight(images().backgroundLeft.height());
}

QSize QXJobProgressIndicator::sizeHint() const { return {240, images().backgroundLeft.height()}; }

QRect QXJobProgressIndicator::leftRectForBounds(const QRect& r) const {
  const QSize l = images().backgroundLeft.size();
  return {r.x(), r.y(), l.width(), l.height()};
}

QRect QXJobProgressIndicator::rightRectForBounds(const QRect& r) const {
  const QSize rs = images().backgroundRight.size();
  return {width() - rs.width(), r.y(), rs.width(), rs.height()};
}

QRect QXJobProgressIndicator::midRectForBounds(const QRect& r) const {
  const Images& i = images();
  const int caps = i.backgroundLeft.width() + i.backgroundRight.width();
  // With caps of, say, 5 pixels each, a 50-wide r leaves a middle of 40 starting at 5; at 10 or
  // less there is no room, and the empty rectangle makes paintEvent skip the piece.
  if (r.width() <= caps) return {};
  return {i.backgroundLeft.width(), r.y(), r.width() - caps, i.backgroundMiddle.height()};
}

int QXJobProgressIndicator::fillWidth() const {
  if (value() <= minimum() || maximum() <= minimum()) return 0;
  const float f = float(value() - minimum()) / float(maximum() - minimum()) * float(width());
  // Rounds up, so a small value above the minimum still gets a pixel: 25 in a 150-wide bar is
  // 37.5, drawn as 38.
  return static_cast<int>(std::ceil(f));
}

// The fraction is cut, 55.7 becoming 55, and QProgressBar ignores a value outside its range,
// keeping the old one.
void QXJobProgressIndicator::updateProgressIndicator(double v) { setValue(static_cast<int>(v)); }

void QXJobProgressIndicator::paintEvent(QPaintEvent* event) {
  const Images& i = images();
  const QRect d = event->rect();
  QPainter p(this);
  const QRect bounds = rect();
  const QRect left = leftRectForBounds(bounds), mid = midRectForBounds(bounds), right = rightRectForBounds(bounds);
  if (left.intersects(d)) p.drawImage(left, i.backgroundLeft);
  if (!mid.isEmpty() && mid.intersects(d)) p.drawImage(mid, i.backgroundMiddle);
  if (right.intersects(d)) p.drawImage(right, i.backgroundRight);
  const int f = fillWidth();
  // Needed because leftRectForBounds ignores the width it is given: without this return the fill's
  // left cap would appear at zero.
  if (f <= 0) return;
  const QRect fill(bounds.x(), bounds.y(), f, bounds.height());
  const QRect fl = leftRectForBounds(fill), fm = midRectForBounds(fill), fr = rightRectForBounds(fill);
  if (fl.intersects(d)) p.drawImage(fl, i.fillLeft);
  if (!fm.isEmpty() && fm.intersects(d)) p.drawImage(fm, i.fillMiddle);
  if (fr.intersects(d)) p.drawImage(QPoint(fl.width() + fm.width(), fill.y()), i.fillRight);
}

}  // namespace quova
