// The mark a scripted extraction leaves under its archive's path, which delete-file reads. A run that
// extracted every member marks the file it read by its device, inode, size and modification time; a
// failed run marks NO. delete-file removes only that same regular file (never a folder, a link or a
// file put in its place since), and a mark is cleared once delete-file has used it.
#pragma once

#include <QString>

namespace quova {

class ExtractionMark {
 public:
  // Marks the archive at the path: the file as it is now after a success, NO after a failure.
  static void record(const QString& archivePath, bool success);
  // Whether the last scripted extraction of the path succeeded (what the mark says, not the file).
  static bool succeeded(const QString& archivePath);
  // The delete-file command: removes the file when a successful extraction marked this same regular
  // file, and clears that mark. False, with the reason, when the removal itself failed.
  static bool deleteMarkedFile(const QString& path, QString* why);
};

}  // namespace quova
