// The save panel of a new archive: a save panel refusing over-long names that also forces the
// format's extension onto the typed name (its last extension is replaced, one doubled is kept once)
// and asks before an existing file is replaced. Its path is the folder joined with the finished name.
#pragma once

#include "ui/window/QXSimpleSavePanel.h"

namespace quova {

class QXSavePanel final : public QXSimpleSavePanel {
  Q_OBJECT
 public:
  QXSavePanel(const PanelRequest& request, QWidget* parent);
  // The extension (without its dot) forced onto the name; empty: the name as typed.
  void setRequiredExtension(const QString& extension) { extension_ = extension; }
  QString requiredExtension() const { return extension_; }
  // The chosen path once accepted.
  QString chosenPath() const { return result().paths.value(0); }

 public slots:
  void accept() override;

 private:
  QString extension_;
};

}  // namespace quova
