// The allocator every liblzma call of the engine receives.
//
// liblzma takes an lzma_allocator in each call that allocates. Ours is malloc and free with two rules:
// a request of 0 bytes (or one whose size overflows) gets null, and a failed allocation reports
// through the out-of-memory hook and then answers null, so that liblzma returns LZMA_MEM_ERROR and the
// coder turns that into the pipe's memory failure. Nothing is ever thrown through the C library.
#pragma once

#include <lzma.h>

#include <cstddef>

namespace QvPipeLib {

void* QvLzma_Alloc(void* opaque, size_t nmemb, size_t size);
void QvLzma_Free(void* opaque, void* address);

// The one allocator object; pass &QvLzmaAlloc.
extern const lzma_allocator QvLzmaAlloc;

}  // namespace QvPipeLib
