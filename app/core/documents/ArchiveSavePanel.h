// The save panel of the convert panels: it forces the extension of the chosen archive
// format onto the typed name and refuses a name longer than 255 characters (counted after the
// correction) with an alert sheet, the panel staying open. The wanted extension is, first answer
// wins: the owner's answer (selectedExtensionForPanel), the entry ("zip", "zipx", "lha") chosen in the
// accessory's "fileTypes" pop-up, the first allowed extension. The panel asks whether to replace a
// file in the way itself, about the corrected name.
#pragma once

#include <functional>

#include "platform/Panels.h"
#include "platform/Prompter.h"

namespace quova {

class ArchiveSavePanel : public PanelDialog {
  Q_OBJECT

 public:
  ArchiveSavePanel(const PanelRequest& request, QWidget* parent);

  // The owner's extension ("" for none).
  std::function<QString()> selectedExtensionForPanel;
  // "a.zip" with "zipx" → "a.zipx"; "a.zipx.zip" → "a.zipx"; "a" → "a.zipx"; no wanted extension:
  // the name as it is.
  static QString stringWithValidExtensionForFileName(const QString& name, const QString& wanted);
  // The wanted extension by the rule above, for a panel of these allowed extensions and accessory.
  static QString wantedExtension(const std::function<QString()>& owner, QWidget* accessory, const QStringList& allowed);
  QString filename() const;
  // The allowed extensions (and the file list's filter).
  void setAllowedExtensions(const QStringList& extensions);
  QStringList allowedExtensions() const { return allowed_; }

  static AlertRequest nameTooLongAlert();
  static AlertRequest replaceQuestion(const QString& name);

 public slots:
  void accept() override;

 private:
  QWidget* accessory_ = nullptr;
  QStringList allowed_;
};

// A save panel's request made into a ArchiveSavePanel.
PanelRequest savePanelRequest(PanelRequest request, std::function<QString()> selectedExtension = {});

}  // namespace quova
