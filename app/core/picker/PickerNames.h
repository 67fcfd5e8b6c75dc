// The names the picker proposes and checks: the new folder's proposal beside its siblings, the typed
// folder name (its separators turned into "-"; ".", ".." and an empty name refused), the save name's
// field rule and its length limit, the save format chosen by the archive's extension, and the
// extensions the open mode allows.
#pragma once

#include <QString>
#include <QStringList>

namespace quova::picker {

// `untitled` when no sibling has exactly that name, else the first "untitled N" (N from 1) none has.
QString proposedFolderName(const QString& untitled, const QStringList& siblingNames);
// "/" and "\" become "-" as a folder name is typed.
QString typedFolderName(const QString& typed);
// Whether Create may be used for the typed name.
bool canCreateFolderNamed(const QString& typed);

// The save-name field: every "\", '"' and "/" becomes "-".
QString typedSaveName(const QString& typed);
// Whether name.extension fits a file name (255 bytes of UTF-8).
bool saveNameFits(const QString& name, const QString& extension);
constexpr const char* kSaveNameTooLong = "The name is too long.";

// The format pop-up for an archive name: whether its third item shows, with which title, and which
// item is selected (0 Zip, 1 Zipx, 2 the third).
struct SaveFormat {
  bool thirdShown = false;
  QString thirdTitle = "LHA";
  int selected = 0;
};
SaveFormat saveFormatForArchiveName(const QString& archiveName);
// saveAsExtension for a chosen item: "zip", "zipx", else the item's title in lower case.
QString extensionForFormatItem(int item, const QString& title);

// The extensions the application opens, lower case, in the open panel's order of types.
const QStringList& canOpenFileTypes();

}  // namespace quova::picker
