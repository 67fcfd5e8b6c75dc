// The extraction is the document's; this adds the replace questions by bundle, the silent user
// abort, the forgotten password and the removal of empty destination folders.
#include "core/documents/QXExtractOperation.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <QFileInfo>

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

// Runs an extraction through the document and handles what surrounds it. operateOnArchive()
// extracts and sorts the outcome into success, silent abort or error; while it runs, replace
// questions come in through replacePromptForFileName(), which waits for askReplace() on the main
// thread. afterOperateOnArchive() then hands the operation to the finished block. The settings can
// be reached from several threads, so their accessors copy them under fieldsMutex_.
QXExtractOperation::QXExtractOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

EntryList QXExtractOperation::entriesToExtract() const {
  std::lock_guard lock(fieldsMutex_);
  return entries_;
}
void QXExtractOperation::setEntriesToExtract(const EntryList& entries) {
  std::lock_guard lock(fieldsMutex_);
  entries_ = entries;
}
QString QXExtractOperation::destinationPath() const {
  std::lock_guard lock(fieldsMutex_);
  return destination_;
}
void QXExtractOperation::setDestinationPath(const QString& path) {
  std::lock_guard lock(fieldsMutex_);
  destination_ = path;
}
void QXExtractOperation::setFinishedBlock(std::function<void(QXExtractOperation*)> block) {
  std::lock_guard lock(fieldsMutex_);
  finishedBlock_ = std::move(block);
}
QVariant QXExtractOperation::contextInfo() const {
  std::lock_guard lock(fieldsMutex_);
  return contextInfo_;
}
void QXExtractOperation::setContextInfo(const QVariant& info) {
  std::lock_guard lock(fieldsMutex_);
  contextInfo_ = info;
}

QString QXExtractOperation::caption() const { return localizedString("Unzipping"); }

void QXExtractOperation::operateOnArchive(QXZipArchive* archive) {
  setPassword(archive->password());
  // One copy serves the whole run, so the entries marked as decrypted below are the ones that were
  // extracted, even if the list is set again meanwhile.
  const EntryList entries = entriesToExtract();
  const QvErrorRef error = archive->extractFiles(entries, destinationPath());
  setSuccess(!error);
  // Code 8 is the user's abort: success is false, but no error is stored.
  if (error && error->code() != 8) {
    setLastError(error);
    if (error->code() == 5003) archive->setPassword(QString());
  }
  if (!error)
    for (const EntryPtr& e : entries) e->setIsDecrypted(true);
}

void QXExtractOperation::afterOperateOnArchive(QXZipArchive* archive) {
  QXZipOperation::afterOperateOnArchive(archive);
  std::function<void(QXExtractOperation*)> block;
  {
    std::lock_guard lock(fieldsMutex_);
    // The block is taken out under the lock and called after it is released, because it may call
    // accessors such as destinationPath() that lock the same non-recursive mutex.
    block = std::move(finishedBlock_);
    finishedBlock_ = nullptr;
  }
  if (block) block(this);
}

std::optional<int> QXExtractOperation::replacePromptForFileName(const std::string& fileName) {
  const QString name = QString::fromStdString(fileName);
  std::optional<int> answer;
  hopAndWait([&] {
    askReplace(name);
    // Copied while still on the main thread, since response_ belongs to that thread. The
    // references captured here stay valid because the caller waits.
    answer = response_;
  });
  return answer;
}

void QXExtractOperation::askReplace(const QString& fileName) {
  const bool inBundle = pathIsInBundle(fileName);
  QString root;
  if (inBundle) {
    root = bundleRootOfPath(fileName);
    // Only the latest bundle is remembered: files from bundles A, A, B, A ask three times. A
    // missing answer is remembered like any other.
    if (root == lastBundle_) {
      response_ = lastBundleResponse_;
      return;
    }
  }
  const auto d = delegate();
  response_ = d ? d->replacePromptForOperation(this, inBundle ? root : fileName) : std::nullopt;
  if (inBundle) {
    lastBundleResponse_ = response_;
    lastBundle_ = root;
  }
}

void QXExtractOperation::cancel() {
  QXZipOperation::cancel();
  if (removeEmptyDirectories()) removeEmptyDirectory(destinationPath());
}

bool QXExtractOperation::removeEmptyDirectory(const QString& path) {
  // An empty path would make QDir stand for the current directory, so it is refused.
  if (path.isEmpty()) return false;
  const QDir dir(path);
  for (const QFileInfo& item :
       dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (!item.exists()) continue;  // a dangling link
    // isDir() is also true for a link to a folder, so the link test keeps the walk from leaving
    // the tree and removing folders elsewhere.
    if (!item.isDir() || item.isSymLink()) return false;
    // Empty folders met before a file are already gone when this stops: with an empty a and a file
    // in b, a is removed while b and the parent stay.
    if (!removeEmptyDirectory(item.absoluteFilePath())) return false;
  }
  if (!QDir().rmdir(path)) {
    QXLog_(QString("Could not remove directory: %1 because %2")
               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  return true;
}

}  // namespace quova
