// A field that draws a file name itself, in the application font at 14 points and the sidebar's text
// colour, with an archive extension (and its dot) in dark grey; an empty name draws nothing.
#pragma once

#include <QWidget>

namespace quova {

class QXFileNameTextField final : public QWidget {
  Q_OBJECT
 public:
  explicit QXFileNameTextField(QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  // The colour of the grey part: dark grey, lighter in the dark look.
  QColor extensionColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace quova
