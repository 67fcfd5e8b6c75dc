// The sheet that asks for a new password twice before files are added encrypted (from the files pane,
// by paste or by a drop) or before the whole archive is processed with encryption. Zip does nothing
// until both entries are equal and not empty; only then does the delegate hear of it. The entries keep
// their values from one showing to the next; "show password" starts off each time.
#pragma once

#include <QDialog>
#include <QPointer>

#include "core/documents/PasswordFields.h"
#include "core/documents/QXEncryptionPasswordDelegate.h"

class QPushButton;

namespace quova {

class QXZipArchive;

class QXEncryptionPasswordWindowController : public QDialog {
  Q_OBJECT

 public:
  explicit QXEncryptionPasswordWindowController(QWidget* parent = nullptr);

  // Not retained: the delegate outlives the sheets it starts.
  void setDelegate(QXEncryptionPasswordDelegate* delegate) { delegate_ = delegate; }
  void beginSheetModalForArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath, int addWay);
  void beginSheetModalForArchive(QXZipArchive* archive, const QString& defaultPassword);

  QString password() const { return fields_->password(); }
  QString verifyPassword() const { return fields_->verifyPassword(); }
  bool passwordsMatch() const { return fields_->passwordsMatch(); }
  bool showPassword() const { return fields_->showPassword(); }
  int addWay() const { return addWay_; }

  void zipButtonClicked();
  void cancelButtonClicked();

  PasswordFields* passwordFields() const { return fields_; }
  QPushButton* zipButton() const { return zip_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  enum class Purpose { Files, Archive };
  void begin(QXZipArchive* archive, Purpose purpose);
  void sheetDidEnd(int code);

  PasswordFields* fields_;
  QPushButton* zip_;
  QPushButton* cancel_;
  QXEncryptionPasswordDelegate* delegate_ = nullptr;
  QPointer<QXZipArchive> archive_;
  Purpose purpose_ = Purpose::Files;
  QStringList files_;
  QString basePath_;
  int addWay_ = 0;
};

}  // namespace quova
