// The error's text is filled into its format once and then used as plain text, so a description
// holding "%" or "%@" is shown as it stands.
#include "core/documents/QXErrorAlert.h"

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

QXErrorAlert::QXErrorAlert(const QvErrorDescription& error) {
  const auto& description = error.localizedDescription();
  QString text;
  if (description && !description->empty())
    text = formatString(localizedString("Operation failed. %@"), {QString::fromStdString(*description)});
  else
    text = formatString(localizedString("An unexpected error occurred (%d)"), {QString::number(error.code())});
  alert_.message = localizedString("Error");
  alert_.informativeText = text;
}

void QXErrorAlert::beginSheetModalForArchive(QXZipArchive* archive) {
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  auto self = shared_from_this();
  Prompter::shared().beginAlertSheet(window, alert_, [self](int code) { self->errorAlertDidEnd(code); });
}

void QXErrorAlert::errorAlertDidEnd(int returnCode) {
  returnCode_ = returnCode;
  if (delegate_) delegate_(this);
}

}  // namespace quova
