// Temporary work folders in the application's private temporary directory. A folder made from a
// template ("qvFO.XXXXXX", ...) directly in that directory is recorded by name under the user default
// "TemporaryDirectories" and removed at the next launch; one made inside a subfolder (for example
// "QuovaNewZipTempSubFolder") is not recorded, and its subfolder's owner removes it; a time-named folder
// made with makeRecordedTimeFolder is recorded as "SUBFOLDER/NAME" and removed too. Recording is one
// locked read-modify-write of the defaults, so concurrent makers lose no name.
#pragma once

#include <QString>

namespace quova::TemporaryFolders {

// The application's temporary directory (empty when it is not safe to use).
QString directory();
// "QuovaNewZipTempSubFolder" in that directory, where untitled archives live until saved (in the
// system's temporary directory when the application's is not safe to use).
QString newArchivesFolder();

QString pathForTemporaryFolderWithTemplate(const QString& templ);
QString pathForTemporaryFileWithName(const QString& name, const QString& extension, const QString& folderTemplate);
QString pathForTemporaryFolderWithSubfolder(const QString& subfolder, const QString& templ);
QString pathForTemporaryFileWithName(const QString& name, const QString& extension, const QString& subfolder,
                                     const QString& folderTemplate);

// A new folder in `parent` (made with its parents when missing) named by the shared clock's time in
// seconds since 1970 with three decimals, made exclusively (mode 0700): a name already taken moves on
// to the next millisecond. Empty when it cannot be made; `error` then says why.
QString makeTimeFolder(const QString& parent, QString* error = nullptr);
// The same inside `subfolder` (one plain name) of the temporary directory, recorded for removal at the
// next launch.
QString makeRecordedTimeFolder(const QString& subfolder, QString* error = nullptr);

// Removes every recorded folder found directly in the temporary directory, then the record.
void clearRecorded();

}  // namespace quova::TemporaryFolders
