// The desktop notifications of the tests: they keep what was posted and withdrawn, and let a test
// invoke an action.
#pragma once

#include <QList>
#include <QStringList>
#include <mutex>

#include "platform/DesktopNotifications.h"

namespace quova {

class RecordingDesktopNotifications final : public DesktopNotifications {
  Q_OBJECT

 public:
  bool post(const DesktopNotification& n) override {
    std::lock_guard lock(mutex_);
    posted_ << n;
    return true;
  }
  void withdraw(const QString& identifier) override {
    std::lock_guard lock(mutex_);
    withdrawn_ << identifier;
  }
  QList<DesktopNotification> posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  QStringList withdrawn() const {
    std::lock_guard lock(mutex_);
    return withdrawn_;
  }
  void invoke(const QString& identifier, const QString& action) { emit actionInvoked(identifier, action); }

 private:
  mutable std::mutex mutex_;
  QList<DesktopNotification> posted_;
  QStringList withdrawn_;
};

}  // namespace quova
