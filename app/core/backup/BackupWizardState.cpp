// The wizard's settings: defaults, the job read back, the job handed to the writer, and the checks.
#include "core/backup/BackupWizardState.h"

#include <QDir>
#include <QUrl>

#include "core/backup/BackupJobPaths.h"
#include "platform/UserDefaults.h"

namespace quova {

// Keeps a job's settings as plain fields between two conversions: newJob or fromJob fills them,
// the setters and the watermark import change them, and toJob copies them into the settings for
// the writer. Format, append option and sub-folder option have setters because each one also
// changes dependent fields: the encryption fields, or a text worked out from the given time. The
// checks and the sample name read the fields and change nothing. Where fromJob skips a group that
// is switched off, the struct's defaults stay.
QString BackupWizardState::compressionFormatString() const { return BackupJobPaths::extension(compressionFormat); }

// The codes do not follow the order of the type numbers: 1 gives "0008" and 2 gives "0006". Any
// other number counts as a normal job, as in the two methods below.
QString BackupWizardState::jobTypeCode() const {
  switch (jobType) {
    case 1: return QStringLiteral("0008");
    case 2: return QStringLiteral("0006");
    default: return QStringLiteral("0001");
  }
}

QString BackupWizardState::jobTypeDescription() const {
  switch (jobType) {
    case 1: return QStringLiteral("Update");
    case 2: return QStringLiteral("Freshen");
    default: return QStringLiteral("Normal");
  }
}

QString BackupWizardState::jobTypeText(int type) {
  switch (type) {
    case 1:
      return QStringLiteral(
          "Update a Zip file by replacing already-archived files with newer copies from disk and adding any new "
          "files that match your specifications. Typically used to keep archived copies of files from a specific "
          "set of locations up to date.");
    case 2:
      return QStringLiteral(
          "Zips files that already exist in the archive, replacing any out of date files with newer files. No "
          "files are added to an existing zip file. Freshen on a non-existing zip file will zip all the selected "
          "files to create an initial archive.");
    default:
      return QStringLiteral("Zips all selected files. If the zip file already exists, it will be replaced.");
  }
}

BackupWizardState BackupWizardState::newJob(const QDateTime& now) {
  BackupWizardState s;
  const UserDefaults& d = UserDefaults::standard();
  // The stored preference may hold any number, so it goes through the setter's clamp to 0..2.
  s.setCompressionFormat(int(d.integerForKey("prefsDefaultFormat")));
  s.subFolder = BackupJobPaths::subFolderString(0, now);
  s.setZipAppendOption(4, now);
  QString base = d.urlForKey("PrefsNewFileSaveLocation").toLocalFile();
  // An unset or non-local location gives an empty path; without this fallback the folder below
  // would be made at the file system's root.
  if (base.isEmpty()) base = QDir::homePath();
  s.zipPath = QDir::cleanPath(base + "/My Quova Files");
  QDir().mkpath(s.zipPath);
  s.encryptionMethod = int(d.integerForKey("prefsEncryptionMethod"));
  return s;
}

BackupWizardState BackupWizardState::fromJob(const BackupJobSettings& job, const QString& path, const QDateTime& now) {
  BackupWizardState s;
  s.inEditMode = true;
  s.editFilePath = path;
  s.files = job.originFiles;
  // An empty name keeps the default "Quova Backup". An empty zipPath further down stays empty
  // instead, and pageCheck(3) then stops the user.
  if (!job.zipName.isEmpty()) s.zipName = job.zipName;
  s.setCompressionFormat(job.compressionFormat);
  s.setZipAppendOption(job.zipAppendOption, now);
  if (!job.zipPath.isEmpty()) s.zipPath = job.zipPath;
  s.needWatermark = job.needAddWatermark;
  // With the watermark off the job's values are ignored and the defaults stay, such as a
  // transparency of 0.75.
  if (s.needWatermark) {
    s.watermarkPlacement = job.watermarkPlacement;
    s.watermarkDirection = job.watermarkDirection;
    s.watermarkText = job.watermarkText;
    s.transparency = job.transparency;
    s.includeDate = job.includeDate;
    s.includeTime = job.includeTime;
  }
  // The font comes from the job even without a watermark.
  s.fontName = job.fontName;
  s.fontSize = job.fontSize;
  s.fontColor = job.fontColor;
  s.convertOption = job.convertOption;
  s.needConvert = job.needConvertImage;
  s.resizeOption = job.resizeOption;
  s.needResize = job.needResizePhotos;
  s.password = job.backupPassword;
  s.encryptionMethod = job.encryptionMethod;
  // For format 2 the mode stays at the default 0, whatever the job says, and toJob then writes no
  // password either.
  if (s.compressionFormat != 2) s.encryptionMode = job.encryptionMode;
  s.needSubfolder = job.needSubfolder;
  s.setSubfolderOption(job.subfolderOption, now);
  // The clamp keeps the type to the three kinds the texts know: 7 becomes 2, -1 becomes 0.
  s.jobType = std::clamp(job.jobType, 0, 2);
  s.showProgress = job.showProgress;
  s.schedule = JobScheduleSettings::fromJob(job);
  // Type 0 is the mark of "no schedule": toJob writes it for a disabled schedule, and here it
  // turns the switch off again.
  s.scheduleEnabled = s.schedule.type != 0;
  s.saveCopyToCloud = job.saveCopyToCloud;
  if (job.saveCopyToCloud) {
    s.saveCopyToCloudDisplay = job.saveCopyToCloudDisplayPath;
    s.saveCopyToCloudName = job.saveCopyToCloudName;
    s.saveCopyToCloudIdentifier = job.saveCopyToCloudName == "Linkora" ? QString() : job.saveCopyToCloudIdentifier;
    s.removeAfterUpload = job.removeAfterUpload;
    s.overwrite = job.overwrite;
    s.saveCopyToEntryId = job.saveCopyToCloudEntryId;
    s.saveCopyToEntryPId = job.saveCopyToCloudParentId;
  }
  s.cloudFiles = job.cloudFiles;
  if (job.needLogging) {
    s.needLogging = true;
    s.showErrorInLogging = job.showErrorInLogging;
    s.useSummaryLog = job.useSummaryLog;
    s.logType = job.logType;
    // The log's folder and cloud ids are read for log type 2, the type whose log goes to a cloud
    // folder of its own.
    if (job.logType == 2) {
      s.logPath = job.logPath;
      s.logSaveToEntryId = job.logCloudEntryId;
      s.logSaveToEntryPId = job.logCloudParentId;
      s.logCloudName = job.logCloudName;
      s.logCloudIdentifier = job.logCloudIdentifier;
    }
    s.appendLog = job.appendLog;
  }
  // An empty cloud name means that the archive lies in a local folder, and the archive's cloud
  // fields then stay empty. iCloud is named but gets no display path.
  if (!job.saveZipCloudName.isEmpty()) {
    if (job.saveZipCloudName != "iCloud") s.zipCloudPath = job.saveZipCloudDisplayPath;
    s.saveToEntryId = job.saveZipCloudEntryId;
    s.saveToEntryPId = job.saveZipCloudParentId;
    s.saveZipCloudName = job.saveZipCloudName;
    s.saveZipCloudIdentifier = job.saveZipCloudIdentifier;
  }
  s.sendEmail = job.sendEmail;
  return s;
}

BackupJobSettings BackupWizardState::toJob(const BackupFilter& filter) const {
  BackupJobSettings j;
  j.originFiles = files;
  j.files = files;
  j.cloudFiles = cloudFiles;
  j.zipPath = zipPath;
  j.zipName = zipName;
  j.compressionFormat = compressionFormat;
  j.zipAppendOption = zipAppendOption;
  j.needSubfolder = needSubfolder;
  j.subfolderOption = subfolderOption;
  j.jobType = jobType;
  j.encryptionMode = encryptionMode;
  j.encryptionMethod = encryptionMethod;
  // Mode 1 saves the password with the job. For another mode it is left out, even when the field
  // still holds one from an earlier choice.
  j.backupPassword = encryptionMode == 1 ? password : QString();
  j.showProgress = showProgress;
  j.needConvertImage = needConvert;
  j.convertOption = convertOption;
  j.needResizePhotos = needResize;
  j.resizeOption = resizeOption;
  j.needAddWatermark = needWatermark;
  j.watermarkText = watermarkText;
  j.watermarkPlacement = watermarkPlacement;
  j.watermarkDirection = watermarkDirection;
  j.fontName = fontName;
  j.fontSize = fontSize;
  j.fontColor = fontColor;
  j.transparency = transparency;
  j.includeDate = includeDate;
  j.includeTime = includeTime;
  j.includeArray = filter.include;
  j.excludeArray = filter.exclude;
  if (scheduleEnabled) {
    schedule.storeInto(j);
  } else {
    // The off type goes into a copy: this method is const, and the wizard keeps the user's
    // schedule in case it is enabled again.
    JobScheduleSettings off = schedule;
    off.type = 0;
    off.storeInto(j);
  }
  // A zip made in the cloud or in iCloud Drive has no copy of its own.
  const bool copy = saveCopyToCloud && saveZipCloudName.isEmpty();
  j.saveCopyToCloud = copy;
  // Without a copy the target fields keep the defaults of BackupJobSettings, so a target left from
  // an earlier choice does not reach the job.
  if (copy) {
    j.saveCopyToCloudName = saveCopyToCloudName;
    j.saveCopyToCloudIdentifier = saveCopyToCloudIdentifier;
    j.saveCopyToCloudEntryId = saveCopyToEntryId;
    j.saveCopyToCloudParentId = saveCopyToEntryPId;
    j.saveCopyToCloudDisplayPath = saveCopyToCloudDisplay;
    j.removeAfterUpload = removeAfterUpload;
    j.overwrite = overwrite;
  }
  j.needLogging = needLogging;
  j.useSummaryLog = useSummaryLog;
  j.appendLog = appendLog;
  j.logType = logType;
  j.logPath = logPath;
  j.showErrorInLogging = showErrorInLogging;
  j.logCloudName = logCloudName;
  j.logCloudIdentifier = logCloudIdentifier;
  j.logCloudEntryId = logSaveToEntryId;
  j.logCloudParentId = logSaveToEntryPId;
  j.sendEmail = sendEmail;
  j.saveZipCloudName = saveZipCloudName;
  j.saveZipCloudIdentifier = saveZipCloudIdentifier;
  j.saveZipCloudEntryId = saveToEntryId;
  j.saveZipCloudParentId = saveToEntryPId;
  j.saveZipCloudDisplayPath = saveZipCloudName.isEmpty() || saveZipCloudName == "iCloud" ? QString() : zipCloudPath;
  return j;
}

void BackupWizardState::setCompressionFormat(int format) {
  // Example: 5 becomes 2 and so also turns encryption off; -3 becomes 0.
  compressionFormat = std::clamp(format, 0, 2);
  if (compressionFormat == 2) {
    encryptionMode = 0;
    password.clear();
    savePassword = false;
  }
}

void BackupWizardState::setZipAppendOption(int option, const QDateTime& now) {
  zipAppendOption = option;
  zipNameAppend = BackupJobPaths::appendedText(option, now);
}

void BackupWizardState::setSubfolderOption(int option, const QDateTime& now) {
  subfolderOption = option;
  subFolder = BackupJobPaths::subFolderString(option, now);
}

QString BackupWizardState::cleanedZipName(const QString& typed) {
  QString name = typed;
  // Separators go first, so a typed path cannot name another folder: "a/b.zip" becomes "a-b.zip"
  // here and "a-b" at the end.
  name.replace('/', '-').replace('\\', '-');
  const qsizetype dot = name.lastIndexOf('.');
  if (dot >= 0) {
    const QString ext = name.mid(dot + 1);
    if (!ext.isEmpty()) name.remove(ext);
  }
  name.remove('.');
  return name;
}

void BackupWizardState::setTypedZipName(const QString& typed) { zipName = cleanedZipName(typed); }

// A key missing from the map gives 0, false or an empty text, not the struct's default: without a
// transparency key the field becomes 0.
void BackupWizardState::applyWatermarkSettings(const QVariantMap& d, const QString& fallbackFont) {
  watermarkPlacement = d.value("WatermarkPlacementKey").toInt();
  watermarkDirection = d.value("WatermarkDirectionKey").toInt();
  transparency = d.value("WatermarkTransparencyKey").toFloat();
  includeDate = d.value("WatermarkDateStampKey").toBool();
  includeTime = d.value("WatermarkTimeStampKey").toBool();
  watermarkText = d.value("WatermarkTextKey").toString();
  const QVariantMap attributes = d.value("WatermarkTextAttributesKey").toMap();
  const QStringList colour = attributes.value("ForegroundColor").toString().split(' ', Qt::SkipEmptyParts);
  // Exactly four numbers make a colour: "1 0 0.5 1" is stored as
  // "1.000000,0.000000,0.500000,1.000000". Otherwise the former colour stays.
  if (colour.size() == 4) {
    QStringList parts;
    for (const QString& c : colour) parts << QString::asprintf("%f", c.toDouble());
    fontColor = parts.join(',');
  }
  QString font = attributes.value("FontName").toString();
  // A usable font has a blank after at least one character. No blank (-1) or just a leading one
  // (0) selects the fallback.
  if (font.lastIndexOf(' ') <= 0) font = fallbackFont;
  // The last blank parts the name from the size, since names may hold blanks: "DejaVu Sans 12"
  // gives "DejaVu Sans" and "12.000000".
  const qsizetype blank = font.lastIndexOf(' ');
  if (blank > 0) {
    fontName = font.left(blank);
    fontSize = QString::asprintf("%f", font.mid(blank + 1).toDouble());
  }
}

QString BackupWizardState::sampleName(const QString& folderText) const {
  const QString folder = folderText == "\\" ? QString() : folderText;
  if (!subFolder.isEmpty() && needSubfolder)
    return QString("%1/%2/%3%4.%5").arg(folder, subFolder, zipName, zipNameAppend, compressionFormatString());
  // All markers are filled in one pass, so a "%1" inside the folder or the archive name is kept as
  // text.
  return QString("%1/%2%3.%4").arg(folder, zipName, zipNameAppend, compressionFormatString());
}

// The first failed check gives the message: on page 3 a missing path is told before a missing
// name. Pages without a check let the user go on.
QString BackupWizardState::pageCheck(int page) const {
  switch (page) {
    case 0:
      if (files.isEmpty()) return QStringLiteral("Please specify at least one file or folder to be included in the job.");
      return {};
    case 3:
      if (zipPath.isEmpty()) return QStringLiteral("Please specify the path of the zip file.");
      if (zipName.isEmpty())
        return QStringLiteral(
            "The name for the Zip file is missing or not valid. Please specifty a valid name.");
      return {};
    default:
      return {};
  }
}

}  // namespace quova
