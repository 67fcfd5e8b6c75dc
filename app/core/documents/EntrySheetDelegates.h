// What the rename, move and add-folder sheets tell the one that began them (the archive window's view
// controller). Each sheet reports both of its endings; the return code is 1 after OK, 0 after Cancel.
#pragma once

#include <QString>
#include <QStringList>

#include "core/documents/QXZipEntry.h"

namespace quova {

class QXZipFolder;

class RenameSheetDelegate {
 public:
  virtual ~RenameSheetDelegate() = default;
  // The target path (the typed name in place of the entry's, without its extension; the typed name
  // alone for the archive itself, whose entry is null).
  virtual void renameSheetEnded(const QString& targetPath, int returnCode, const EntryPtr& entry) = 0;
  // The burn form: the name the new archive is burned under.
  virtual void renameToBurnSheetEnded(const QString& name, int returnCode) { (void)name, (void)returnCode; }
};

class MoveSheetDelegate {
 public:
  virtual ~MoveSheetDelegate() = default;
  // One new path per entry, in the same order.
  virtual void moveSheetEnded(const QStringList& newPaths, int returnCode, const EntryList& entries) = 0;
};

class AddFolderSheetDelegate {
 public:
  virtual ~AddFolderSheetDelegate() = default;
  virtual bool isNewFolderNameValid(const QString& name, const QXZipFolder* parent, QString* reason) = 0;
  virtual void addFolderSheetDismissed(QXZipFolder* parent, const QString& name, int returnCode) = 0;
};

}  // namespace quova
