// Tests the archive's members and gathers the engine's test output for the results window: listing
// lines and ordinary messages, the summary messages, the rendered result text and a one-line tip when
// warnings or errors were issued. The finished block reads them; they are emptied after it.
#pragma once

#include "core/documents/QXZipOperation.h"

namespace quova {

class QXTestOperation : public QXZipOperation {
 public:
  explicit QXTestOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  int testOption() const { return option_.load(); }
  void setTestOption(int option) { option_.store(option); }
  void setFinishedBlock(std::function<void(QXTestOperation*)> block);
  QStringList testMsgArray() const;
  QStringList testSummaryArray() const;
  QStringList testErrorArray() const;
  QString tipString() const;
  QString caption() const override;

  void statusText(QvArchive& archive, const std::string& text, int option) override;
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;

 private:
  std::atomic<int> option_{0};
  mutable std::mutex mutex_;
  std::function<void(QXTestOperation*)> finished_;
  QStringList messages_, summary_, errors_;
  QString tip_;
  int64_t msgLvl_ = 0;
};

}  // namespace quova
