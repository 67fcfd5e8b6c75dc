// The unzip-selection bar's widget, 56 pixels tall under the archive pane: the selection's text and
// one segmented control of Unzip and More (a QButtonGroup of two buttons). Unzip extracts at once
// beside the files pane, otherwise it opens the destination menu; More opens the further actions.
#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QMenu;
class QToolButton;

namespace quova {

class UnzipSelectionBarController;

class UnzipSelectionBarView final : public QWidget {
  Q_OBJECT
 public:
  explicit UnzipSelectionBarView(UnzipSelectionBarController* controller, QWidget* parent = nullptr);
  static constexpr int kHeight = 56;

  QLabel* selectionLabel() const { return label_; }
  QToolButton* unzipButton() const { return unzip_; }
  QToolButton* moreButton() const { return more_; }
  QMenu* unzipMenu() const { return unzipMenu_; }
  QMenu* moreActionMenu() const { return moreMenu_; }
  // A click on a segment, as the button group reports it.
  void segmentClicked(int segment);
  // Menus open through this hook (tests record them instead of running them).
  std::function<void(QMenu*, QPoint)> popUp;
  void refresh();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  UnzipSelectionBarController* controller_;
  QLabel* label_;
  QToolButton* unzip_;
  QToolButton* more_;
  QButtonGroup* segments_;
  QMenu* unzipMenu_;
  QMenu* moreMenu_;
};

}  // namespace quova
