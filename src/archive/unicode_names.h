// Decoders for the Unicode form of a file name stored next to its narrow
// OEM form: the compact encoding relative to the narrow name, and UTF-8.
// Both always terminate their output and never write past its capacity.
#pragma once

#include "util/types.h"

// Flag bits of the compact encoding still unused; reset for every name.
struct CompactNameState {
  uint8_t flags;
  uint8_t flagBitsLeft;  // 0 to 8
};

// Decodes the compact form. nameField holds the whole name field of the
// header (narrow name, its zero byte, then the encoded data, which is
// encoded/encodedSize); copy operations take their bytes from it by output
// position. A request that reaches past the name field or past the encoded
// data is damaged data: decoding ends there, with what was decoded so far.
// Returns the units decoded before the terminator.
size_t DecodeCompactName(CompactNameState* state, const uint8_t* nameField, size_t nameFieldSize,
                         const uint8_t* encoded, size_t encodedSize, wchar16* out,
                         size_t capacity);

// Decodes zero-terminated UTF-8 into at most capacity - 1 units plus the
// terminator. Decoding ends at a malformed sequence, at a character above
// U+10FFFF, or at a character that does not fit whole. Overlong forms are
// taken as they stand. Returns the units written before the terminator.
size_t DecodeUtf8(const char* text, wchar16* out, size_t capacity);
