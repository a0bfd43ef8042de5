// The security descriptor of an "ACL" sub-block, checked before the system
// sees it: archives come from anywhere, and the system reads a
// self-relative descriptor by the offsets and sizes it holds.
//
// Self-relative layout (little-endian): revision (1, must be 1), a reserved
// byte, control (2, with the self-relative bit 0x8000), then the offsets of
// owner, group, audit list and access list (4 each; 0 for none) into the
// descriptor. A SID: revision 1, count of sub-authorities (at most 15), a
// 6-byte authority, 4 bytes per sub-authority. A list: revision 2 or 4, a
// reserved byte, its size (2), its count of entries (2), 2 reserved bytes,
// then the entries, each starting with type, flags and its size (2, at
// least 4, a multiple of 4), all inside the list.
#pragma once

#include "util/types.h"

// Descriptors larger than this are refused; real ones are a few hundred bytes.
constexpr size_t kMaxSecurityDescriptor = 64 * 1024;

// Whether data[0, size) is a self-relative descriptor whose every part lies
// inside it.
bool IsValidSecurityDescriptor(const uint8_t* data, size_t size);
