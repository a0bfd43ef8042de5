// Formatting of messages in the manner of the system's wvsprintfA, the same
// on every system: the texts of the string table and their translations are
// written for it, and a text from a translation is used as a format.
//
// Conversions: %s (a null pointer prints "(null)"), %c, %d and %i, %u, %x,
// %X, %p (the pointer in upper-case hex, all digits) and %%. Flags '-' (align
// left), '0' (pad numbers with zeros) and '#' (0x or 0X before hex digits), a
// decimal width and a precision (at most that many characters of a string,
// at least that many digits of a number) act as in the C library's printf.
// Numbers are 32-bit. Size prefixes: 'h' is ignored; 'l' reads a long and
// keeps its low 32 bits, so "%lu" takes the same argument on every system.
// UTF-16 forms: %S, %ls, %ws take a const wchar16* string and %C, %lc, %wc a
// wchar16; their ASCII characters are printed as they are, others as '?'.
// Any other character after '%' (and its flags) prints itself and takes no
// argument. There is no '*' width, no floating point and no 64-bit form.
//
// The output is cut at size - 1 characters and always terminated when size
// is not 0. The result is the number of characters written, terminator not
// counted. A null format writes an empty text.
#pragma once

#include <cstdarg>

#include "util/types.h"

int FormatText(char* out, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
int VFormatText(char* out, size_t size, const char* format, va_list args);
