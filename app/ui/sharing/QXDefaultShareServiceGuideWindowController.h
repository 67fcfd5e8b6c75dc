// Shown when no default share service is set: use Linkora (0), choose another cloud service (1) or
// cancel (2; closing the window cancels too).
#pragma once

#include <QDialog>

class QPushButton;

namespace quova {

class QXDefaultShareServiceGuideWindowController : public QDialog {
  Q_OBJECT

 public:
  explicit QXDefaultShareServiceGuideWindowController(QWidget* parent = nullptr);

  int showModal();
  void reject() override { done(2); }

  QPushButton* selectLinkoraButton() const { return linkora_; }
  QPushButton* selectOtherCloudButton() const { return other_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPushButton *linkora_, *other_, *cancel_;
};

}  // namespace quova
