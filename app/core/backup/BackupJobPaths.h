// The job's archive path: the folder as read, an optional sub-folder named by today's date or the
// user, the archive's base name with an optional date or time appended, and the format's extension.
// Dates come from the application clock, in local time ("hh" is the 12-hour clock, no day period).
#pragma once

#include <QDateTime>
#include <QString>

#include "core/backup/BackupJobSettings.h"

namespace quova {

class BackupJobPaths {
 public:
  // The full archive path; its folder is made when missing (not in edit mode for the sub-folder form).
  static QString combineZipPath(const BackupJobSettings& job, bool editMode);
  static QString combineZipPath(const BackupJobSettings& job, bool editMode, const QDateTime& now);
  // The sub-folder's name, or empty when the option names none.
  static QString subFolderString(int subfolderOption, const QDateTime& now);
  static QString appendedText(int zipAppendOption, const QDateTime& now);
  static QString extension(int compressionFormat);
  // Whether the archive lies in a sub-folder of the archive folder.
  static bool usesSubfolder(const BackupJobSettings& job, const QDateTime& now);
};

}  // namespace quova
