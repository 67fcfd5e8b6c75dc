// Temporary work folders in the application's private temporary directory. A folder made from a
// template ("qvFO.XXXXXX", ...) directly in that directory is recorded by name under the user default
// "TemporaryDirectories" and removed at the next launch; one made inside a subfolder (for example
// "QuovaNewZipTempSubFolder") is not recorded, and its subfolder's owner removes it. Recording is one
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

// Removes every recorded folder found directly in the temporary directory, then the record.
void clearRecorded();

}  // namespace quova::TemporaryFolders
