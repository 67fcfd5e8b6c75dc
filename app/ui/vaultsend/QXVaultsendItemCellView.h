// One row of the wizard's file list: the selection mark, the file's icon, its name and the button that
// removes the row. The list marks the selected row with a light grey background (fainter in a dark
// look, so its light text still reads) and the mark.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace quova {

class QXVaultsendItemCellView final : public QWidget {
  Q_OBJECT
 public:
  QXVaultsendItemCellView(const QIcon& icon, const QString& name, QWidget* parent = nullptr);

  QLabel* indicator() const { return indicator_; }
  QLabel* icon() const { return icon_; }
  QLabel* label() const { return label_; }
  QToolButton* closeButton() const { return close_; }
  std::function<void()> deleteBlock;

  // Selected: the light grey background (fainter in a dark look) and the mark; else a clear
  // background, the mark hidden.
  void setMarked(bool marked);
  bool isMarked() const { return marked_; }
  QColor background() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* indicator_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* label_ = nullptr;
  QToolButton* close_ = nullptr;
  bool marked_ = false;
};

}  // namespace quova
