// The messages block: a translation appended to the module file ahead of the
// attached archive. This file holds what finds and unescapes it: the two
// markers and the unescaping of the raw block; the keys of texts and the
// lookup of an entry are report/message_keys.h. No state, no file access.
//
// Raw block: a marker line, then lines of the form
//   xxxxxxxx="value"
// with a key of eight lowercase hexadecimal digits. Escapes \n \r \t \" \\;
// raw line ends (CR or LF) end lines and are stored as 0x0C after unescaping,
// so escaped line feeds can stand inside values.
#pragma once

#include "report/message_keys.h"
#include "util/types.h"

// The marker that starts a block is 13 bytes long.
constexpr size_t kMessagesMarkerSize = 13;
// The first bytes of the archive marker that end the search.
constexpr size_t kArchiveMarkerHeadSize = 6;

// At most this much of the block is read, from its marker on.
constexpr size_t kMaxMessagesBlock = 65536;

// The module searches its own file for both markers, so neither may stand
// whole in the module's bytes: both are kept masked and compared byte by
// byte.
bool IsMessagesMarkerAt(const uint8_t* p);      // needs kMessagesMarkerSize bytes
bool IsArchiveMarkerHeadAt(const uint8_t* p);   // needs kArchiveMarkerHeadSize bytes

// Unescapes data[0, size) in place up to the first zero byte and terminates
// the result, so data needs size + 1 bytes. Returns the length of the text.
size_t UnescapeMessages(uint8_t* data, size_t size);

// Where the module's search would find the block in a file whose first size
// bytes are data, or -1: the first messages marker that starts within the
// range searched and before the first archive marker. Lets the tools check a
// file before it is written; the module reads the file in chunks instead.
int64_t SearchMessagesMarker(const uint8_t* data, size_t size);
// The last start of a marker that the search still finds.
constexpr size_t kLastMarkerStart = 64 * (8192 - 16);
