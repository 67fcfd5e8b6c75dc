// The length is checked before the panel's own checks, so the user sees the alert rather than a
// beep for a name that is too long either way.
#include "ui/window/QXSimpleSavePanel.h"

#include <QApplication>
#include <QLineEdit>

#include "platform/Prompter.h"

namespace quova {

QXSimpleSavePanel::QXSimpleSavePanel(const PanelRequest& request, QWidget* parent) : PanelDialog(request, parent) {}

QString QXSimpleSavePanel::typedName() const {
  const auto* edit = findChild<QLineEdit*>("fileNameEdit");
  return Panels::rewriteTypedName(edit ? edit->text().trimmed() : QString());
}

void QXSimpleSavePanel::setTypedName(const QString& name) {
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
}

void QXSimpleSavePanel::accept() {
  if (!settleTypedPlace()) return;
  const QString name = typedName();
  if (name.size() > kMaximumNameUnits || (!name.isEmpty() && !Panels::nameFits(directory().absolutePath(), name))) {
    Prompter::shared().beginAlertSheet(
        this,
        {QApplication::translate("SavePanel", "The file name is too long"),
         QApplication::translate("SavePanel", "Please enter a file name with up to 255 characters, including the file extension."),
         {},
         AlertRequest::Style::Warning},
        {});
    return;
  }
  PanelDialog::accept();
}

}  // namespace quova
