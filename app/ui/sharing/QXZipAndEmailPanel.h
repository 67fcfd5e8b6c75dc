// The "Zip and Email" open panel: several files, with the zip-and-e-mail accessory. OK is refused
// (a beep, the focus in the password field) while encryption is on and the passwords do not match.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/documents/QXZipAndEmailAccessoryViewController.h"

namespace quova {

class QXZipAndEmailPanel {
 public:
  QXZipAndEmailPanel();
  ~QXZipAndEmailPanel();

  // 1 for OK, 0 for Cancel.
  int runModal();

  // The accessory's password when encryption is on and it matches; else empty.
  QString password() const;
  QString selectedArchiveType() const;
  QString selectedArchiveTypeExtension() const;
  int selectedResizeOption() const;
  // The chosen filter's index in the user default "Filter".
  int selectFilterIndex() const;
  // Set only after OK.
  QStringList fileURLs() const { return fileURLs_; }
  QString baseURL() const { return baseURL_; }

  // The check of OK: true when the passwords allow it; else a beep and the focus in the password field.
  bool isValidFilename(const QString& path);
  // The accessory until the panel that showed it has closed (a file dialog takes it along).
  QXZipAndEmailAccessoryViewController* accessory() const { return accessory_; }

 private:
  struct Choice {
    QString password, type, extension;
    int resize = 0;
    int filter = 0;
  };
  // False (and the focus in the password field) while the passwords do not match.
  bool passwordsAllow();
  void keepChoice();

  QPointer<QXZipAndEmailAccessoryViewController> accessory_;
  Choice choice_;
  QStringList fileURLs_;
  QString baseURL_;
};

}  // namespace quova
