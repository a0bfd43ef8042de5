/*
 * Checks that a self-relative security descriptor keeps every part it points to inside its own
 * bytes. It does this for the header, the owner and group SIDs, and the audit and access lists
 * with each of their entries. Values are read byte by byte as little-endian, so neither alignment
 * nor host byte order matters.
 */
#include "extract/security_descriptor.h"

namespace {

constexpr size_t kHeaderSize = 20;
constexpr uint16_t kSelfRelative = 0x8000;
constexpr uint16_t kAuditListPresent = 0x0010;
constexpr uint16_t kAccessListPresent = 0x0004;
constexpr size_t kSidFixedSize = 8;
constexpr uint8_t kMaxSubAuthorities = 15;
constexpr size_t kListHeaderSize = 8;
constexpr size_t kEntryHeaderSize = 4;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Offsets point past the header, at a part that fits before the end.
bool PartFits(uint32_t offset, size_t partSize, size_t size) {
  // offset <= size is tested first so that size - offset cannot wrap; with size 40 and offset 32,
  // a part of 8 bytes fits and one of 12 does not.
  return offset >= kHeaderSize && offset <= size && partSize <= size - offset;
}

bool IsValidSid(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;  // none
  if (!PartFits(offset, kSidFixedSize, size)) return false;
  const uint8_t* sid = data + offset;
  if (sid[0] != 1 || sid[1] > kMaxSubAuthorities) return false;
  // The fixed part has been checked, so the count can be read; a count of 2 needs 8 + 8 = 16
  // bytes.
  return PartFits(offset, kSidFixedSize + 4u * sid[1], size);
}

bool IsValidList(const uint8_t* data, size_t size, uint32_t offset, bool present) {
  // An offset counts only when the control's bit for that list is set.
  if (!present || offset == 0) return true;  // none, or a null list
  if (!PartFits(offset, kListHeaderSize, size)) return false;
  const uint8_t* list = data + offset;
  if (list[0] != 2 && list[0] != 4) return false;
  const size_t listSize = Read16(list + 2);
  if (listSize < kListHeaderSize || !PartFits(offset, listSize, size)) return false;
  size_t at = kListHeaderSize;
  for (uint32_t entries = Read16(list + 4); entries > 0; --entries) {
    // at never exceeds listSize, since each entry is checked to fit; with listSize 28 and one
    // entry of 20, at reaches 28 and a second entry fails here.
    if (listSize - at < kEntryHeaderSize) return false;
    const size_t entrySize = Read16(list + at + 2);
    if (entrySize < kEntryHeaderSize || entrySize % 4 != 0 || entrySize > listSize - at) return false;
    at += entrySize;
  }
  return true;
}

}  // namespace

bool IsValidSecurityDescriptor(const uint8_t* data, size_t size) {
  // The size limit is checked before byte 0 is read.
  if (size < kHeaderSize || size > kMaxSecurityDescriptor) return false;
  if (data[0] != 1) return false;
  const uint16_t control = Read16(data + 2);
  if (!(control & kSelfRelative)) return false;
  // Owner, group, audit list and access list offsets sit at bytes 4, 8, 12 and 16.
  return IsValidSid(data, size, Read32(data + 4)) && IsValidSid(data, size, Read32(data + 8)) &&
         IsValidList(data, size, Read32(data + 12), (control & kAuditListPresent) != 0) &&
         IsValidList(data, size, Read32(data + 16), (control & kAccessListPresent) != 0);
}
