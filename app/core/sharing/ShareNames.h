// The names a shared file takes in the cloud. A copy for Linkora is named after the file with "_",
// the local time as "yyyyMMdd HHmmss" and the extension; an unsaved archive is offered "Quova Shared
// File" with the time as "yyyy-MM-dd HH-mm" and its extension. Copies go into a new folder, made
// exclusively and named by the time in seconds, in "PickerDownloadAndUploadSubFolder" of the
// application's temporary directory, where they stay until the next launch removes them.
#pragma once

#include <QString>

namespace quova::ShareNames {

QString suggestedShareName(const QString& originalName);
// The Linkora name of a file: "photos.zip" at 09:05:07 on 1 March 2024 is "photos_20240301 090507.zip".
QString uniqueLinkoraName(const QString& originalName);
// A new time-named folder for share copies; empty (and why in `error`) when it cannot be made.
QString makeShareFolder(QString* error = nullptr);
// Copies the file into a new share folder under the name; the copy's path, or empty after an alert.
QString copyForShare(const QString& path, const QString& name);
// The uniquely named copy for a Linkora upload, or empty after an alert.
QString makeUniqueFileNameForUploadToLinkoraWithOriginalPath(const QString& path);

}  // namespace quova::ShareNames
