// A double-byte lead-byte table in the manner of Shift-JIS (lead bytes
// 0x81-0x9F and 0xE0-0xFC, trail bytes that may equal "\" or "|"), installed
// for the lifetime of one object and then replaced by the table it found.
#pragma once

#include "util/charset.h"

class ScopedDbcsTable {
 public:
  ScopedDbcsTable() : saved_(g_leadBytes) {
    bool isLead[256] = {};
    for (int c = 0x81; c <= 0x9F; ++c) isLead[c] = true;
    for (int c = 0xE0; c <= 0xFC; ++c) isLead[c] = true;
    SetLeadByteTable(isLead, true);
  }
  ~ScopedDbcsTable() { SetLeadByteTable(saved_.isLead, saved_.dbcsMode); }
  ScopedDbcsTable(const ScopedDbcsTable&) = delete;
  ScopedDbcsTable& operator=(const ScopedDbcsTable&) = delete;

 private:
  LeadByteTable saved_;
};

// Two-byte characters whose trail byte is 0x5C, the backslash.
#define DBCS_TRAIL_BACKSLASH "\x95\x5C"
#define DBCS_TRAIL_BACKSLASH_2 "\x83\x5C"
