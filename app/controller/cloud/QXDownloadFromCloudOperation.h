// Downloads the chosen cloud files into a folder, one operation on the document controller's serial
// download queue. Each file is written under a safe form of its name; the operation fails when any
// download fails or it is cancelled. The service counts as busy while it runs. The block given with
// setOnAllTaskCompleted runs on the operation's thread once its work has ended, whatever the outcome.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/Operation.h"
#include "controller/cloud/QXPickerItem.h"

namespace quova {

class QXDownloadFromCloudOperation : public Operation {
 public:
  QXDownloadFromCloudOperation(QList<QXPickerItem> sourceItems, QString targetFolder);

  void setContextInfo(const QVariantMap& info) { contextInfo_ = info; }
  QVariantMap contextInfo() const { return contextInfo_; }
  void setUsingCloudServiceName(const QString& name) { serviceName_ = name; }
  QString usingCloudServiceName() const { return serviceName_; }
  void setOnAllTaskCompleted(std::function<void()> block) { onCompleted_ = std::move(block); }
  bool success() const { return success_.load(); }
  QList<QXPickerItem> sourceItems() const { return items_; }
  QString targetFolder() const { return target_; }
  // The names of clouds with a download under way (busy services refuse to sign out).
  static QStringList busyCloudServiceNames();

 protected:
  void main() override;

 private:
  QList<QXPickerItem> items_;
  QString target_;
  QVariantMap contextInfo_;
  QString serviceName_;
  std::function<void()> onCompleted_;
  std::atomic<bool> success_{false};
};

}  // namespace quova
