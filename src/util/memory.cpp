#include "util/memory.h"

#include "platform/platform.h"

namespace {

// The system heap hands out a block for 0 bytes, while a C library may
// answer null, which must not pass for a failure.
size_t AtLeastOne(size_t size) { return size > 0 ? size : 1; }

// The process's exit code for memory exhaustion.
constexpr uint32_t kOutOfMemoryExit = 8;

MemoryFailureHandler g_memoryFailure = nullptr;

[[noreturn]] void EndForLackOfMemory() {
  if (g_memoryFailure != nullptr) g_memoryFailure();
  plat::EndProcess(kOutOfMemoryExit);
}

}  // namespace

void SetMemoryFailureHandler(MemoryFailureHandler handler) { g_memoryFailure = handler; }

void* AllocChecked(size_t size) {
  void* p = plat::HeapAllocate(AtLeastOne(size));
  if (!p) EndForLackOfMemory();
  return p;
}

void* ResizeChecked(void* p, size_t size) {
  if (!p) return AllocChecked(size);
  void* resized = plat::HeapResize(p, AtLeastOne(size));
  if (!resized) EndForLackOfMemory();
  return resized;
}

void* ResizeArrayChecked(void* p, size_t count, size_t elementSize) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) EndForLackOfMemory();
  return ResizeChecked(p, count * elementSize);
}

void FreeMemory(void* p) {
  if (p) plat::HeapRelease(p);
}
