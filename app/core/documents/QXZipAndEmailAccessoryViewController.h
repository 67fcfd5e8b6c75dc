// The accessory of the "Zip and Email" panel and of the convert panel: the archive format (Zip, Zipx,
// LHA; it starts at "prefsDefaultFormat"), encryption with a password and its verification (LHA
// allows none and turns it off), the photo size (its index is the resize option: 0 keeps the
// pictures, 1 to 6 the boxes from 2880 x 2304 down) and the filter pop-up over the user default
// "Filter", which the convert panel makes optional behind a check box. Nothing of it is stored: the
// panel's caller reads it once OK is pressed.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace quova {

class FilterPopup;
class PasswordFields;

class QXZipAndEmailAccessoryViewController : public QWidget {
  Q_OBJECT

 public:
  explicit QXZipAndEmailAccessoryViewController(QWidget* parent = nullptr);

  int formatSelectionIndex() const { return format_; }
  // Also tells setSelectedFormatIndex, when set.
  void setFormatSelectionIndex(int index);
  // "zip", "zipx" or "lha" in any case; anything else changes nothing.
  void setFormatSelectionByType(const QString& extension);
  // Hides the format row, for a panel that chooses the format elsewhere and tells this one.
  void setFormatShown(bool shown);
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

  // The chosen filter's index in the user default "Filter"; -1 while an optional filter is not asked for.
  int selectFilterIndex() const;
  // Shows the "Only files that pass the filter" box, without which no filter is chosen.
  void setFilterOptional(bool on);

  // Told of every format choice (the convert panel's allowed extensions follow it).
  std::function<void(int index)> setSelectedFormatIndex;

  QComboBox* formatPopup() const { return formatPopup_; }
  QComboBox* imagePopup() const { return imagePopup_; }
  QCheckBox* encryptButton() const { return encryptBox_; }
  PasswordFields* passwordFields() const { return passwords_; }
  FilterPopup* filterSelectButton() const { return filters_; }
  QCheckBox* filterButton() const { return useFilter_; }
  QLabel* matchIndicator() const { return match_; }

 private:
  void updateMatch();

  int format_ = 0;
  int image_ = 0;
  bool encrypt_ = false;
  bool resizeEnabled_ = true;
  bool filterOptional_ = false;
  QFormLayout* form_;
  QComboBox* formatPopup_;
  QComboBox* imagePopup_;
  QCheckBox* encryptBox_;
  PasswordFields* passwords_;
  FilterPopup* filters_;
  QCheckBox* useFilter_;
  QLabel* match_;
};

}  // namespace quova
