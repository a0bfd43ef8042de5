// The process heap is the C library's. Zero sizes still give a block, as
// HeapAlloc and HeapReAlloc do.
#include <stdlib.h>

#include "platform/platform.h"

namespace plat {

void* HeapAllocate(size_t size) { return malloc(size != 0 ? size : 1); }

void* HeapResize(void* p, size_t size) { return realloc(p, size != 0 ? size : 1); }

void HeapRelease(void* p) { free(p); }

}  // namespace plat
