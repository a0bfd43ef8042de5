// CRC-32, reflected, polynomial 0xEDB88320.
//
// The update works on the raw register: callers start with kCrcInit and
// complement the result; no final complement is applied here, so updates
// chain across any split of the data. Every path (byte-wise, slicing by 8,
// carry-less multiply where the CPU has it) gives the same result.
#pragma once

#include "util/types.h"

constexpr uint32_t kCrcInit = 0xFFFFFFFFu;

// Builds the tables and picks the fastest path the machine offers; called by
// the first update and when an archive operation starts. Cheap after the
// first call.
void InitCrcTables();
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);
// Complete CRC-32 of one buffer (initial all ones, final complement).
uint32_t Crc32(const void* data, size_t size);

// The plain byte-by-byte table method; the reference for the fast paths.
uint32_t Crc32UpdateBytewise(uint32_t crc, const void* data, size_t size);
