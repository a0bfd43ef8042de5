#include "util/memory.h"

#include "platform/platform.h"
#include "shell/errors.h"

namespace {

// The system heap hands out a block for 0 bytes, while a C library may
// answer null, which must not pass for a failure.
size_t AtLeastOne(size_t size) { return size > 0 ? size : 1; }

}  // namespace

void* AllocChecked(size_t size) {
  void* p = plat::HeapAllocate(AtLeastOne(size));
  if (!p) FatalMemory();
  return p;
}

void* ResizeChecked(void* p, size_t size) {
  if (!p) return AllocChecked(size);
  void* resized = plat::HeapResize(p, AtLeastOne(size));
  if (!resized) FatalMemory();
  return resized;
}

void* ResizeArrayChecked(void* p, size_t count, size_t elementSize) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) FatalMemory();
  return ResizeChecked(p, count * elementSize);
}

void FreeMemory(void* p) {
  if (p) plat::HeapRelease(p);
}
