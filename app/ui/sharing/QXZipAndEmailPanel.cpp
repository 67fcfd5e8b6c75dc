// A file dialog takes the accessory as its child and deletes it when it closes, so the choices are
// kept when OK is accepted (and once more after the run, for a panel that left the accessory alone).
#include "ui/sharing/QXZipAndEmailPanel.h"

#include <QObject>
#include <QUrl>

#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "platform/Beep.h"
#include "platform/Panels.h"

namespace quova {

QXZipAndEmailPanel::QXZipAndEmailPanel() : accessory_(new QXZipAndEmailAccessoryViewController) {}

QXZipAndEmailPanel::~QXZipAndEmailPanel() { delete accessory_.data(); }

int QXZipAndEmailPanel::runModal() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.title = QObject::tr("Zip and Email");
  request.prompt = QObject::tr("Compose Message");
  request.multiple = true;
  request.folders = true;
  request.accessory = accessory_;
  // The dialog beeps itself when it refuses.
  request.validate = [this](const QString&, QString* why) {
    if (passwordsAllow()) {
      keepChoice();
      return true;
    }
    if (why) *why = QObject::tr("The passwords do not match.");
    return false;
  };
  const PanelResult r = Panels::shared().runModal(request);
  if (!r.accepted) return 0;
  keepChoice();
  fileURLs_.clear();
  for (const QString& p : r.paths) fileURLs_ << QUrl::fromLocalFile(p).toString();
  baseURL_ = QUrl::fromLocalFile(r.directory).toString();
  return 1;
}

bool QXZipAndEmailPanel::passwordsAllow() {
  if (!accessory_ || accessory_->passwordsMatch()) return true;
  accessory_->makePasswordTextFieldFirstResponder();
  return false;
}

bool QXZipAndEmailPanel::isValidFilename(const QString&) {
  if (passwordsAllow()) return true;
  Beep::beep();
  return false;
}

void QXZipAndEmailPanel::keepChoice() {
  if (!accessory_) return;
  choice_.password = accessory_->encrypt() && accessory_->passwordsMatch() ? accessory_->password() : QString();
  choice_.type = accessory_->selectedArchiveType();
  choice_.extension = accessory_->selectedArchiveTypeExtension();
  choice_.resize = accessory_->imageQualitySelectionIndex();
  choice_.filter = accessory_->selectFilterIndex();
}

QString QXZipAndEmailPanel::password() const { return choice_.password; }
QString QXZipAndEmailPanel::selectedArchiveType() const { return choice_.type; }
QString QXZipAndEmailPanel::selectedArchiveTypeExtension() const { return choice_.extension; }
int QXZipAndEmailPanel::selectedResizeOption() const { return choice_.resize; }
int QXZipAndEmailPanel::selectFilterIndex() const { return choice_.filter; }

}  // namespace quova
