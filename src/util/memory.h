// Dynamic memory from the process heap. The checked forms end the process
// through the fatal memory error (message 107, exit code 8) on failure.
#pragma once

#include "util/types.h"

void* AllocChecked(size_t size);
void* ResizeChecked(void* p, size_t size);  // resize of null allocates
void FreeMemory(void* p);                   // null is allowed
