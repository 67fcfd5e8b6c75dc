// The window's arithmetic: whole bytes, whole seconds, truncating divisions.
#include "ui/download/DownloadFigures.h"

#include <QLocale>
#include <cmath>

namespace quova {

// Turns progress fractions and times into the texts the window shows. startFile sets the current
// file's size and clears the record of the last figures; progress then compares a report with that
// record and replaces it when it gives new figures. The service name and the total stay as the
// constructor got them.
DownloadFigures::DownloadFigures(QString serviceName, int64_t totalBytes)
    : serviceName_(std::move(serviceName)), total_(totalBytes) {}

QString DownloadFigures::formattedFileSize(int64_t bytes) {
  if (bytes == 0) return "Zero KB";
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString DownloadFigures::initialTitle() const { return QString("Downloading files from %1 (0%)").arg(serviceName_); }

QString DownloadFigures::initialRemaining() const {
  return QString("0 bytes of %1 remaining").arg(formattedFileSize(total_));
}

QString DownloadFigures::timeText(uint64_t t) {
  if (t >= 3600) return QString("Time remaining: %1 hours").arg(t / 3600);
  if (t >= 60) return QString("Time remaining: %1 minutes").arg(t / 60);
  return QString("Time remaining: %1 seconds").arg(t);
}

void DownloadFigures::startFile(int64_t size) {
  size_ = size;
  // Zero stands for no record yet, so the file's first report between 0 and 1 passes the
  // one-second limit.
  lastRecord_ = 0;
  finished_ = 0;
}

DownloadFigures::Texts DownloadFigures::progress(double p, double now) {
  Texts t;
  t.bar = p;
  t.title = QString("Downloading files from %1 (%2%)").arg(serviceName_).arg(p * 100, 0, 'f', 0);
  if (!(p > 0 && p < 1)) return t;
  if (now - lastRecord_ <= 1.0 && lastRecord_ != 0) return t;
  const auto done = static_cast<int64_t>(static_cast<double>(size_) * p);
  const auto speed = static_cast<int64_t>(static_cast<double>(done - finished_) / (now - lastRecord_));
  t.speed = QString("%1/second").arg(formattedFileSize(speed));
  // A speed that truncates to 0 leaves the time unset, which also keeps this from dividing by
  // zero.
  if (speed > 0) t.time = timeText(static_cast<uint64_t>((size_ - done) / speed));
  lastRecord_ = now;
  finished_ = done;
  t.remaining = QString("%1 of %2 remaining").arg(formattedFileSize(size_ - finished_), formattedFileSize(total_));
  return t;
}

}  // namespace quova
