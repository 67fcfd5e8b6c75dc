// The shared idle encoders; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoderPool.h"

#include "QvLib/QvUsableCpus.h"

namespace QvPipeLib {

QvDeflateEncoderPool& QvDeflateEncoderPool::Instance() {
  // Built on the first call, from whichever thread makes it; with 8 usable cores it keeps up to 16
  // idle encoders.
  static QvDeflateEncoderPool pool(2 * size_t{QvLib::QvUsableCpus()});
  return pool;
}

QvDeflateEncoderPool::QvDeflateEncoderPool(size_t keepIdle) : keep_(keepIdle) {}

std::unique_ptr<QvDeflateEncoder> QvDeflateEncoderPool::Take(int level, DeflateType type) {
  std::unique_ptr<QvDeflateEncoder> e;
  {
    std::lock_guard<std::mutex> l(lock_);
    if (!idle_.empty()) {
      // The encoder given back last goes out first, as its pages are the likeliest to be still
      // warm.
      e = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!e) e = std::make_unique<QvDeflateEncoder>();
  // Runs for reused encoders too, which may still carry the previous borrower's level and type.
  e->Configure(level, type);
  return e;
}

void QvDeflateEncoderPool::Give(std::unique_ptr<QvDeflateEncoder> encoder) {
  if (!encoder) return;
  std::unique_lock<std::mutex> l(lock_);
  // When the pool is full, the parameter keeps ownership and destroys the encoder as the call
  // ends.
  if (idle_.size() < keep_) {
    idle_.push_back(std::move(encoder));
    return;
  }
  l.unlock();  // freed outside the lock
}

size_t QvDeflateEncoderPool::Idle() {
  std::lock_guard<std::mutex> l(lock_);
  return idle_.size();
}

}  // namespace QvPipeLib
