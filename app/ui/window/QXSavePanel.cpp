// The name is finished in the name field itself before the panel's checks, so the length rule counts
// the extension too. The extension rule and the replace question are the archive save panel's.
#include "ui/window/QXSavePanel.h"

#include <QFileInfo>

#include "core/documents/ArchiveSavePanel.h"
#include "platform/Prompter.h"

namespace quova {

QXSavePanel::QXSavePanel(const PanelRequest& request, QWidget* parent) : QXSimpleSavePanel(request, parent) {}

void QXSavePanel::accept() {
  if (!settleTypedPlace()) return;
  const QString name = ArchiveSavePanel::stringWithValidExtensionForFileName(typedName(), extension_);
  if (name.isEmpty()) return;
  setTypedName(name);
  const QString path = directory().absolutePath() + "/" + name;
  // A link in the way, even one to nothing, is asked about like a file.
  const QFileInfo existing(path);
  if (name.size() <= kMaximumNameUnits && (existing.exists() || existing.isSymLink())) {
    if (Prompter::shared().runAlert(ArchiveSavePanel::replaceQuestion(name)) != kAlertFirstButton + 1) return;
  }
  QXSimpleSavePanel::accept();
}

}  // namespace quova
