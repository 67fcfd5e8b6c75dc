// The add-files chooser's delegate in place of the archive document: each add it is asked for, as a line.
#pragma once

#include <QStringList>

#include "core/documents/QXChooseFilesForAddController.h"

namespace quova {

struct RecordingAddDelegate : QXChooseFilesForAddDelegate {
  QStringList calls;
  void addFilesToArchive(QXZipArchive*, const QStringList& files, const QString& basePath, const QString& password,
                         int addWay) override {
    calls << QString("add %1 base %2 password '%3' way %4").arg(files.join(','), basePath, password).arg(addWay);
  }
};

}  // namespace quova
