// The file a conversion writes its new archive into: a hidden place beside the target, created
// exclusively and holding an empty archive of the format, so that an unwritable folder fails before
// any work. Once the new archive is complete it is renamed over the target; until then a file in the
// way is untouched, and a discarded (or forgotten) pending file is removed. A target that is a link
// (an archive opened through one) has the file it leads to replaced, and stays the link it was.
// QtCore only.
#pragma once

#include <QString>

#include "qvengine/QvErrorDescription.h"

namespace quova {

class PendingArchiveFile {
 public:
  PendingArchiveFile() = default;
  ~PendingArchiveFile() { discard(); }
  PendingArchiveFile(const PendingArchiveFile&) = delete;
  PendingArchiveFile& operator=(const PendingArchiveFile&) = delete;

  // Makes the pending file for target; kind is the engine's type ("zip", "zipx", "lha"). 0 or errno.
  int create(const QString& target, const QString& kind);
  QString path() const { return path_; }
  QString target() const { return target_; }
  // Renames the pending file over the target, or over the file a link there leads to (keeping that
  // file's mode when one was there). 0 or errno.
  int commit();
  void discard();

  // The error a failed write of target shows: the no-permission text for EACCES and EPERM, the
  // disk-full text for ENOSPC and EDQUOT, else the system's text.
  static QvErrorRef writeError(int error, const QString& target);
  static QvErrorRef diskFullError(const QString& target);
  // Whether an engine error or message id means the disk is full (code 24, messages 431, 433, 434, 518).
  static bool isDiskFullCode(int64_t code);
  static bool isDiskFullMessage(int64_t messageId);
  // Whether the file system of target's folder has less room left than bytes (a write that failed
  // there ran out of space).
  static bool lacksSpaceFor(const QString& target, qint64 bytes);
  static constexpr int kNoPermissionCode = 513;
  static constexpr int kDiskFullCode = 24;

 private:
  QString folder_, path_, target_;
  QString replaced_;  // the file the commit replaces: the target, or the file its links lead to
};

}  // namespace quova
