// The Get Info window of one local node: its preview or icon with the spinner while a preview is made,
// and its name, kind, size, folder and dates.
#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;

namespace quova {

class QXExpandedGetInfoWindowController;
class WaitSpinner;

class GetInfoWindow : public QWidget {
  Q_OBJECT
 public:
  explicit GetInfoWindow(QXExpandedGetInfoWindowController* controller, QWidget* parent = nullptr);
  QXExpandedGetInfoWindowController* controller() const { return controller_; }
  WaitSpinner* spinner() const { return spinner_; }
  QLabel* imageLabel() const { return image_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void update();
  QXExpandedGetInfoWindowController* controller_;
  QLabel* image_;
  WaitSpinner* spinner_;
  QFormLayout* form_;
};

}  // namespace quova
