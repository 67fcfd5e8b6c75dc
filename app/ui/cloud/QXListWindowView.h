// The sign-in prompt the picker window shows for a signed-out cloud: a full-size picture and one picture
// button at (250, 150), 227 × 47, that starts the sign-in. After a successful sign-in it tells why it was
// shown (adding a cloud, reopening a recent cloud archive, or browsing) and closes its window; a failed
// or cancelled sign-in leaves the window open and posts nothing.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

#include "core/cloud/CloudServiceVariant.h"

class QLabel;
class QPushButton;

namespace quova {

class QXListWindowView : public QWidget {
  Q_OBJECT
 public:
  explicit QXListWindowView(QWidget* parent = nullptr);

  bool isAddCloud = false;
  bool isRencentCloudFile = false;
  int tag = 0;
  QPixmap currentCloudServiceLoginImage;
  QPixmap currentCloudServiceLoginButtonImage;
  QString currentCloudServiceName;
  std::function<void()> expandedModeBlock;
  CloudServicePtr cloudService;

  // Adds the picture and the button; once per configuration.
  void updateUI();
  void loginAction();
  QPushButton* loginButton() const { return button_; }

 private:
  QLabel* picture_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace quova
