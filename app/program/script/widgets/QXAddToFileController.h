// The accessory of the open and save panels through which a script lets the user pick an archive to
// add to, or name a new one: the format (zip, zipx, lha; lha turns encryption off), the encryption
// password and the filter for the next scripted add. The caller reads type, password and encrypt
// afterwards. With forceUniqueFileName, a name already taken in the folder becomes "NAME 1",
// "NAME 2", ... Cancelling either panel sets "ScriptSelectFilter" to -1.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"

namespace quova {

class QXAddToFileController : public QObject {
  Q_OBJECT

 public:
  explicit QXAddToFileController(QObject* parent = nullptr);
  ~QXAddToFileController() override;

  std::optional<QString> chooseFileForAddWithDefaultName(const QString& unused = {});
  std::optional<QString> chooseFileToCreate(const QString& name, const QString& location);

  int selectedFormatIndex() const { return format_; }
  void setSelectedFormatIndex(int index);
  // The user picks a format in the pop-up.
  void archiveTypeSelected(int index);
  QString type() const;
  bool encrypt() const;
  void setEncrypt(bool on);
  QString password() const;
  bool passwordsMatch() const;
  bool forceUniqueFileName = false;

  // Panel delegate answers.
  bool validate(QString* why) const;
  QString userEnteredFilename(const QString& folder, const QString& name) const;
  QString selectedExtensionForPanel() const { return type(); }

  // The accessory and its parts (made with the controller; a panel takes the accessory while it runs).
  QWidget* accessory() const { return accessory_; }
  QWidget* formatContainer() const { return formatContainer_; }
  QComboBox* formatPopup() const { return formatPopup_; }
  QCheckBox* encryptController() const { return encryptBox_; }
  PasswordFields* passwordFields() const { return passwords_; }
  FilterPopup* filterSelectButton() const { return filters_; }

 private:
  void makeAccessory();
  void finishPanel();

  int format_ = 0;
  bool encrypt_ = false;
  QString password_;
  QPointer<QWidget> accessory_;
  QPointer<QWidget> formatContainer_;
  QPointer<QComboBox> formatPopup_;
  QPointer<QCheckBox> encryptBox_;
  QPointer<PasswordFields> passwords_;
  QPointer<FilterPopup> filters_;
};

}  // namespace quova
