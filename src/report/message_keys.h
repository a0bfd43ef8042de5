// The keys of translated texts and the lookup of an entry in an unescaped
// messages block (ui/message_block.h reads and unescapes the block). Works on
// bytes alone: no state, no file access.
#pragma once

#include "util/types.h"

// Kinds of texts that are translated; the kind is the first character keyed.
constexpr char kKindString = 's';  // string-table texts
constexpr char kKindDialog = '$';  // dialog captions and control texts

// The line end of the unescaped block.
constexpr char kMessageLineEnd = '\x0C';

// The CRC-32 key of kind + context (may be null) + text.
uint32_t MessageKey(char kind, const char* context, const char* text);
// "%08x": eight lowercase digits and a terminator.
void FormatMessageKey(uint32_t key, char out[9]);

// Looks up a key in an unescaped, NUL-terminated block. When there is an
// entry, writes its value into out (at most outSize - 1 characters, cut at
// the line's last double quote; a line end of a value without closing quote
// is dropped) and returns true; the first entry of a key counts.
bool FindMessageValue(const char* block, const char key[9], char* out, size_t outSize);
