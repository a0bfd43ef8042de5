#include "shell/script_reader.h"

#include <cstring>

#include "platform/platform.h"
#include "util/memory.h"

namespace {

// Copies at most size - 1 characters of text[0, length) and terminates.
void CopyCut(char* out, size_t size, const char* text, size_t length) {
  if (length > size - 1) length = size - 1;
  memcpy(out, text, length);
  out[length] = 0;
}

}  // namespace

const char* ReadScriptLine(const char* pos, char* name, char* value, bool* hadEquals) {
  *hadEquals = false;
  if (pos == nullptr || *pos == 0) return nullptr;
  const char* end = pos;
  while (*end != 0 && *end != '\r' && *end != '\n') end++;
  const char* next = end;
  if (*next == '\r') {
    next++;
    // The character after a CR belongs to the line end, whatever it is; the
    // terminator of the text is never stepped over.
    if (*next != 0) next++;
  } else if (*next == '\n') {
    next++;
  }
  // The line buffer holds kScriptLineSize - 1 characters; an "=" beyond them
  // is not seen.
  size_t lineLength = static_cast<size_t>(end - pos);
  if (lineLength > static_cast<size_t>(kScriptLineSize) - 1) lineLength = kScriptLineSize - 1;
  end = pos + lineLength;
  if (value == nullptr) {
    CopyCut(name, kScriptLineSize, pos, lineLength);
    return next;
  }
  value[0] = 0;
  const char* equals = static_cast<const char*>(memchr(pos, '=', lineLength));
  if (equals == nullptr) {
    CopyCut(name, kScriptLineSize, pos, lineLength);
    return next;
  }
  *hadEquals = true;
  CopyCut(name, kScriptLineSize, pos, static_cast<size_t>(equals - pos));
  char raw[kScriptLineSize];
  CopyCut(raw, sizeof(raw), equals + 1, static_cast<size_t>(end - equals - 1));
  const uint32_t needed = plat::ExpandEnvVars(raw, value, kScriptLineSize);
  // A value that does not fit once expanded stays as it was written rather
  // than arriving cut at an arbitrary point.
  if (needed == 0 || needed > static_cast<uint32_t>(kScriptLineSize)) {
    memcpy(value, raw, strlen(raw) + 1);
  }
  return next;
}

const char* SplitField(const char* pos, char* field) {
  field[0] = 0;
  if (pos == nullptr || *pos == 0) return nullptr;
  size_t n = 0;
  auto append = [&](char c) {
    if (n < static_cast<size_t>(kScriptLineSize) - 1) field[n++] = c;
  };
  const char* p = pos;
  // Two quotes alone before the comma or the end: an empty quoted field.
  if (p[0] == '"' && p[1] == '"' && (p[2] == ',' || p[2] == 0)) p += 2;
  bool quoted = false;
  for (; *p != 0; p++) {
    const char c = *p;
    if (c == '"') {
      if (p[1] == '"') {
        append('"');
        p++;
      } else if (quoted) {
        quoted = false;
      } else if (strchr(p + 1, '"') != nullptr) {
        quoted = true;
      } else {
        append('"');  // no partner: an ordinary character
      }
      continue;
    }
    if (c == ',' && !quoted) {
      p++;
      while (*p == ' ' || *p == '\t') p++;
      field[n] = 0;
      return p;
    }
    append(c);
  }
  field[n] = 0;
  return p;
}

char* ReadScriptBlock(const char* pos) {
  char* block = static_cast<char*>(AllocChecked(kScriptBlockSize));
  block[0] = 0;
  size_t length = 0;
  char line[kScriptLineSize];
  bool equals;
  while ((pos = ReadScriptLine(pos, line, nullptr, &equals)) != nullptr) {
    if (line[0] == '{' && length == 0) continue;
    if (line[0] == '}') break;
    const size_t lineLength = strlen(line);
    if (length + lineLength + 2 > static_cast<size_t>(kScriptBlockSize) - 1) continue;
    memcpy(block + length, line, lineLength);
    length += lineLength;
    while (length > 0 && block[length - 1] == ' ') length--;
    block[length++] = '\r';
    block[length++] = '\n';
    block[length] = 0;
  }
  return block;
}

void DecodeEscapes(char* text) {
  char* out = text;
  for (const char* p = text; *p != 0; p++) {
    if (p[0] == '\\' && p[1] == '\\') {
      *out++ = '\\';
      p++;
    } else if (p[0] == '\\' && p[1] == 'n') {
      *out++ = '\n';
      p++;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
}
