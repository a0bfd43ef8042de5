// Case-insensitive comparison of narrow texts in the ANSI code page, by the
// rules of the user's locale (case never counts, accents do).
#pragma once

#include "util/types.h"

// 0 when equal, negative when a sorts first, positive when b does.
int CompareNoCase(const char* a, const char* b);
// The same over at most the first n characters of each text; a text shorter
// than n takes part up to its terminator.
int CompareNoCaseN(const char* a, const char* b, size_t n);
// An empty text for none.
const char* NullToEmpty(const char* text);
