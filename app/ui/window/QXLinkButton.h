// A button drawn as an underlined link: its title in the link blue, in purple while the mouse is
// pressed on it, in "Helvetica Neue" at 14 points where that font is installed (else the default
// sans-serif). A click sends clicked() as any button does.
#pragma once

#include <QAbstractButton>

namespace quova {

class QXLinkButton final : public QAbstractButton {
  Q_OBJECT
 public:
  explicit QXLinkButton(const QString& title = {}, QWidget* parent = nullptr);
  static QColor normalColor();
  static QColor pressedColor();
  // The font of the title: "Helvetica Neue" 14 when installed.
  static QFont linkFont();
  // The colour the title shows in now.
  QColor titleColor() const { return isDown() ? pressedColor() : normalColor(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace quova
