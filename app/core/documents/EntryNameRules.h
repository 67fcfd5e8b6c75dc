// The name rules of the rename, move and add-folder sheets: a new path from a typed name (the last
// occurrence of the path's last component replaced), the entry's own extension put back, the paths of
// moved entries, the check of a new folder's name against its parent, and the add-folder sheet's form.
#pragma once

#include <QString>

namespace quova {

class QXZipFolder;

namespace EntryNameRules {

// The last path component of an entry path ("docs/report.txt" -> "report.txt", "pics/" -> "pics").
QString lastPathComponent(const QString& path);
// The path with the last occurrence of its last component replaced by the name.
QString getNewPath(const QString& path, const QString& name);
// The name without its extension, as the rename sheet shows it ("report.txt" -> "report").
QString nameWithoutExtension(const QString& name);
// The extension of a name ("" when it has none; a leading dot starts no extension).
QString extensionOf(const QString& name);
// The sheet's target path with the entry's extension put back: a file gets ".ext" when it had one, a
// folder keeps its trailing "/" (no trailing dot for an empty extension).
QString withEntryExtension(const QString& targetPath, const QString& entryFilename, bool folder);
// "." and ".." name no member of their own.
bool isDotName(const QString& name);
// "/" and "\" become "-".
QString typedName(const QString& typed);
// The path with its last component replaced by the name (one entry moving under a new name).
QString renameFilePath(const QString& path, const QString& newName);
// The move target folder (ends in "/" or is "") followed by the path from its last component on.
QString moveFilePath(const QString& path, const QString& movePath);
// A new folder's name: none of \ / : * ?, no child of the parent of that name (case aside). An empty
// name passes (the form refuses it).
bool isNewFolderNameValid(const QString& name, const QXZipFolder* parent, QString* reason);
// The add-folder form: at most 255 UTF-16 units, not blank (spaces and tabs), no refusal.
bool addFolderFormIsValid(const QString& name, const QString& errorMessage);

// The rename sheet's end: the target path for the typed text, or "" when nothing is to be reported
// (an empty field, or the archive's own base name unchanged). `entryPath` is empty for the archive,
// `oldName` the archive's name when the archive itself is renamed ("" for an entry).
QString renameSheetTarget(const QString& entryPath, const QString& typed, const QString& oldName);

}  // namespace EntryNameRules
}  // namespace quova
