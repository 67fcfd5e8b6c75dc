// The part-size rule and the percentage of the progress counters; the threaded counter wraps every
// operation of the plain one in its mutex.
#include "QvLib/QvProgress.h"

#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvProgress";
}  // namespace

// A virtual call in a constructor runs this class's own version. For a QvThreadedProgress no lock
// is taken, which matters because its mutex does not exist yet.
QvProgress::QvProgress(long long totalBytes) { SetTotalBytes(totalBytes); }

// Leaves current_bytes_ alone; a counter reused for a new operation also needs ResetToZero.
void QvProgress::SetTotalBytes(long long t) {
  total_bytes_ = t;
  long long part = 10240;
  // 335,544,319 is the largest total that gives 32,767 parts of 10,240 bytes. A total of
  // 1,000,000,000 doubles twice to 40,960, which makes 24,414 parts.
  if (t > 335544319LL) {
    part *= 2;
    while (part != 0 && t / part > 32767) part *= 2;
    if (part == 0) {
      _qvlib_assert(kUnit, 125);
      part = 1;
    }
  }
  while (t / part <= 15 && part >= 2) part /= 2;
  part_size_ = part;
}

int QvProgress::GetTotalParts() const {
  if (part_size_ == 0) {
    _qvlib_assert(kUnit, 58);
    return 0;
  }
  return static_cast<int>(total_bytes_ / part_size_);
}

int QvProgress::GetCompletedParts() const {
  if (part_size_ == 0) {
    _qvlib_assert(kUnit, 76);
    return 0;
  }
  return static_cast<int>(current_bytes_ / part_size_);
}

int QvProgress::GetPercentComplete() const {
  if (part_size_ == 0) {
    _qvlib_assert(kUnit, 84);
    return 0;
  }
  // Computed from the fields instead of through GetCompletedParts and GetTotalParts: those are
  // virtual, and in the threaded class they would lock the mutex already held.
  int completed = static_cast<int>(current_bytes_ / part_size_);
  int parts = static_cast<int>(total_bytes_ / part_size_);
  if (parts <= 0) return current_bytes_ > 0 ? 100 : 0;
  // With 19 parts of 5,120, 50,000 bytes are 9 whole parts, 47.3 percent, so 47. The 100.0 makes
  // the product a double, which cannot overflow int.
  return static_cast<int>(completed * 100.0 / parts);
}

long long QvProgress::GetTotalBytes() const { return total_bytes_; }
long long QvProgress::GetCurrentBytes() const { return current_bytes_; }
void QvProgress::AddToCurrentBytes(long long bytes) { current_bytes_ += bytes; }
void QvProgress::ResetToZero() { current_bytes_ = 0; }
void QvProgress::SaveState() { saved_bytes_ = current_bytes_; }
// Needs an earlier SaveState, since saved_bytes_ starts at -1. There is one slot, so a second save
// replaces the first.
void QvProgress::RestoreState() { current_bytes_ = saved_bytes_; }
void QvProgress::SetQuietMode(bool quiet) { quiet_ = quiet; }
bool QvProgress::QuietMode() const { return quiet_; }

// The lock lasts until the returned expression has been evaluated. That expression must name
// QvProgress:: explicitly, or the virtual call would come back here and lock a non-recursive mutex
// twice.
#define QV_LOCKED(expr)                          \
  std::lock_guard<std::mutex> lock(mutex_);      \
  return expr

int QvThreadedProgress::GetTotalParts() const { QV_LOCKED(QvProgress::GetTotalParts()); }
int QvThreadedProgress::GetCompletedParts() const { QV_LOCKED(QvProgress::GetCompletedParts()); }
int QvThreadedProgress::GetPercentComplete() const { QV_LOCKED(QvProgress::GetPercentComplete()); }
long long QvThreadedProgress::GetTotalBytes() const { QV_LOCKED(QvProgress::GetTotalBytes()); }
long long QvThreadedProgress::GetCurrentBytes() const { QV_LOCKED(QvProgress::GetCurrentBytes()); }
void QvThreadedProgress::SetTotalBytes(long long t) { QV_LOCKED(QvProgress::SetTotalBytes(t)); }
void QvThreadedProgress::AddToCurrentBytes(long long b) { QV_LOCKED(QvProgress::AddToCurrentBytes(b)); }
void QvThreadedProgress::ResetToZero() { QV_LOCKED(QvProgress::ResetToZero()); }
void QvThreadedProgress::SaveState() { QV_LOCKED(QvProgress::SaveState()); }
// Saving and restoring lock separately, so bytes other threads add between the two are dropped
// from the count.
void QvThreadedProgress::RestoreState() { QV_LOCKED(QvProgress::RestoreState()); }
void QvThreadedProgress::SetQuietMode(bool q) { QV_LOCKED(QvProgress::SetQuietMode(q)); }
bool QvThreadedProgress::QuietMode() const { QV_LOCKED(QvProgress::QuietMode()); }
#undef QV_LOCKED

}  // namespace QvLib
