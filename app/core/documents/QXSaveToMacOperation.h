// Copies the archive file to a place the user chose. The copy is written to a new file beside the
// target (created exclusively) and renamed over it once complete, so a failed copy never loses the
// file that was there; the archive itself as the target (same device and inode) is refused.
#pragma once

#include "core/documents/QXZipOperation.h"

namespace quova {

class QXSaveToMacOperation : public QXZipOperation {
 public:
  explicit QXSaveToMacOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  void setTheNewPath(const QString& path) { newPath_ = path; }
  QString theNewPath() const { return newPath_; }
  void setOnCompleteBlock(std::function<void()> block) { onComplete_ = std::move(block); }
  // Code of a refused write (no permission), and of the archive given as its own target.
  static constexpr int kNoPermissionCode = 513;
  static constexpr int kSameFileCode = 516;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;

 private:
  QString newPath_;
  std::function<void()> onComplete_;
};

}  // namespace quova
