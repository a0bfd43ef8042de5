// Overwriting secrets (passwords, keys) before their memory is left or used
// again: the one way every buffer that held one is cleared.
#pragma once

#include "util/types.h"

// Zeroes size bytes at data with stores the compiler may not drop.
void WipeSecret(void* data, size_t size);
