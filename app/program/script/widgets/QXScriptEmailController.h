// The modal dialog with the options for zipping and e-mailing files: format (lha allows no
// encryption), password, photo size (shown when the files hold images) and the filter for the next
// scripted add. Compose is ignored while encryption is on and the passwords differ; Cancel sets
// "ScriptSelectFilter" to -1.
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;

namespace quova {

class FilterPopup;
class PasswordFields;

class QXScriptEmailController : public QDialog {
  Q_OBJECT

 public:
  explicit QXScriptEmailController(QWidget* parent = nullptr);

  // Runs the dialog through the prompter; true when the user composed.
  bool chooseOptionsForEmail();
  void compose();
  void cancel();

  int formatSelectionIndex() const { return format_; }
  void setFormatSelectionIndex(int index);
  QString type() const;
  // False for lha, which also turns encryption off.
  bool encryptionEnabled();
  bool encrypt() const { return encrypt_; }
  void setEncrypt(bool on);
  QString password() const;
  bool passwordsMatch() const;
  bool hasImages() const { return hasImages_; }
  void setHasImages(bool has);
  int imageSelectionIndex() const { return image_; }
  void setImageSelectionIndex(int index);

  QComboBox* formatPopup() const { return formatPopup_; }
  QComboBox* imagePopup() const { return imagePopup_; }
  QCheckBox* encryptButton() const { return encryptBox_; }
  PasswordFields* passwordFields() const { return passwords_; }
  FilterPopup* filterSelectButton() const { return filters_; }

 private:
  int format_ = 0;
  bool encrypt_ = false;
  bool hasImages_ = false;
  int image_ = 0;
  QComboBox* formatPopup_;
  QComboBox* imagePopup_;
  QWidget* imageRow_;
  QCheckBox* encryptBox_;
  PasswordFields* passwords_;
  FilterPopup* filters_;
};

}  // namespace quova
