// UTF-8 and UTF-16 conversions of the tool: for names (their UTF-8 form and
// sort order), command-line arguments and console text on POSIX systems, and
// comment files.
#pragma once

#include <string>

#include "util/types.h"

namespace tavpack {

// A surrogate pair becomes one 4-byte sequence; an unpaired surrogate becomes
// a 3-byte sequence, which the archive reader's decoder turns back into the
// same unit.
std::string Utf16ToUtf8(const std::u16string& text);

// Strict: false for anything that is not well-formed UTF-8 (overlong forms,
// encoded surrogates and values above 0x10FFFF included).
bool Utf8ToUtf16(const uint8_t* bytes, size_t size, std::u16string* out);

}  // namespace tavpack
