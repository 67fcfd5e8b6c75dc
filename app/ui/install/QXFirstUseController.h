// The first-use page: offers to install Quova for this user, or for every user where the installed
// location is the system place, and names that place. "Set Up" installs the copy, records the set-up
// and starts the copy while this one quits; "Not Now" closes the page. Its check box is the stored
// "firstUseAskMeNextTime".
#pragma once

#include "ui/install/QXHTMLViewController.h"

namespace quova {

class QXFirstUseController : public QXHTMLViewController {
 public:
  QString htmlPath() const override { return "FirstUse"; }
  QUrl contentURL() const override;
  // The page with the place the copy goes to.
  QString htmlContent() const override;
  QWidget* makeAccessoryView() override;
  QString dialogName() const override { return "firstUse"; }
  void prepareWindow(QXHTMLWindow* window) override;

  static bool askMeNextTime();
  static void setAskMeNextTime(bool ask);

  // Shows the page; an accepted page runs the set-up.
  void present();
  // The installation, the record of it and the launch of the copy; false leaves this copy running.
  bool setup();
};

}  // namespace quova
