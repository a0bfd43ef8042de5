// The messages block: a translation appended to the module file ahead of the
// attached archive. This file holds what works on bytes alone: the two
// markers, the unescaping of the raw block, the keys of texts and the lookup
// of an entry. No state, no file access.
//
// Raw block: a marker line, then lines of the form
//   xxxxxxxx="value"
// with a key of eight lowercase hexadecimal digits. Escapes \n \r \t \" \\;
// raw line ends (CR or LF) end lines and are stored as 0x0C after unescaping,
// so escaped line feeds can stand inside values.
#pragma once

#include "util/types.h"

// Kinds of texts that are translated; the kind is the first character keyed.
constexpr char kKindString = 's';  // string-table texts
constexpr char kKindDialog = '$';  // dialog captions and control texts

// The line end of the unescaped block.
constexpr char kMessageLineEnd = '\x0C';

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

// The CRC-32 key of kind + context (may be null) + text.
uint32_t MessageKey(char kind, const char* context, const char* text);
// "%08x": eight lowercase digits and a terminator.
void FormatMessageKey(uint32_t key, char out[9]);

// Looks up a key in an unescaped, NUL-terminated block. When there is an
// entry, writes its value into out (at most outSize - 1 characters, cut at
// the line's last double quote; a line end of a value without closing quote
// is dropped) and returns true; the first entry of a key counts.
bool FindMessageValue(const char* block, const char key[9], char* out, size_t outSize);

// Where the module's search would find the block in a file whose first size
// bytes are data, or -1: the first messages marker that starts within the
// range searched and before the first archive marker. Lets the tools check a
// file before it is written; the module reads the file in chunks instead.
int64_t SearchMessagesMarker(const uint8_t* data, size_t size);
// The last start of a marker that the search still finds.
constexpr size_t kLastMarkerStart = 64 * (8192 - 16);
