// The files a job makes for itself: its archive (under every name its appended date or time gives,
// in its folder or in any of its dated sub-folders), the runner's work folders beside the archive
// (".NAME.qvjob.XXXXXX") and its log. A run never takes them in as sources, or a job whose destination
// lies inside its source would store its own earlier archive at each run. Folders are known by device
// and inode, names by the pattern the job's options give.
#pragma once

#include <sys/stat.h>

#include <QList>
#include <QRegularExpression>
#include <QString>

#include "core/backup/BackupJobSettings.h"

namespace quova {

class JobOwnFiles {
 public:
  JobOwnFiles() = default;
  // `zipPath` is the composed archive path.
  JobOwnFiles(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath);

  // Why the item `name` of the folder is the job's own ("" when it is not).
  QString why(const struct stat& folder, const QString& name) const;
  // The same for a path (its folder is looked up).
  QString whyPath(const QString& path) const;

 private:
  struct Place {
    dev_t device;
    ino_t inode;
    QRegularExpression name;
    QString what;
  };
  void addFolder(const QString& folder, const QRegularExpression& name, const QString& what);

  QList<Place> places_;
};

}  // namespace quova
