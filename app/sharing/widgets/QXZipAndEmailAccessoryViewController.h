// The accessory of the "Zip and Email" panel: the archive format (Zip, Zipx, LHA; it starts at
// "prefsDefaultFormat"), encryption with a password and its verification (LHA allows none and turns
// it off), the photo size and the filter pop-up over the user default "Filter". Nothing of it is
// stored: the panel's caller reads it once OK is pressed.
#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quova {

class FilterPopup;
class PasswordFields;

class QXZipAndEmailAccessoryViewController : public QWidget {
  Q_OBJECT

 public:
  explicit QXZipAndEmailAccessoryViewController(QWidget* parent = nullptr);

  int formatSelectionIndex() const { return format_; }
  void setFormatSelectionIndex(int index);
  // "zip", "zipx" or "lha" in any case; anything else changes nothing.
  void setFormatSelectionByType(const QString& extension);
  // "com.quova.zip-archive", "com.quova.zipx-archive", "public.archive.lha"; empty for another index.
  QString selectedArchiveType() const;
  QString selectedArchiveTypeExtension() const;
  // False for LHA, which also turns encryption off.
  bool encryptionEnabled();

  bool encrypt() const { return encrypt_; }
  void setEncrypt(bool on);
  QString password() const;
  QString verifyPassword() const;
  // True without encryption; else both given, not empty and equal.
  bool passwordsMatch() const;
  // "" without encryption, else "pwd_ok" or "pwd_no".
  QString matchImage() const;
  void makePasswordTextFieldFirstResponder();

  int imageQualitySelectionIndex() const { return image_; }
  void setImageQualitySelectionIndex(int index);
  bool isEnableToResizeImage() const { return resizeEnabled_; }
  void setEnableToResizeImage(bool on);

  int selectFilterIndex() const;

  QComboBox* formatPopup() const { return formatPopup_; }
  QComboBox* imagePopup() const { return imagePopup_; }
  QCheckBox* encryptButton() const { return encryptBox_; }
  PasswordFields* passwordFields() const { return passwords_; }
  FilterPopup* filterSelectButton() const { return filters_; }
  QLabel* matchIndicator() const { return match_; }

 private:
  void updateMatch();

  int format_ = 0;
  int image_ = 0;
  bool encrypt_ = false;
  bool resizeEnabled_ = true;
  QComboBox* formatPopup_;
  QComboBox* imagePopup_;
  QCheckBox* encryptBox_;
  PasswordFields* passwords_;
  FilterPopup* filters_;
  QLabel* match_;
};

}  // namespace quova
