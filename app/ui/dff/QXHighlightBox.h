// A box around a title button or an action: it draws its normal border and fill, and the highlight
// ones while the pointer is inside. An action that is off sets the highlight colours to the normal
// ones, so hovering shows nothing; setActionEnabled also enables the box's buttons and colours its
// labels (the action colour when on, the disabled text colour when off).
#pragma once

#include <QColor>
#include <QFrame>

namespace quova {

class QXHighlightBox : public QFrame {
  Q_OBJECT

 public:
  explicit QXHighlightBox(QWidget* parent = nullptr);

  QColor normalBorderColor{0xc8, 0xc8, 0xc8};
  QColor normalFillColor{Qt::transparent};
  QColor cstBorderColor;
  QColor cstFillColor;

  // Action boxes: RGB (4, 106, 180) border and text, (224, 241, 250) fill when on.
  void setActionEnabled(bool on);
  // Title buttons: RGB (113, 182, 215) border and the title highlight fill when on.
  void setTitleEnabled(bool on);
  bool isHighlighted() const { return inside_; }
  bool isActionEnabled() const { return enabled_; }

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void setContentsEnabled(bool on, const QColor& text);
  bool inside_ = false;
  bool enabled_ = true;
};

}  // namespace quova
