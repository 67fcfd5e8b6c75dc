// The figures of the cloud file download window: the title with the current file's percentage, and at
// most about once a second the speed, the time left and the bytes left. Each file starts its figures
// afresh, so a second file's first speed is never measured against the first file's bytes.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quova {

class DownloadFigures {
 public:
  DownloadFigures(QString serviceName, int64_t totalBytes);

  struct Texts {
    QString title;
    double bar = 0;
    std::optional<QString> speed, time, remaining;
  };

  // The texts the window shows before any progress.
  QString initialTitle() const;
  static QString initialTime() { return "Time remaining: Calculating..."; }
  QString initialSpeed() const { return "0 bytes/second"; }
  QString initialRemaining() const;

  // A new file of the given size starts.
  void startFile(int64_t size);
  // A progress report of the current file (fraction 0 to 1) at `now` (seconds since 1970).
  Texts progress(double fraction, double now);

  // Byte counts as the window shows them (SI units).
  static QString formattedFileSize(int64_t bytes);
  // The time line for t seconds left.
  static QString timeText(uint64_t seconds);

 private:
  QString serviceName_;
  int64_t total_;
  int64_t size_ = 0;
  double lastRecord_ = 0;
  int64_t finished_ = 0;
};

}  // namespace quova
