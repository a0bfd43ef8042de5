// The update paths behind Crc32Update, reachable one by one so that the tests
// can hold each of them against the byte-wise reference whatever the
// dispatcher picks on the machine at hand. Not for other callers: they use
// Crc32Update.
//
// Precondition of every path: the tables are built (InitCrcTables).
#pragma once

#include "util/types.h"

namespace crc32_paths {

using UpdateFn = uint32_t (*)(uint32_t crc, const void* data, size_t size);

// Eight bytes per step through eight tables, once the pointer is 8-aligned.
uint32_t UpdateSlice8(uint32_t crc, const void* data, size_t size);

// Folding with carry-less multiplication (x86 PCLMULQDQ on SSE2 registers);
// short inputs and the last bytes go through UpdateSlice8. Call it only when
// ClmulUsable() is true. Where the compiler cannot emit it, it is
// UpdateSlice8.
uint32_t UpdateClmul(uint32_t crc, const void* data, size_t size);
// The CPU has PCLMULQDQ and SSE2 and the system preserves the XMM registers.
bool ClmulUsable();

// Inputs shorter than this stay on UpdateSlice8 in Crc32Update: below four
// 16-byte lanes folding has nothing to work on.
constexpr size_t kClmulMinSize = 64;

// The path Crc32Update takes for inputs of kClmulMinSize bytes and more.
UpdateFn SelectedPath();

}  // namespace crc32_paths
