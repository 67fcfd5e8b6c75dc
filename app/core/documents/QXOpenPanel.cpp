// The check reads the accessory when the user confirms; the panel dialog does the beep and stays.
#include "core/documents/QXOpenPanel.h"

#include "core/documents/DocumentStrings.h"

namespace quova {

PanelRequest QXOpenPanel::withAccessory(PanelRequest request, QXEncryptAccessoryViewController* accessory) {
  request.accessory = accessory ? accessory->view() : nullptr;
  QPointer<QXEncryptAccessoryViewController> guarded(accessory);
  request.validate = [guarded](const QString&, QString* why) { return validate(guarded.data(), why); };
  return request;
}

bool QXOpenPanel::validate(const QXEncryptAccessoryViewController* accessory, QString* why) {
  if (accessory && accessory->encryptAddFiles() && !accessory->passwordsMatch()) {
    if (why) *why = localizedString("The passwords do not match.");
    return false;
  }
  return true;
}

QXOpenPanel::QXOpenPanel(const PanelRequest& request, QXEncryptAccessoryViewController* accessory, QWidget* parent)
    : PanelDialog(withAccessory(request, accessory), parent), accessory_(accessory) {
  if (accessory) view_ = accessory->view();
}

QXOpenPanel::~QXOpenPanel() {
  // Not hidden by hand: a widget hidden explicitly would stay hidden in the next panel.
  if (view_) view_->setParent(nullptr);
}

}  // namespace quova
