// A save panel that refuses an over-long name: one of more than 255 UTF-16 units (a character
// outside the basic plane counts two), or one the folder's NAME_MAX cannot hold in UTF-8 bytes, is
// answered by the alert "The file name is too long" as a sheet on the panel, which stays open for
// the user to correct it. A typed path is the panel's own rule: its folder is entered or used first.
#pragma once

#include "platform/Panels.h"

namespace quova {

class QXSimpleSavePanel : public PanelDialog {
  Q_OBJECT
 public:
  static constexpr int kMaximumNameUnits = 255;
  QXSimpleSavePanel(const PanelRequest& request, QWidget* parent);
  // The name in the field, "/" and "\" turned into "-" (accept() has moved a typed path's folder out).
  QString typedName() const;
  // Sets the typed name.
  void setTypedName(const QString& name);

 public slots:
  void accept() override;
};

}  // namespace quova
