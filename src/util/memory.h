// Dynamic memory from the process heap, not zero-filled. The checked forms
// never return null: on failure they call the memory failure handler, which
// the reporting layer sets to its fatal memory error (message 107, exit code
// 8); a program without that layer (a decoder's fuzz target) ends with exit
// code 8 and no message. A request of 0 bytes yields a
// valid block like any other.
#pragma once

#include "util/types.h"

// Must not return: it ends the process.
using MemoryFailureHandler = void (*)();
void SetMemoryFailureHandler(MemoryFailureHandler handler);

void* AllocChecked(size_t size);
void* ResizeChecked(void* p, size_t size);  // resize of null allocates
// count elements of elementSize bytes each: a product that does not fit in
// size_t cannot be allocated and is the fatal memory error too, instead of a
// wrapped-around small block.
void* ResizeArrayChecked(void* p, size_t count, size_t elementSize);
void FreeMemory(void* p);                   // null is allowed
