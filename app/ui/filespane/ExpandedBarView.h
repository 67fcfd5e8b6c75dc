// The bar above the files pane: a back button, the path bar (flat tool buttons, one per ancestor, root
// first), the shown folder's name and the maximise button, following the bar's controller.
#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quova {

class QXExpandedBarController;

class ExpandedBarView : public QFrame {
  Q_OBJECT
 public:
  explicit ExpandedBarView(QXExpandedBarController* controller, QWidget* parent = nullptr);
  // The path bar's buttons, root first.
  QList<QToolButton*> pathButtons() const;
  QLabel* nameLabel() const { return name_; }
  // Whether the bar offers its own maximise button (a window with one of its own turns it off).
  void setMaxButtonAllowed(bool allowed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void update();
  QXExpandedBarController* controller_;
  QToolButton* back_;
  QWidget* path_;
  QHBoxLayout* pathRow_;
  QLabel* name_;
  QToolButton* max_;
  bool maxAllowed_ = true;
  bool selected_ = false;
};

}  // namespace quova
