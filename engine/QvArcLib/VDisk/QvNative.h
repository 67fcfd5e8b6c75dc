// A plain folder of the host as a file system, so that a folder opened as a disk image lists and reads
// its tree like a volume's.
//
// Each folder is searched with QvFindFile, which describes entries with lstat: a link is reported as a
// link (never as the folder or file it points to), so a walk never descends into one and a reader never
// reads through one. Entries carry the host path and the path relative to the opened folder.
#pragma once

#include <memory>
#include <string>

#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFindFile.h"

namespace VDiskLib {

class QvNative : public QvFileSystem {
 public:
  explicit QvNative(const std::string& root);
  std::unique_ptr<QvVFileFolder> GetRootFolder() override;
  std::unique_ptr<QvVFileFolder> GetFileFolder(const QvLib::FidString& relative) override;
  std::unique_ptr<QvVFileIO> GetFileIO(const QvVFileInfo& entry) override;

 private:
  std::string root_;
};

class QvNativeFolder : public QvVFileFolder {
 public:
  // path: the host folder; relative: its path below the root ("" for the root itself).
  QvNativeFolder(std::string path, std::string relative);
  bool GetNext(QvVFileInfo& entry) override;
  void ResetToBeginning() override;

 private:
  std::string path_;
  std::string relative_;
  QvLib::FidString spec_;
  QvLib::QvFindFile find_;
};

class QvNativeFileIO : public QvVFileIO {
 public:
  explicit QvNativeFileIO(std::string path) : path_(std::move(path)) {}
  QvLib::FidString QueryFilename() const override { return QvLib::FidString(path_.c_str()); }
  // Fails for anything but a regular file (a link is not read through).
  bool Open() override;
  bool Close() override { return file_.Close(); }
  int64_t Read(void* buffer, uint32_t length) override;

 private:
  std::string path_;
  QvLib::QvFileIO file_;
};

// Whether the host path is a folder (a final link not followed).
bool QvNativeIsFolder(const std::string& path);

}  // namespace VDiskLib
