// Progress counters: an operation sets the number of bytes it will move, the pipeline's progress nodes
// add the bytes they pass (and may take them back), and the archive reads a whole-number percentage.
// Progress is counted in parts whose size is chosen with the total (10,240 bytes, doubled for large
// totals so there are at most 32,767 parts, halved for small ones so there are at least 16), which
// keeps the percentage cheap and steady. QvThreadedProgress does the same under a mutex, readers
// included, so a percentage always comes from one consistent pair of counts.
#pragma once

#include <cstdint>
#include <mutex>

namespace QvLib {

class QvProgress {
 public:
  QvProgress() = default;
  explicit QvProgress(long long totalBytes);
  virtual ~QvProgress() = default;

  virtual int GetTotalParts() const;
  virtual int GetCompletedParts() const;
  // completed parts * 100 / total parts, truncated, not clamped (more than 100 past the total). With
  // no parts at all (a total of 0) the answer is 0, or 100 once any byte was counted.
  virtual int GetPercentComplete() const;
  virtual long long GetTotalBytes() const;
  virtual long long GetCurrentBytes() const;
  virtual void SetTotalBytes(long long totalBytes);
  virtual void AddToCurrentBytes(long long bytes);
  virtual void ResetToZero();
  virtual void SaveState();
  virtual void RestoreState();
  virtual void SetQuietMode(bool quiet);
  virtual bool QuietMode() const;

  long long GetPartSize() const { return part_size_; }

 protected:
  long long part_size_ = 10240;
  long long total_bytes_ = 0;
  long long current_bytes_ = 0;
  bool quiet_ = false;
  long long saved_bytes_ = -1;
};

class QvThreadedProgress : public QvProgress {
 public:
  QvThreadedProgress() = default;
  explicit QvThreadedProgress(long long totalBytes) : QvProgress(totalBytes) {}

  int GetTotalParts() const override;
  int GetCompletedParts() const override;
  int GetPercentComplete() const override;
  long long GetTotalBytes() const override;
  long long GetCurrentBytes() const override;
  void SetTotalBytes(long long totalBytes) override;
  void AddToCurrentBytes(long long bytes) override;
  void ResetToZero() override;
  void SaveState() override;
  void RestoreState() override;
  void SetQuietMode(bool quiet) override;
  bool QuietMode() const override;

 private:
  mutable std::mutex mutex_;
};

}  // namespace QvLib
