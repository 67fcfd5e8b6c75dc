// The compression bar graph: a blue bar for the uncompressed size, as high as the view allows, and a
// green one beside it in proportion of the compressed size, both in a flat three-dimensional look on
// a soft floor shadow. No input and no text. The zip bar's status view and the add-complete window
// hold one; they set the uncompressed size first (the heights follow the view's height at that
// moment), then the compressed one.
#pragma once

#include <QWidget>

#include "core/window/BarGraphGeometry.h"

namespace quova {

class QXBarGraphView final : public QWidget {
  Q_OBJECT
 public:
  explicit QXBarGraphView(QWidget* parent = nullptr);

  void setUnzippedSize(uint64_t size);
  void setZippedSize(uint64_t size);
  uint64_t zippedSize() const { return geometry_.zippedSize(); }
  uint64_t unzippedSize() const { return geometry_.unzippedSize(); }
  const BarGraphGeometry& bars() const { return geometry_; }
  // The drawing reaches x = 133.
  QSize sizeHint() const override { return {136, 50}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  BarGraphGeometry geometry_;
};

}  // namespace quova
