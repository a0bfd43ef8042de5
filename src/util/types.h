// Basic types shared by every part of the code.
#pragma once

#include <cstddef>
#include <cstdint>

// UTF-16 code unit. Names travel as UTF-16 on every system, as the archive and
// the wide Windows calls store them.
using wchar16 = char16_t;

// Paths and names: 1023 characters plus the terminator.
constexpr int kMaxPath = 1024;

// Script lines and values.
constexpr int kMaxScriptLine = 4096;

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
  return N;
}
