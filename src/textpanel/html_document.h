// The HTML document that the browser of the text panel loads from memory:
// "<html>", a head that declares UTF-8, the text (converted when it is plain
// text) and "</html>", encoded as UTF-8 behind a byte-order mark. Windows 95
// gets the ANSI text with no head instead.
#pragma once

#include "util/types.h"

enum class DocumentEncoding {
  kUtf8,  // head with the UTF-8 declaration, byte-order mark, UTF-8 text
  kAnsi,  // no head, the ANSI text as it is
};

// The encoding for the system that GetVersionExA describes: Windows 95 (the
// 95/98/ME platform with a build number below 1998 in the low 16 bits; the
// high half holds the version there) cannot convert to UTF-8 and stays ANSI.
DocumentEncoding DocumentEncodingFor(bool windows9xPlatform, uint32_t buildNumber);

// Hands out a zero-filled block of size bytes, or null. The panel passes
// GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT), so the stream it makes on the
// block can free it.
using ZeroedBlockAllocator = void* (*)(size_t size);

// Re-encodes the zero-terminated ANSI text in block (blockSize bytes) as
// UTF-8 from byte 3 behind the byte-order mark, the rest of the block zero.
// On failure the block is left exactly as it was.
bool EncodeBlockAsUtf8(char* block, size_t blockSize);
using Utf8BlockEncoder = bool (*)(char* block, size_t blockSize);

// The document for text in a block of ConvertedTextSize(length of text)
// bytes from allocate; null when there is no block. The document ends at the
// first zero byte and the rest of the block is zero. When the UTF-8 encoding
// fails, the document stays ANSI and its declaration names the character set
// "_tf-8", which no browser knows, so the browser takes its default.
// Ownership of the block passes to the caller.
char* BuildDocument(const char* text, DocumentEncoding encoding, ZeroedBlockAllocator allocate,
                    Utf8BlockEncoder encode = EncodeBlockAsUtf8);
