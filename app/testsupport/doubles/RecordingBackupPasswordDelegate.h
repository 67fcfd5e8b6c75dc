// The job password sheet's delegate: each confirmed password with its method, as a line.
#pragma once

#include <QStringList>

#include "ui/backup/QXBackupPasswordWindowController.h"

namespace quova {

class RecordingBackupPasswordDelegate : public QXBackupPasswordDelegate {
 public:
  void encryptWithPassword(const QString& password, int method) override { got << password + " " + QString::number(method); }
  QStringList got;
};

}  // namespace quova
