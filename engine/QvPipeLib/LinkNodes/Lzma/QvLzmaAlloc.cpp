// malloc/free for liblzma; see QvLzmaAlloc.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaAlloc.h"

#include <cstdlib>

#include "QvLib/QvHooks.h"

namespace QvPipeLib {

// Backs liblzma's memory requests with malloc and free, published as one constant table. The
// table's opaque pointer is null and both functions ignore it, so coders share no state here.
void* QvLzma_Alloc(void* /*opaque*/, size_t nmemb, size_t size) {
  if (nmemb == 0 || size == 0) return nullptr;
  // The zero test above keeps this division valid, and dividing before multiplying means a wrapped
  // product can't yield a block that is too short.
  if (size > static_cast<size_t>(-1) / nmemb) return nullptr;
  void* p = std::malloc(nmemb * size);
  if (p == nullptr) _qvlib_malloc_failure();
  return p;
}

void QvLzma_Free(void* /*opaque*/, void* address) {
  if (address != nullptr) std::free(address);
}

const lzma_allocator QvLzmaAlloc = {QvLzma_Alloc, QvLzma_Free, nullptr};

}  // namespace QvPipeLib
