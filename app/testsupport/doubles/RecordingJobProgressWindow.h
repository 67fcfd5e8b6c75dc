// A job's progress window that keeps its delegate and the states it was shown, from any thread.
#pragma once

#include <QStringList>
#include <atomic>
#include <mutex>

#include "core/backup/JobProgressWindow.h"

namespace quova {

class RecordingJobProgressWindow : public JobProgressWindow {
 public:
  void setDelegate(JobProgressDelegate* d) override { delegate = d; }
  void showWithState(const QString& state) override { setCurrentState(state); }
  void setCurrentState(const QString& state) override {
    std::lock_guard lock(mutex);
    states << state;
  }
  void setCurrentPercent(int64_t) override {}
  void dismiss() override { dismissed = true; }
  QStringList shownStates() const {
    std::lock_guard lock(mutex);
    return states;
  }
  std::atomic<JobProgressDelegate*> delegate{nullptr};
  std::atomic<bool> dismissed{false};
  mutable std::mutex mutex;
  QStringList states;
};

}  // namespace quova
