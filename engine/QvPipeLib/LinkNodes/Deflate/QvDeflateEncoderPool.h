// QvDeflateEncoderPool: the process's idle Deflate encoders, lent to whichever coder runs next.
//
// An encoder owns about 9 MiB of buffers, tables and trees, and the first use of each page costs a
// fault. Held by every Deflate node, they grew with the members in flight of an add (most of which
// only wait for their turn to be written); lent per run, there are only as many as coders run at
// once, and a warm one serves the next member. The pool keeps at most twice the usable cores idle and
// frees the rest. Take answers an encoder configured for the level and type; Give takes it back.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"

namespace QvPipeLib {

class QvDeflateEncoderPool {
 public:
  static QvDeflateEncoderPool& Instance();
  explicit QvDeflateEncoderPool(size_t keepIdle);

  std::unique_ptr<QvDeflateEncoder> Take(int level, DeflateType type);
  void Give(std::unique_ptr<QvDeflateEncoder> encoder);
  size_t Idle();

  // An encoder on loan, given back when the lease ends.
  class Lease {
   public:
    Lease() = default;
    Lease(QvDeflateEncoderPool& pool, int level, DeflateType type) : pool_(&pool), enc_(pool.Take(level, type)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&& other) noexcept {
      Return();
      pool_ = other.pool_;
      enc_ = std::move(other.enc_);
      return *this;
    }
    ~Lease() { Return(); }
    QvDeflateEncoder* operator->() const { return enc_.get(); }
    QvDeflateEncoder& operator*() const { return *enc_; }
    explicit operator bool() const { return enc_ != nullptr; }

   private:
    void Return() {
      if (enc_ && pool_) pool_->Give(std::move(enc_));
    }
    QvDeflateEncoderPool* pool_ = nullptr;
    std::unique_ptr<QvDeflateEncoder> enc_;
  };

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<QvDeflateEncoder>> idle_;
  size_t keep_;
};

}  // namespace QvPipeLib
