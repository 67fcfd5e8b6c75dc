// Extracts chosen entries of a document (none chosen: all of them) into a folder. Existing files are
// asked about through the delegate, once per bundle: every file of one application or document
// package is answered by the answer given for its root. A user abort ends silently; code 5003 makes
// the document forget its password. Cancelling can remove the destination when only empty folders
// are left in it. The finished block runs once, on the operation's thread, after the finish message
// has been queued.
#pragma once

#include <QVariant>

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXExtractOperation : public QXZipOperation {
 public:
  explicit QXExtractOperation(QXZipArchive* archive);

  EntryList entriesToExtract() const;
  void setEntriesToExtract(const EntryList& entries);
  QString destinationPath() const;
  void setDestinationPath(const QString& path);
  bool showInFinder() const { return showInFinder_.load(); }
  void setShowInFinder(bool show) { showInFinder_.store(show); }
  bool removeEmptyDirectories() const { return removeEmpty_.load(); }
  void setRemoveEmptyDirectories(bool remove) { removeEmpty_.store(remove); }
  void setFinishedBlock(std::function<void(QXExtractOperation*)> block);
  QVariant contextInfo() const;
  void setContextInfo(const QVariant& info);
  QString caption() const override;

  void cancel() override;
  // Depth first: false as soon as a file is found; removes the folder once all below it are gone.
  static bool removeEmptyDirectory(const QString& path);

  std::optional<int> replacePromptForFileName(const std::string& fileName) override;
  // Main thread: the per-bundle replace question.
  void askReplace(const QString& fileName);

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;

 private:
  mutable std::mutex fieldsMutex_;
  EntryList entries_;
  QString destination_;
  QVariant contextInfo_;
  std::function<void(QXExtractOperation*)> finishedBlock_;
  std::atomic<bool> showInFinder_{false};
  std::atomic<bool> removeEmpty_{false};
  // Main thread only.
  QString lastBundle_;
  std::optional<int> lastBundleResponse_;
  std::optional<int> response_;
};

}  // namespace quova
