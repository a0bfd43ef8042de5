// How an entry's name goes into the name field of its header.
//
// The field holds the name in the OEM code page. When those bytes do not carry
// the name exactly (a character missing from the OEM or the ANSI code page,
// through which the extractor turns the OEM name into a file name), the field
// also carries a Unicode form: either UTF-8 filling the whole field, or the
// OEM name, a zero byte and the compact form that describes the Unicode name
// relative to the OEM bytes. The shorter of the two is written.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace tavpack {

// The bytes of a name field and whether they carry a Unicode form (header
// flag 0x0200).
struct NameField {
  std::vector<uint8_t> bytes;
  bool unicode = false;
};

// The compact form of name relative to narrow: the encoded bytes that follow
// the zero byte after the narrow name in the name field. The result decodes to
// exactly name (at most 1023 units). Copies from the narrow name never reach
// past its end, so the result does not depend on the encoded bytes
// themselves. Among all encodings of this form it is one of the shortest.
std::vector<uint8_t> EncodeCompactName(const std::u16string& name,
                                       const std::vector<uint8_t>& narrow);

enum class NameError {
  kNone,
  kEmpty,
  kTooLong,  // the reader could not take it back whole
};

// Builds the name field of name (components separated by backslashes).
NameError BuildNameField(const std::u16string& name, NameField* out);

// Limits of what the reader takes back whole: the narrow name in 1024 bytes
// with its terminator, a compact-form name in 1024 units (the terminator may
// take the last one only when the name is shorter), a UTF-8 name in 1023
// units of which the decoder keeps one for the terminator, and 4095 bytes of
// the field.
constexpr size_t kMaxNarrowName = 1023;
constexpr size_t kMaxCompactUnits = 1023;
constexpr size_t kMaxUtf8Units = 1022;

}  // namespace tavpack
