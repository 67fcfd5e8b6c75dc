// A transfer under way (an upload or a download). cancelRequests stops it; the transfer's completion then
// reports kCSErrorCancelled, unless it had already answered. Safe to call from any thread, any number of
// times.
#pragma once

namespace Stratoline {

class CloudRequest {
 public:
  virtual ~CloudRequest() = default;
  virtual void cancelRequests() = 0;
};

}  // namespace Stratoline
