// Dynamic memory from the process heap, not zero-filled. The checked forms
// end the process through the fatal memory error (message 107, exit code 8)
// on failure, so they never return null. A request of 0 bytes yields a
// valid block like any other.
#pragma once

#include "util/types.h"

void* AllocChecked(size_t size);
void* ResizeChecked(void* p, size_t size);  // resize of null allocates
// count elements of elementSize bytes each: a product that does not fit in
// size_t cannot be allocated and is the fatal memory error too, instead of a
// wrapped-around small block.
void* ResizeArrayChecked(void* p, size_t count, size_t elementSize);
void FreeMemory(void* p);                   // null is allowed
