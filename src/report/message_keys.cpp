/*
 * Derives a text's key as the inverted CRC-32 of its kind byte, optional context and text, written
 * as eight hex digits. Scans a messages block line by line for the first line that begins with
 * that key followed by =".
 */
#include "report/message_keys.h"

#include <cstring>

#include "util/crc32.h"
#include "util/text_format.h"

uint32_t MessageKey(char kind, const char* context, const char* text) {
  uint32_t crc = Crc32Update(kCrcInit, &kind, 1);
  if (context != nullptr) crc = Crc32Update(crc, context, strlen(context));
  crc = Crc32Update(crc, text, strlen(text));
  return ~crc;
}

void FormatMessageKey(uint32_t key, char out[9]) { FormatText(out, 9, "%08x", key); }

bool FindMessageValue(const char* block, const char key[9], char* out, size_t outSize) {
  const char* line = block;
  while (*line != 0) {
    // A mismatch stops at the terminator at the latest, which no key holds.
    if (strncmp(line, key, 8) == 0 && line[8] == '=' && line[9] == '"') {
      // With no room at all, the entry is only reported, because outSize - 1 would wrap.
      if (outSize == 0) return true;
      const char* value = line + 10;
      size_t length = 0;
      while (value[length] != 0 && value[length] != kMessageLineEnd && length < outSize - 1) ++length;
      memcpy(out, value, length);
      out[length] = 0;
      // Drops the closing quote, or the last quote that fit when the value was cut.
      char* lastQuote = strrchr(out, '"');
      if (lastQuote != nullptr) *lastQuote = 0;
      return true;
    }
    while (*line != 0 && *line != kMessageLineEnd) ++line;
    while (*line == kMessageLineEnd) ++line;
  }
  return false;
}
