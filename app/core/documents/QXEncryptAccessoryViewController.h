// The accessory of the add-files panels: a password to encrypt the added files with (a secure pair
// and a plain pair, "show password" between them), the way the files are added (0 add, 1 update, 2
// freshen, 3 move) and one of the named include/exclude filters. The controller keeps every answer,
// so a panel that frees the view when it closes loses none of them; view() makes the view again when
// it is gone. Encryption can be asked for only while it is possible for the archive.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"

namespace quova {

class QXEncryptAccessoryViewController : public QObject {
  Q_OBJECT

 public:
  explicit QXEncryptAccessoryViewController(QObject* parent = nullptr);
  ~QXEncryptAccessoryViewController() override;

  // The accessory's view, made on first use and again after a panel freed it.
  QWidget* view();

  QString password() const { return password_; }
  QString verifyPassword() const { return verify_; }
  void setPassword(const QString& p);
  void setVerifyPassword(const QString& v);
  bool passwordsMatch() const { return !password_.isEmpty() && password_ == verify_; }

  bool encryptAddFiles() const { return encryptAddFiles_; }
  // Stored only while encryption is possible; otherwise NO.
  void setEncryptAddFiles(bool on);
  bool useEncryption() const { return useEncryption_; }
  // Hides the plain fields; turning encryption impossible also turns encryptAddFiles off.
  void setUseEncryption(bool possible);
  bool showPassword() const { return showPassword_; }
  // Either way the verify password becomes the password.
  void setShowPassword(bool show);

  int addWay() const { return addWay_; }
  // show NO hides the add-way menu; limit YES leaves only add and move in it.
  void showMultiOptions(bool show, bool limit);
  // The add-way menu's choice by item: its tag becomes addWay.
  void selectAddWay(int item);

  int selectFilterIndex() const { return selectFilterIndex_; }
  void setSelectFilterIndex(int index) { selectFilterIndex_ = index; }
  QString lastSelectFilter() const;
  QVariantList filterListArray() const;
  // Called with the index when the user picks a filter.
  std::function<void(int)> filterSelectBlock;
  void filterSelectAction(int item);
  // Rebuilds the filter menu from the stored list.
  void updateFilterList();

  // What showing the view does: the filter menu rebuilt at selectFilterIndex, addWay back to add.
  void viewWillAppear();

  // The view's parts (null before view() or after a panel freed the view).
  PasswordFields* passwordFields() const { return fields_; }
  QCheckBox* encryptButton() const { return encryptBox_; }
  QComboBox* addWaySelectMenu() const { return addWayMenu_; }
  QLabel* addWaySelectTitle() const { return addWayTitle_; }
  FilterPopup* filterSelectButton() const { return filters_; }
  QLabel* filterTitleLabel() const { return filterTitle_; }

 signals:
  void passwordsMatchChanged();

 private:
  void makeView();
  void fillAddWayMenu();
  void sync();

  QString password_, verify_;
  bool encryptAddFiles_ = false;
  bool useEncryption_ = true;
  bool showPassword_ = false;
  int addWay_ = 0;
  bool showAddWay_ = true;
  bool limitAddWay_ = false;
  int selectFilterIndex_ = 0;
  QString lastSelectFilter_;
  bool syncing_ = false;

  QPointer<QWidget> view_;
  QPointer<PasswordFields> fields_;
  QPointer<QCheckBox> encryptBox_;
  QPointer<QComboBox> addWayMenu_;
  QPointer<QLabel> addWayTitle_;
  QPointer<FilterPopup> filters_;
  QPointer<QLabel> filterTitle_;
};

}  // namespace quova
