// The root of an archive's entry tree: the archive itself (path ""), the holder of the flat file list
// and of the tree's notifier. It finds entries by path and makes the missing folders above a member.
// Both lookups read the per-folder path indexes only; a folder they create is added on the main thread
// (synchronously) before they go on.
#pragma once

#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/QXZipFolder.h"

namespace quova {

class QXZipArchive;

class QXZipRootFolder final : public QXZipFolder {
 public:
  explicit QXZipRootFolder(QXZipArchive* archive);
  ~QXZipRootFolder() override;

  QXZipArchive* archive() const { return archive_; }
  EntryTreeNotifier* treeNotifier() const { return notifier_.get(); }
  QString filename() const override;
  QString fileTypeIconName() const override;

  // The folder that must hold the member at path, made with any missing folders above it. A "."
  // component ("./x", a tar's usual names) is no folder: what follows it lives in the folder before it.
  QXZipFolder* parentEntryByCreatingIntermediateFoldersForPath(const QString& path);
  // A folder by its path with "/", a file by its exact path, the root for "/" (and for a path of "."
  // components alone, "./"), nothing for "".
  QXZipEntry* entryForPath(const QString& path) const;
  // Whether the path names nothing but the folder it is in ("./", "././").
  static bool isCurrentFolderPath(const QString& path);

 private:
  QXZipArchive* archive_;
  std::unique_ptr<EntryTreeNotifier> notifier_;
};

}  // namespace quova
