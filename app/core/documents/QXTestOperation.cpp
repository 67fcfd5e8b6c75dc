// Summary messages (512, and 509/510 which also set the tip) are kept apart from the other messages,
// which also go through the base class's message handling.
#include "core/documents/QXTestOperation.h"

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

void QXTestOperation::setFinishedBlock(std::function<void(QXTestOperation*)> block) {
  std::lock_guard lock(mutex_);
  finished_ = std::move(block);
}
QStringList QXTestOperation::testMsgArray() const {
  std::lock_guard lock(mutex_);
  return messages_;
}
QStringList QXTestOperation::testSummaryArray() const {
  std::lock_guard lock(mutex_);
  return summary_;
}
QStringList QXTestOperation::testErrorArray() const {
  std::lock_guard lock(mutex_);
  return errors_;
}
QString QXTestOperation::tipString() const {
  std::lock_guard lock(mutex_);
  return tip_;
}
QString QXTestOperation::caption() const { return localizedString("Testing"); }

void QXTestOperation::statusText(QvArchive&, const std::string& text, int option) {
  if (option != 1) return;
  std::lock_guard lock(mutex_);
  messages_ << QString::fromStdString(text);
}

std::optional<bool> QXTestOperation::responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                                        int64_t messageId) {
  const QString t = QString::fromStdString(text);
  {
    std::lock_guard lock(mutex_);
    if (messageId == 512) {
      summary_ << t;
      return true;
    }
    if (messageId == 509 || messageId == 510) {
      summary_ << t;
      if (level == 10) tip_ = "Warnings were issued - see below for details";
      else if (level > 10) tip_ = "Errors were detected - see below for details";
    } else {
      msgLvl_ = level;
      messages_ << t;
    }
  }
  return QXZipOperation::responseForMessage(archive, text, level, messageId);
}

void QXTestOperation::operateOnArchive(QXZipArchive* archive) {
  const QvErrorRef error = archive->testFiles(testOption());
  setLastError(error);
  setSuccess(!error);
  int64_t level;
  {
    std::lock_guard lock(mutex_);
    level = msgLvl_;
  }
  const QString text = archive->getArcLibErrorString(error ? *error : QvErrorDescription(0, std::nullopt), level);
  std::lock_guard lock(mutex_);
  errors_ << text;
}

void QXTestOperation::afterOperateOnArchive(QXZipArchive* archive) {
  QXZipOperation::afterOperateOnArchive(archive);
  std::function<void(QXTestOperation*)> block;
  {
    std::lock_guard lock(mutex_);
    block = std::move(finished_);
    finished_ = nullptr;
  }
  if (block) block(this);
  std::lock_guard lock(mutex_);
  messages_.clear();
  summary_.clear();
  errors_.clear();
}

}  // namespace quova
