// The open panel of the add-files chooser: a panel dialog carrying the encryption accessory that
// refuses to close, with a beep, while encryption is asked for and the two passwords are empty or
// differ. withAccessory gives the same request to any panels (the scripted ones in tests); the dialog
// hands the accessory's view back when it goes, so the accessory keeps it for the next showing.
#pragma once

#include <QPointer>

#include "core/documents/QXEncryptAccessoryViewController.h"
#include "platform/Panels.h"

namespace quova {

class QXOpenPanel : public PanelDialog {
  Q_OBJECT

 public:
  QXOpenPanel(const PanelRequest& request, QXEncryptAccessoryViewController* accessory, QWidget* parent = nullptr);
  ~QXOpenPanel() override;

  // The request with the accessory's view and its password check.
  static PanelRequest withAccessory(PanelRequest request, QXEncryptAccessoryViewController* accessory);
  // NO while encryption is asked for and the passwords do not match.
  static bool validate(const QXEncryptAccessoryViewController* accessory, QString* why = nullptr);

  QXEncryptAccessoryViewController* accessoryController() const { return accessory_; }

 private:
  QPointer<QXEncryptAccessoryViewController> accessory_;
  QPointer<QWidget> view_;
};

}  // namespace quova
