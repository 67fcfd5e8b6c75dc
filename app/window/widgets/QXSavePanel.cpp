// The name is finished in the name field itself before the panel's checks, so the length rule counts
// the extension too. The extension rule is the archive save panel's.
#include "window/widgets/QXSavePanel.h"

#include <QApplication>
#include <QFileInfo>

#include "documents/QXArchiveSavePanel.h"
#include "platform/Prompter.h"

namespace quova {

QXSavePanel::QXSavePanel(const PanelRequest& request, QWidget* parent) : QXSimpleSavePanel(request, parent) {}

void QXSavePanel::accept() {
  const QString name = QXArchiveSavePanel::stringWithValidExtensionForFileName(typedName(), extension_);
  if (name.isEmpty()) return;
  setTypedName(name);
  const QString path = directory().absolutePath() + "/" + name;
  if (name.size() <= kMaximumNameUnits && QFileInfo(path).exists()) {
    const int answer = Prompter::shared().runAlert(
        {QApplication::translate("SavePanel", "\u201C%1\u201D already exists. Do you want to replace it?").arg(name),
         QApplication::translate("SavePanel", "A file with the same name already exists. Replacing it will overwrite its current contents."),
         {QApplication::translate("SavePanel", "Cancel"), QApplication::translate("SavePanel", "Replace")},
         AlertRequest::Style::Warning});
    if (answer != kAlertFirstButton + 1) return;
  }
  QXSimpleSavePanel::accept();
}

}  // namespace quova
