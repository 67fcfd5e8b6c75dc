// The delegate protocol of archive operations. Every method has a default that does nothing (or gives
// no answer), so a delegate implements only what it needs. Progress and completion arrive on the main
// thread; the prompts on the operation's thread; archivingOperationCancelled on the cancelling thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace quova {

class QXZipOperation;
class QXZipArchive;

class QXZipOperationDelegate {
 public:
  virtual ~QXZipOperationDelegate() = default;
  virtual void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t /*count*/) {}
  virtual void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t /*remaining*/, int64_t /*progress*/) {}
  virtual void archivingOperationHasCompletedCount(QXZipOperation*, int64_t /*completed*/, int64_t /*total*/,
                                                   int64_t /*progress*/) {}
  virtual void archivingOperationFinished(QXZipOperation*) {}
  virtual void archivingOperationCancelled(QXZipOperation*) {}
  virtual void showRenameSheetForArchive(QXZipArchive*, const QString& /*file*/) {}
  virtual void showMoveSheetForArchive(QXZipArchive*, const QStringList& /*files*/) {}
  virtual std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& /*fileName*/) {
    return std::nullopt;
  }
  virtual std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& /*caption*/,
                                                       const QString& /*message*/, const QString& /*title*/,
                                                       bool /*multipleFileMode*/) {
    return std::nullopt;
  }
  virtual std::optional<int> overwritePromptForOperation(QXZipOperation*, const QString&, const QString&,
                                                         const QString&) {
    return std::nullopt;
  }
  virtual std::optional<int> retryPromptForOperation(QXZipOperation*, const QString&, const QString&,
                                                     const QString&) {
    return std::nullopt;
  }
  virtual void correctPassword(const QString& /*password*/, const QString& /*file*/) {}
};

}  // namespace quova
