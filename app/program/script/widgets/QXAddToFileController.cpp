// The panels run through the platform's panels, which may take the accessory; the answers the caller
// reads are kept in the controller, so they outlive the accessory's widgets.
#include "program/script/widgets/QXAddToFileController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {
const QStringList kTypes = {"zip", "zipx", "lha"};
}

QXAddToFileController::QXAddToFileController(QObject* parent) : QObject(parent) { makeAccessory(); }

QXAddToFileController::~QXAddToFileController() { delete accessory_.data(); }

void QXAddToFileController::makeAccessory() {
  accessory_ = new QWidget;
  accessory_->setObjectName("ScriptCreateAndAddAccessory");
  auto* layout = new QVBoxLayout(accessory_);
  formatContainer_ = new QWidget(accessory_);
  auto* row = new QHBoxLayout(formatContainer_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(tr("Format:"), formatContainer_));
  formatPopup_ = new QComboBox(formatContainer_);
  formatPopup_->addItems(kTypes);
  connect(formatPopup_, QOverload<int>::of(&QComboBox::activated), this, &QXAddToFileController::archiveTypeSelected);
  row->addWidget(formatPopup_, 1);
  layout->addWidget(formatContainer_);
  encryptBox_ = new QCheckBox(tr("Encrypt"), accessory_);
  connect(encryptBox_, &QCheckBox::toggled, this, &QXAddToFileController::setEncrypt);
  layout->addWidget(encryptBox_);
  passwords_ = new PasswordFields(accessory_);
  connect(passwords_, &PasswordFields::passwordsMatchChanged, this, [this]() { password_ = passwords_->password(); });
  layout->addWidget(passwords_);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(new QLabel(tr("Filter:"), accessory_));
  filters_ = new FilterPopup(accessory_);
  filters_->setStoresScriptFilter(true);
  filterRow->addWidget(filters_, 1);
  layout->addLayout(filterRow);
}

QString QXAddToFileController::type() const { return kTypes.value(format_, "zip"); }
bool QXAddToFileController::encrypt() const { return encrypt_; }
QString QXAddToFileController::password() const { return passwords_ ? passwords_->password() : password_; }
bool QXAddToFileController::passwordsMatch() const { return passwords_ && passwords_->passwordsMatch(); }

void QXAddToFileController::setEncrypt(bool on) {
  encrypt_ = on;
  if (encryptBox_ && encryptBox_->isChecked() != on) encryptBox_->setChecked(on);
}

void QXAddToFileController::setSelectedFormatIndex(int index) {
  if (index < 0 || index >= kTypes.size() || index == format_) return;
  format_ = index;
  if (formatPopup_) formatPopup_->setCurrentIndex(index);
}

void QXAddToFileController::archiveTypeSelected(int index) {
  setSelectedFormatIndex(index);
  if (format_ == 2 && encryptBox_->isEnabled()) {
    setEncrypt(false);
    encryptBox_->setEnabled(false);
    passwords_->clear();
  } else if (format_ != 2 && !encryptBox_->isEnabled()) {
    encryptBox_->setEnabled(true);
  }
}

bool QXAddToFileController::validate(QString* why) const {
  if (encrypt_ && !passwordsMatch()) {
    QApplication::beep();
    if (why) *why = tr("The passwords do not match.");
    return false;
  }
  return true;
}

QString QXAddToFileController::userEnteredFilename(const QString& folder, const QString& name) const {
  if (!forceUniqueFileName) return name;
  QString candidate = name;
  for (int counter = 1; QFileInfo::exists(QString("%1/%2.%3").arg(folder, candidate, type())); ++counter)
    candidate = QString("%1 %2").arg(name).arg(counter);
  return candidate;
}

void QXAddToFileController::finishPanel() { UserDefaults::standard().setInteger("ScriptSelectFilter", -1); }

std::optional<QString> QXAddToFileController::chooseFileForAddWithDefaultName(const QString&) {
  filters_->initFilterList();
  PanelRequest req;
  req.kind = PanelRequest::Kind::Open;
  req.allowedExtensions = kTypes;
  formatContainer_->hide();
  req.accessory = accessory_;
  req.prompt = localizedString("Add to...");
  req.title = localizedString("Add to archive...");
  const QString saved = UserDefaults::standard().stringForKey("DefaultSavePath");
  req.directory = !saved.isEmpty() ? saved : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  req.validate = [this](const QString&, QString* why) { return validate(why); };
  const PanelResult res = Panels::shared().runModal(req);
  if (res.accepted && !res.paths.isEmpty()) return res.paths.first();
  finishPanel();
  return std::nullopt;
}

std::optional<QString> QXAddToFileController::chooseFileToCreate(const QString& name, const QString& location) {
  filters_->initFilterList();
  PanelRequest req;
  req.kind = PanelRequest::Kind::Save;
  formatContainer_->show();
  req.accessory = accessory_;
  req.prompt = localizedString("Zip");
  req.title = localizedString("Add to Zip File");
  req.directory = location;
  req.fileName = QFileInfo(name).completeBaseName();
  req.allowedExtensions = {type()};
  req.validate = [this](const QString&, QString* why) { return validate(why); };
  const PanelResult res = Panels::shared().runModal(req);
  if (!res.accepted || res.paths.isEmpty()) {
    finishPanel();
    return std::nullopt;
  }
  const QFileInfo chosen(res.paths.first());
  QString base = chosen.fileName();
  if (base.endsWith("." + type(), Qt::CaseInsensitive)) base.chop(type().size() + 1);
  return QString("%1/%2.%3").arg(chosen.path(), userEnteredFilename(chosen.path(), base), type());
}

}  // namespace quova
