// A push button that carries the account identifier of the account row it belongs to, as the property
// "cloudIdentifier" that menu items of cloud accounts carry too.
#pragma once

#include <QPushButton>

namespace quova {

class QXAccountIdButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

  QString accountIdentifier() const { return property("cloudIdentifier").toString(); }
  void setCloudIdentifier(const QString& identifier) { setProperty("cloudIdentifier", identifier); }
};

}  // namespace quova
