// Small helpers shared by the backup tests.
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include "backup/BackupJobSettings.h"

namespace qvbackup {

// The file's SHA-256 in hex (empty when it cannot be read).
inline QString Sha(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// A job of the items into FOLDER/NAME.zip, windowless, with a summary log whose problems go into it.
inline quova::BackupJobSettings SimpleJob(const QStringList& items, const QString& folder, const QString& name) {
  quova::BackupJobSettings j;
  j.files = j.originFiles = items;
  j.zipPath = folder;
  j.zipName = name;
  j.showProgress = false;
  j.needLogging = true;
  j.useSummaryLog = true;
  return j;
}

}  // namespace qvbackup
