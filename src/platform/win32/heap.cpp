// All dynamic memory comes from the process heap.
#include "platform/win32/support.h"

namespace plat {

void* HeapAllocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void* HeapResize(void* p, size_t size) {
  // HeapReAlloc refuses a null block; a resize of nothing is an allocation.
  if (p == nullptr) return HeapAllocate(size);
  return HeapReAlloc(GetProcessHeap(), 0, p, size);
}

void HeapRelease(void* p) {
  if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
}

}  // namespace plat
