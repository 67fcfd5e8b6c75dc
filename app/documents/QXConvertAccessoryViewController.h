// The convert accessory under the convert panel (the convert panel's own form of the zip-and-e-mail
// accessory, which lives above this library): the format pop-up ("fileTypes": Zip, Zipx, LHA,
// starting at the user default "prefsDefaultFormat"), the picture size (its index is the resize
// option: 0 keeps the pictures as they are, 1 to 6 the boxes from 2880 x 2304 down), an optional named filter and the encryption with its two secure password entries. Choosing LHA
// switches encryption off (LHA archives cannot be encrypted); each format choice is told to the owner.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;

namespace quova {

class FilterPopup;
class PasswordFields;

class QXConvertAccessoryViewController : public QWidget {
  Q_OBJECT

 public:
  explicit QXConvertAccessoryViewController(QWidget* parent = nullptr);

  QComboBox* fileTypes() const { return fileTypes_; }
  QComboBox* imageQuality() const { return quality_; }
  QCheckBox* encryptButton() const { return encrypt_; }
  QCheckBox* filterButton() const { return useFilter_; }
  FilterPopup* filterPopup() const { return filter_; }
  PasswordFields* passwordFields() const { return passwords_; }

  int formatSelectionIndex() const;
  void setFormatSelectionIndex(int index);
  // "com.quova.zip-archive", "com.quova.zipx-archive", "public.archive.lha" ("" for none).
  QString selectedArchiveType() const;
  // "zip", "zipx", "lha" ("" for none).
  QString selectedArchiveTypeExtension() const;
  int imageQualitySelectionIndex() const;
  // The chosen filter's index in the user default "Filter"; -1 without a filter.
  qint64 selectFilterIndex() const;
  bool encrypt() const;
  void setEncrypt(bool on);
  QString password() const;
  // Encryption off, or both entries non-empty and equal.
  bool passwordsMatch() const;
  // Told of every format choice (the convert panel's allowed extensions follow it).
  std::function<void(int index)> setSelectedFormatIndex;

 private:
  QComboBox* fileTypes_;
  QComboBox* quality_;
  QCheckBox* useFilter_;
  FilterPopup* filter_;
  QCheckBox* encrypt_;
  PasswordFields* passwords_;
};

}  // namespace quova
