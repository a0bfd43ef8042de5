// Whether the system is NT-class, asked once.
#pragma once

#include "util/types.h"

// The major Windows version on NT-class systems, 0 on the 95/98/ME family.
// Nonzero selects the wide file calls, NTFS data and the delete guard.
uint32_t NtMajorVersion();
