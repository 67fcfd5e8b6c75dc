// An operation that keeps its document busy while its flag is up (a test lowers it).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/documents/QXZipOperation.h"

namespace qvwin {

class HoldOperation : public quova::QXZipOperation {
 public:
  HoldOperation(quova::QXZipArchive* archive, std::shared_ptr<std::atomic<bool>> hold)
      : QXZipOperation(archive), hold_(std::move(hold)) {}

 protected:
  void operateOnArchive(quova::QXZipArchive*) override {
    while (hold_->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  std::shared_ptr<std::atomic<bool>> hold_;
};

}  // namespace qvwin
