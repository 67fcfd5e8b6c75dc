// The scan of a task's folders: lists the files (local folders first, then cloud folders, in task
// order), puts files of one size above zero into size groups and refines them chunk by chunk, depth
// first, one step at a time. A local file is listed once per device and inode and a cloud file once per
// account and entry id; links are neither listed nor followed; names starting with "." and anything
// inside an application bundle are left out. It blocks: the task runs it on the thread pool.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/cloud/CloudFileRecord.h"
#include "core/dff/QXDFFGroupItem.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"

namespace quova {

struct DffScanInput {
  QString taskName;
  QStringList folders;
  QList<CloudFileRecord> cloudFolders;
  bool recurse = false;
  DffRunHost host;  // taken on the main thread when the run starts
};

struct DffScanOutcome {
  QString message;  // non-empty: the run ends with this notice and no results
  QList<DffItemPtr> files;
  QList<DffGroupPtr> groups;
};

class DuplicateScan {
 public:
  static DffScanOutcome run(const DffScanInput& input);
  // Listing only (files, or the message of a cloud folder that cannot be reached).
  static DffScanOutcome list(const DffScanInput& input);
  static QList<DffGroupPtr> groupItemsBySize(const QList<DffItemPtr>& files);
  // Steps the groups to their duplicate groups. It takes the groups over (move them in), so each can be
  // freed once its step is done.
  static QList<DffGroupPtr> classify(QList<DffGroupPtr> groups);
  static bool isContentOfApplication(const QString& path);
  static QString noNetworkText(const QString& task);
  static QString signInText(const QString& account, const QString& task);
};

}  // namespace quova
