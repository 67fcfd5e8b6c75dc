// The About window: the application's name, version and copyright, with buttons that open the
// acknowledgements and the agreement (each run modally). The version and copyright are read once, the
// name each time the window is brought to the front. Main thread only.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;

namespace quova {

class QXAboutPanel : public QDialog {
  Q_OBJECT

 public:
  explicit QXAboutPanel(QWidget* parent = nullptr);

  QString appVersion() const { return appVersion_; }
  QString copyright() const { return copyright_; }
  // Shows the window in front with `appName` as its title.
  void orderFront(const QString& appName);
  // The menu item that shows the panel reads "About NAME".
  static void validateMenuItem(QAction* item, const QString& appName);
  void showAcknowledgements();
  void showLicenseAgreement();

 private:
  QString appVersion_;
  QString copyright_;
  QLabel* aboutTitleLabel_ = nullptr;
};

}  // namespace quova
