// The engine's allocation pair: QvMalloc never answers null (exhausted memory calls the out-of-memory
// hook and throws std::bad_alloc); QvFree releases what it gave.
#pragma once

namespace QvLib {

void* QvMalloc(unsigned long n);
void QvFree(void* p);

}  // namespace QvLib
