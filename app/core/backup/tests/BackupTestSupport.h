// Small helpers shared by the backup tests.
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupJobSettings.h"
#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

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

// Saves the job as FILE (a failure fails the test); FILE.
inline QString SaveJob(const QString& file, const quova::BackupJobSettings& j) {
  QString error;
  EXPECT_TRUE(quova::BackupJobFile::save(file, j, &error)) << error.toStdString();
  return file;
}

// The entry id of the item at the path below the account's top folder ("" for the top folder itself;
// empty when there is none).
inline QString EntryId(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
  std::promise<std::shared_ptr<Stratoline::CloudFolder>> root;
  service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                  [&](std::shared_ptr<Stratoline::CloudFolder> f, Stratoline::CloudErrorPtr) { root.set_value(f); });
  std::shared_ptr<Stratoline::CloudEntry> at = root.get_future().get();
  for (const QString& name : relative.split('/', Qt::SkipEmptyParts)) {
    auto folder = std::dynamic_pointer_cast<Stratoline::CloudFolder>(at);
    if (!folder) return {};
    std::promise<std::vector<std::shared_ptr<Stratoline::CloudEntry>>> listed;
    folder->listWithCompletionBlock(
        [&](std::vector<std::shared_ptr<Stratoline::CloudEntry>> c, Stratoline::CloudErrorPtr) { listed.set_value(c); });
    std::shared_ptr<Stratoline::CloudEntry> next;
    for (const auto& c : listed.get_future().get())
      if (QString::fromStdString(c->name()) == name) next = c;
    at = next;
  }
  return at ? QString::fromStdString(at->entryId()) : QString();
}

}  // namespace qvbackup
