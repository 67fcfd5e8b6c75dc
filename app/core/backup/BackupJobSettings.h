// The settings of one backup job, as its job file holds them: sources, the archive's place and name,
// encryption, photo steps, filters, the stored schedule, the cloud copy and upload targets, the log and
// e-mail. Plain data: the job file reader fills it, the writer serialises it, and a run reads it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "core/cloud/CloudFileRecord.h"

namespace quova {

struct BackupJobSettings {
  enum JobType { AddAndReplace = 0, Update = 1, Freshen = 2 };

  // Sources: local paths (`files`), and every item text as read, cloud display paths included.
  QStringList files;
  QStringList originFiles;
  QVector<CloudFileRecord> cloudFiles;

  // Target archive: `zipPath` is the folder as read; the composed full path is BackupJobPaths'.
  QString zipPath;
  QString zipName;
  int compressionFormat = 0;  // 0 Zip, 1 Zipx, 2 LHA
  int zipAppendOption = 0;
  bool needSubfolder = false;
  int subfolderOption = 0;
  int jobType = AddAndReplace;

  // Encryption: mode 0 none, 1 password saved with the job, 2 asked for at run time.
  int encryptionMode = 0;
  int encryptionMethod = 0;  // 0 AES-256, 1 AES-128, 2 Zip 2.0
  QString backupPassword;    // never written into a job file

  bool showProgress = true;

  // Photo steps.
  bool needConvertImage = false;
  int convertOption = 0;
  bool needResizePhotos = false;
  int resizeOption = 0;
  bool needAddWatermark = false;
  QString watermarkText;
  int watermarkPlacement = 0;
  int watermarkDirection = 0;
  QString fontName;
  QString fontSize;
  QString fontColor;
  float transparency = 0;
  bool includeDate = false;
  bool includeTime = false;

  // Filters.
  QStringList includeArray;
  QStringList excludeArray;

  // Schedule (stored only).
  int scheduleType = 0;
  int scheduleTimeIndex = 0;
  int scheduleDailyInterval = 0;
  int scheduleWeeklyInterval = 0;
  QStringList scheduleWeeklyWeekdays;
  bool scheduleMonthlyUsingDay = false;
  int scheduleMonthlyDay = 0;
  QStringList scheduleMonthlyMonths;
  int scheduleMonthlyWeekday = 0;
  int scheduleMonthlyWeekdaySpecific = 0;
  QString scheduleIdentifier;

  // Copy of the archive to a second cloud folder (or an iCloud Drive folder).
  bool saveCopyToCloud = false;
  QString saveCopyToCloudName, saveCopyToCloudIdentifier, saveCopyToCloudEntryId, saveCopyToCloudParentId,
      saveCopyToCloudDisplayPath;
  bool removeAfterUpload = false;
  bool overwrite = false;

  // The archive's cloud folder.
  QString saveZipCloudName, saveZipCloudIdentifier, saveZipCloudEntryId, saveZipCloudParentId,
      saveZipCloudDisplayPath;

  // Log.
  bool needLogging = false;
  bool useSummaryLog = false;
  bool appendLog = false;
  int logType = 0;  // 0 beside the job file, 1 beside the archive, 2 a chosen folder
  QString logPath;
  bool showErrorInLogging = false;
  QString logCloudName, logCloudIdentifier, logCloudEntryId, logCloudParentId;

  bool sendEmail = false;

  // The filter in the form the filter operation takes.
  QVariantMap filter() const {
    return {{"IncludeFilterList", includeArray}, {"ExcludeFilterList", excludeArray}};
  }
  // Problems go into the log and no alert is shown.
  bool logOnly() const { return needLogging && !showErrorInLogging; }
  // The archive is uploaded to a cloud folder.
  bool hasUploadTarget() const { return !saveZipCloudName.isEmpty() && saveZipCloudName != "iCloud"; }
  bool hasCloudCopy() const { return saveCopyToCloud && saveCopyToCloudName != "iCloud"; }
  bool hasICloudCopy() const { return saveCopyToCloud && saveCopyToCloudName == "iCloud"; }
  // The log goes to a cloud folder of its own.
  bool logGoesToCloud() const {
    return needLogging && logType == 2 && !logCloudName.isEmpty() && logCloudName != "iCloud";
  }
  bool logUploadDue() const { return logGoesToCloud() || (needLogging && logType == 1 && hasUploadTarget()); }
};

}  // namespace quova
