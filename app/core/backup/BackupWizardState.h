// What the job wizard holds while the user builds or edits a job, apart from its widgets: every setting
// with its default for a new job, the job read back from its file, the page checks, the sample archive
// name, the typed-name clean-up, and the job settings that Finish hands to the job file writer.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "core/backup/BackupFilterModel.h"
#include "core/backup/BackupJobSchedule.h"
#include "core/backup/BackupJobSettings.h"

namespace quova {

struct BackupWizardState {
  bool inEditMode = false;
  QString editFilePath;

  QStringList files;
  QVector<CloudFileRecord> cloudFiles;

  QString zipPath;
  QString zipName = QStringLiteral("Quova Backup");
  int zipAppendOption = 4;
  QString zipNameAppend;
  int compressionFormat = 0;
  bool needSubfolder = false;
  int subfolderOption = 0;
  QString subFolder;
  int jobType = 0;

  int encryptionMode = 0;
  int encryptionMethod = 0;
  QString password;
  bool savePassword = false;

  bool showProgress = true;
  bool needResize = false;
  int resizeOption = 2;
  bool needConvert = false;
  int convertOption = 0;
  bool needWatermark = false;
  int watermarkPlacement = 0;
  int watermarkDirection = 0;
  float transparency = 0.75f;
  bool includeDate = false;
  bool includeTime = false;
  QString watermarkText;
  QString fontName, fontSize, fontColor;

  bool sendEmail = false;
  bool runAfterFinish = true;

  // The archive's cloud folder ("iCloud", a service name, or empty for a folder here).
  QString saveZipCloudName, saveZipCloudIdentifier, saveToEntryId, saveToEntryPId, zipCloudPath;

  bool scheduleEnabled = false;
  JobScheduleSettings schedule;

  bool saveCopyToCloud = false, removeAfterUpload = false, overwrite = false;
  QString saveCopyToCloudName, saveCopyToCloudIdentifier, saveCopyToEntryId, saveCopyToEntryPId,
      saveCopyToCloudDisplay;

  bool needLogging = false, useSummaryLog = false, appendLog = false, showErrorInLogging = false;
  int logType = 0;
  QString logPath, logCloudName, logCloudIdentifier, logSaveToEntryId, logSaveToEntryPId;

  // "zip", "zipx" or "lha".
  QString compressionFormatString() const;
  QString jobTypeCode() const;         // "0001", "0008", "0006"
  QString jobTypeDescription() const;  // "Normal", "Update", "Freshen"
  static QString jobTypeText(int jobType);

  // A new job at `now`, from the preferences; its archive folder is made when missing.
  static BackupWizardState newJob(const QDateTime& now);
  // An existing job as read.
  static BackupWizardState fromJob(const BackupJobSettings& job, const QString& path, const QDateTime& now);
  // The job for the writer, with the filter's first lists.
  BackupJobSettings toJob(const BackupFilter& filter) const;

  // The LHA format locks encryption off.
  void setCompressionFormat(int format);
  void setZipAppendOption(int option, const QDateTime& now);
  void setSubfolderOption(int option, const QDateTime& now);
  // The typed archive name: "/" and "\" become "-", then the typed extension and every "." go.
  void setTypedZipName(const QString& typed);
  static QString cleanedZipName(const QString& typed);
  // The application's watermark settings (the "WatermarkSettingsKey" dictionary) copied into the job;
  // `fallbackFont` ("name size") when the settings name no font.
  void applyWatermarkSettings(const QVariantMap& settings, const QString& fallbackFont);

  // The sample archive name; `folderText` is the zip path field's text.
  QString sampleName(const QString& folderText) const;
  // The message that stops leaving the page (0 to 5), or "" (page 3's password window is the caller's).
  QString pageCheck(int page) const;
};

}  // namespace quova
