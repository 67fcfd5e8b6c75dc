// A speech bubble: a rounded body over a triangular pointer in the middle of its lower edge, with a
// one-line message centred in the body. It only draws.
#pragma once

#include <QPainterPath>
#include <QWidget>

namespace quova {

class QXPromptView : public QWidget {
  Q_OBJECT

 public:
  QXPromptView(const QRect& frame, double cornerRadius, double triangleWidth, double triangleHeight,
               const QString& message, double fontSize, QWidget* parent = nullptr);

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; update(); }
  double triangleWidth() const { return triangleWidth_; }
  void setTriangleWidth(double w) { triangleWidth_ = w; update(); }
  double triangleHeight() const { return triangleHeight_; }
  void setTriangleHeight(double h) { triangleHeight_ = h; update(); }
  QString message() const { return message_; }
  void setMessage(const QString& m) { message_ = m; update(); }
  double fontSize() const { return fontSize_; }
  void setFontSize(double s) { fontSize_ = s; update(); }

  // The outline in y-up coordinates (origin bottom-left).
  static QPainterPath bubblePath(double w, double h, double r, double tw, double th);
  // The message's box in y-up coordinates for a measured text size.
  static QRectF textBox(double w, double h, double th, QSizeF text);
  QFont messageFont() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double cornerRadius_, triangleWidth_, triangleHeight_;
  QString message_;
  double fontSize_;
};

}  // namespace quova
