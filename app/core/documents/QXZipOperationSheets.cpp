// The sheets an operation's thread waits on: the error-alert wrapper (which alert an error gets, and
// showing it until it is dismissed) and the password sheet begun on the document.
#include "core/documents/MainHop.h"
#include "core/documents/QXErrorAlert.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

std::shared_ptr<QXErrorAlert> QXZipOperation::createQXErrorAlertWithError(const QvErrorDescription& error) {
  const int code = error.code();
  if (code == 30 || code == 256 || code == 257) return std::make_shared<QXErrorAlert>(createErrorAlertWithError(error));
  return std::make_shared<QXErrorAlert>(error);
}

void QXZipOperation::showErrorAlert(const std::shared_ptr<QXErrorAlert>& alert, QXZipArchive* archive) {
  if (!alert) return;
  presentAndWait([&] {
    alert->setDelegate([this](QXErrorAlert* a) { errorAlertDismissed(a); });
    alert->beginSheetModalForArchive(archive);
  });
  std::function<void()> after;
  {
    std::lock_guard lock(mutex_);
    after = afterOperation_;
  }
  if (after) after();
}

void QXZipOperation::errorAlertDismissed(QXErrorAlert*) { giveAnswer(); }

int QXZipOperation::askPasswordSheet() {
  presentAndWait([&] {
    QXPasswordSheet* sheet = passwordSheet();
    sheet->setDelegate([this](QXPasswordSheet*, int code) { passwordSheetDismissed(code); });
    sheet->beginSheetModalForArchive(archive_);
  });
  int code = 0;
  hopAndWait([&] { code = passwordSheet()->returnCode(); });
  return code;
}

}  // namespace quova
