// The sign-in chooser of a cloud: a new account through rclone's browser sign-in or an existing rclone
// remote of the cloud's type, or for Linkora a remote and a folder in it; without rclone it only says
// that rclone is missing. After a new account is chosen it waits ("Waiting for the browser…") with a
// Cancel button until the sign-in ends.
#pragma once

#include <QDialog>
#include <vector>

#include "stratoline/CloudLogin.h"
#include "stratoline/CloudServiceFactory.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace quova {

class CloudSignInDialog : public QDialog {
  Q_OBJECT
 public:
  CloudSignInDialog(Stratoline::CloudKind kind, bool rcloneAvailable, std::vector<Stratoline::RemoteInfo> remotes,
                    QWidget* parent = nullptr);

  void showWaiting();
  bool isWaiting() const;

 signals:
  void chosen(const Stratoline::LoginChoice& choice);
  void cancelledByUser();

 private:
  void signIn();
  void cancel();

  Stratoline::CloudKind kind_;
  QStackedWidget* pages_ = nullptr;
  QRadioButton* newAccount_ = nullptr;
  QRadioButton* existing_ = nullptr;
  QComboBox* remotes_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* signIn_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* waiting_ = nullptr;
};

// The factory's sign-in chooser: each sign-in shows a CloudSignInDialog on the main thread, modal, and
// closes it when the sign-in ends. installCloudSignInChooser installs it.
Stratoline::LoginChooser cloudSignInChooser();
void installCloudSignInChooser();

}  // namespace quova

Q_DECLARE_METATYPE(Stratoline::LoginChoice)
