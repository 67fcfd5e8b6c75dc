// A table cell of a check-box column: a check box and a title beside it. A change of the box's state by
// the user runs the click block the table's owner set (nothing when none is set); the owner reads the
// state itself and shows a state with setChecked, which runs no block.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace quova {

class QXCheckboxCellView final : public QWidget {
  Q_OBJECT
 public:
  explicit QXCheckboxCellView(QWidget* parent = nullptr);
  QCheckBox* checkBox() const { return checkBox_; }
  QLabel* titleLabel() const { return title_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  void setClickBlock(std::function<void()> block) { clickBlock_ = std::move(block); }
  void setChecked(bool checked);
  // The check box's action.
  void checkBoxClicked();

 private:
  QCheckBox* checkBox_;
  QLabel* title_;
  bool selected_ = false;
  std::function<void()> clickBlock_;
};

}  // namespace quova
