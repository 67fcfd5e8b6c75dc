// A typed path first takes the panel to its folder; the name left in the field is corrected before the
// panel's own checks (the "\" rewrite and the folder's NAME_MAX) run on it.
#include "core/documents/ArchiveSavePanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "core/documents/DocumentStrings.h"

namespace quova {

// Runs a save dialog whose final name carries the extension of the chosen archive type. accept()
// settles a typed path, takes the completed name from filename(), checks its length, asks before
// replacing and only then lets the base panel finish. The extension comes from wantedExtension(),
// and savePanelRequest() installs the factory that builds the panel and gives it the caller's
// callback.
ArchiveSavePanel::ArchiveSavePanel(const PanelRequest& request, QWidget* parent)
    : PanelDialog(request, parent), accessory_(request.accessory), allowed_(request.allowedExtensions) {
  setObjectName("savePanel");
}

// Replaces what follows the last dot: "a.tar" with "zip" gives "a.zip". If the wanted extension
// already sits beneath, it is not doubled: "a.zip.txt" becomes "a.zip". A leading dot does not
// count, so ".notes" becomes ".notes.zip".
QString ArchiveSavePanel::stringWithValidExtensionForFileName(const QString& name, const QString& wanted) {
  const auto dot = name.lastIndexOf('.');
  const QString base = dot > 0 ? name.left(dot) : name;
  const auto baseDot = base.lastIndexOf('.');
  const QString baseExtension = baseDot > 0 ? base.mid(baseDot + 1) : QString();
  if (wanted.isEmpty()) return name;
  if (!baseExtension.isEmpty() && baseExtension.compare(wanted, Qt::CaseInsensitive) == 0) return base;
  return base + '.' + wanted;
}

// The first non-empty source wins: callback, type menu, then first allowed extension. With none of
// them the result is empty and the name stays unchanged.
QString ArchiveSavePanel::wantedExtension(const std::function<QString()>& owner, QWidget* accessory,
                                     const QStringList& allowed) {
  if (owner) {
    if (const QString e = owner(); !e.isEmpty()) return e;
  }
  if (accessory) {
    if (auto* types = accessory->findChild<QComboBox*>("fileTypes")) {
      // Indexed by menu position, so this order must match the items of "fileTypes".
      static const QStringList kTypes{"zip", "zipx", "lha"};
      if (types->currentIndex() >= 0 && types->currentIndex() < kTypes.size()) return kTypes[types->currentIndex()];
    }
  }
  return allowed.value(0);
}

void ArchiveSavePanel::setAllowedExtensions(const QStringList& extensions) {
  allowed_ = extensions;
  QStringList patterns;
  for (const QString& e : extensions) patterns << "*." + e;
  setNameFilter(patterns.isEmpty() ? QStringLiteral("*") : patterns.join(' '));
}

QString ArchiveSavePanel::filename() const {
  const auto* edit = findChild<QLineEdit*>("fileNameEdit");
  const QString typed = Panels::rewriteTypedName(edit ? edit->text().trimmed() : QString());
  return stringWithValidExtensionForFileName(typed, wantedExtension(selectedExtensionForPanel, accessory_, allowed_));
}

AlertRequest ArchiveSavePanel::nameTooLongAlert() {
  AlertRequest alert;
  alert.message = localizedString("The file name is too long");
  alert.informativeText = localizedString("Please enter a file name with up to 255 characters, including the file extension.");
  return alert;
}

AlertRequest ArchiveSavePanel::replaceQuestion(const QString& name) {
  AlertRequest alert;
  alert.message = formatString(localizedString("\u201C%@\u201D already exists. Do you want to replace it?"), {name});
  alert.informativeText = localizedString("A file with the same name already exists. Replacing it overwrites its current contents.");
  // accept() relies on Replace being the second button.
  alert.buttons = {localizedString("Cancel"), localizedString("Replace")};
  return alert;
}

void ArchiveSavePanel::accept() {
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  if (!edit || edit->text().trimmed().isEmpty()) return;
  if (!settleTypedPlace()) return;
  // Taken after the place is settled, because directory() below must already be the final folder.
  // The limit covers the added extension: 252 characters plus ".zip" make 256 and are refused.
  const QString name = filename();
  // In UTF-16 units and in the folder's bytes, as the other save panels count.
  if (name.size() > 255 || !Panels::nameFits(directory().absolutePath(), name)) {
    Prompter::shared().beginAlertSheet(this, nameTooLongAlert(), {});
    return;
  }
  // The base accept() must find the corrected name in the field.
  edit->setText(name);
  const QString target = directory().absoluteFilePath(name);
  // exists() follows links and is false for a dangling one, hence the separate link test.
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
    if (Prompter::shared().runAlert(replaceQuestion(name)) != kAlertFirstButton + 1) return;
  }
  PanelDialog::accept();
}

PanelRequest savePanelRequest(PanelRequest request, std::function<QString()> selectedExtension) {
  request.kind = PanelRequest::Kind::Save;
  // Captures the callback by value, so it outlives this call; it may be empty.
  request.makeDialog = [selectedExtension](const PanelRequest& r, QWidget* parent) -> PanelDialog* {
    auto* panel = new ArchiveSavePanel(r, parent);
    panel->selectedExtensionForPanel = selectedExtension;
    return panel;
  };
  return request;
}

}  // namespace quova
