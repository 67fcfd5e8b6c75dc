// The system log of the tests: it keeps the texts written to it.
#pragma once

#include <QStringList>
#include <mutex>

#include "platform/SystemLog.h"

namespace quova {

class RecordingSystemLog final : public SystemLog {
 public:
  void write(const QString& text) override {
    std::lock_guard lock(mutex_);
    lines_ << text;
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  QStringList lines_;
};

}  // namespace quova
